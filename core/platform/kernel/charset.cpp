// Text routines over the 8-bit Western character set: lstr*, Ansi*.
#include "charset.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "../windows.h"

namespace zplatform {
namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    CaseTables() {
        for (int c = 0; c < 256; ++c) {
            upper[c] = static_cast<unsigned char>(c);
            lower[c] = static_cast<unsigned char>(c);
        }
        auto pair = [this](int small, int capital) {
            upper[small] = static_cast<unsigned char>(capital);
            lower[capital] = static_cast<unsigned char>(small);
        };
        for (int c = 'a'; c <= 'z'; ++c)
            pair(c, c - 0x20);
        for (int c = 0xE0; c <= 0xFE; ++c) {
            if (c != 0xF7)
                pair(c, c - 0x20);  // 0xF7 is the division sign
        }
        pair(0x9A, 0x8A);
        pair(0x9C, 0x8C);
        pair(0x9E, 0x8E);
        pair(0xFF, 0x9F);
    }
};

const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

// A pointer whose high bits are zero names a single character.
bool NamesCharacter(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

template <unsigned char (*Map)(unsigned char)>
LPSTR MapText(LPSTR text) {
    if (NamesCharacter(text)) {
        unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(Map(c)));
    }
    for (char* p = text; *p != '\0'; ++p)
        *p = static_cast<char>(Map(static_cast<unsigned char>(*p)));
    return text;
}

}  // namespace

unsigned char AnsiUpperChar(unsigned char c) {
    return Tables().upper[c];
}
unsigned char AnsiLowerChar(unsigned char c) {
    return Tables().lower[c];
}

int AnsiCompareNoCase(const char* a, const char* b) {
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;; ++a, ++b) {
        int ca = AnsiUpperChar(static_cast<unsigned char>(*a));
        int cb = AnsiUpperChar(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

}  // namespace zplatform

using zplatform::AnsiCompareNoCase;

int16_t FAR PASCAL lstrlen(LPCSTR lpString) {
    if (lpString == nullptr)
        return 0;
    size_t n = std::strlen(lpString);
    return static_cast<int16_t>(n > 32767 ? 32767 : n);
}

LPSTR FAR PASCAL lstrcpy(LPSTR lpDest, LPCSTR lpSrc) {
    if (lpDest == nullptr)
        return nullptr;
    if (lpSrc == nullptr)
        lpSrc = "";
    std::memmove(lpDest, lpSrc, std::strlen(lpSrc) + 1);
    return lpDest;
}

LPSTR FAR PASCAL lstrcat(LPSTR lpDest, LPCSTR lpSrc) {
    if (lpDest == nullptr)
        return nullptr;
    if (lpSrc == nullptr)
        lpSrc = "";
    std::memmove(lpDest + std::strlen(lpDest), lpSrc, std::strlen(lpSrc) + 1);
    return lpDest;
}

int16_t FAR PASCAL lstrcmp(LPCSTR a, LPCSTR b) {
    int r = std::strcmp(a ? a : "", b ? b : "");
    return static_cast<int16_t>(r < 0 ? -1 : r > 0 ? 1 : 0);
}

int16_t FAR PASCAL lstrcmpi(LPCSTR a, LPCSTR b) {
    return static_cast<int16_t>(AnsiCompareNoCase(a, b));
}

LPSTR FAR PASCAL AnsiUpper(LPSTR lpString) {
    return zplatform::MapText<zplatform::AnsiUpperChar>(lpString);
}

LPSTR FAR PASCAL AnsiLower(LPSTR lpString) {
    return zplatform::MapText<zplatform::AnsiLowerChar>(lpString);
}

LPSTR FAR PASCAL AnsiNext(LPCSTR lpCurrent) {
    if (lpCurrent == nullptr || *lpCurrent == '\0')
        return const_cast<LPSTR>(lpCurrent);
    return const_cast<LPSTR>(lpCurrent + 1);
}

LPSTR FAR PASCAL AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrent) {
    if (lpStart == nullptr || lpCurrent == nullptr ||
        reinterpret_cast<uintptr_t>(lpCurrent) <= reinterpret_cast<uintptr_t>(lpStart))
        return const_cast<LPSTR>(lpStart);
    return const_cast<LPSTR>(lpCurrent - 1);
}
