// Text routines over the 8-bit Western character set: lstr*, Ansi*.
#include "charset.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "windows.h"

namespace zplatform {
namespace {

// Upper and lower case maps indexed by character code. Both start out mapping each code to itself,
// so a character that no pair below names, such as a digit or 0xDF, comes back unchanged.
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
            // Each pair fills one entry in each table, so the two maps undo each other for paired
            // letters.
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
        // The partner of 0xFF is 0x9F and not 0xDF, which is why the loop above stops at 0xFE.
        pair(0xFF, 0x9F);
    }
};

// The tables are built on the first call, so a static initializer elsewhere may already use them;
// the language makes that first construction happen once even with several threads.
const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

// A pointer whose high bits are zero names a single character.
bool NamesCharacter(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

// Shared body of AnsiUpper and AnsiLower. A pointer that is really a character is mapped and
// returned in the same form: with the upper map, 0x61 gives 0x41. A null pointer counts as
// character 0, so it comes back null and is never read through.
template <unsigned char (*Map)(unsigned char)>
LPSTR MapText(LPSTR text) {
    if (NamesCharacter(text)) {
        unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(Map(c)));
    }
    // One byte maps to one byte, so the text keeps its length and can be changed in place.
    for (char* p = text; *p != '\0'; ++p)
        *p = static_cast<char>(Map(static_cast<unsigned char>(*p)));
    return text;
}

// 0x80 to 0x9F as the 8-bit Western set has them.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one to three bytes, enough for the values AnsiToUnicode gives, of which 0x2122 is the
// greatest. The euro sign 0x20AC takes the last branch and becomes E2 82 AC.
void AppendUtf8(char32_t u, std::string* out) {
    if (u < 0x80) {
        out->push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (u >> 6)));
        out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (u >> 12)));
        out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// The character that starts at text[*pos] and moves *pos past it; false
// (and *pos one byte on) for a byte that starts no well-formed character.
bool NextUtf8(std::string_view text, size_t* pos, char32_t* u) {
    // The caller must keep *pos below text.size(), since the lead byte is read before any check.
    const unsigned char lead = static_cast<unsigned char>(text[*pos]);
    int more;
    char32_t value;
    // The smallest value that needs this many bytes; a decoded value below it was written in too
    // long a form and is refused at the end.
    char32_t least;
    if (lead < 0x80) {
        *u = lead;
        ++*pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, value = lead & 0x07, least = 0x10000;
    } else {
        ++*pos;
        return false;
    }
    // The difference counts the lead byte too, so it must exceed the number of bytes that follow.
    if (text.size() - *pos <= static_cast<size_t>(more)) {
        ++*pos;
        return false;
    }
    for (int i = 1; i <= more; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[*pos + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is skipped, because the byte that broke the sequence may start a
            // character itself: C3 41 gives one failure and then 'A'.
            ++*pos;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms such as E0 80 80, surrogates such as ED
    // A0 80, or values past the last code point such as F4 90 80 80.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++*pos;
        return false;
    }
    *pos += static_cast<size_t>(more) + 1;
    *u = value;
    return true;
}

bool& HostBytes() {
    static bool hostBytes = false;
    return hostBytes;
}

}  // namespace

char32_t AnsiToUnicode(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

// The two ranges that equal Latin-1 are answered directly, the rest by searching kHigh: 0x0178 is
// its entry 31 and gives 0x9F. On false *c is left alone.
bool UnicodeToAnsi(char32_t u, unsigned char* c) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *c = static_cast<unsigned char>(u);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u) {
            *c = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Utf8FromAnsi(std::string_view text) {
    std::string out;
    // A first guess only; a text of many three-byte characters makes the string grow further.
    out.reserve(text.size() + text.size() / 2);
    for (char c : text)
        AppendUtf8(AnsiToUnicode(static_cast<unsigned char>(c)), &out);
    return out;
}

// The output is cleared first, so text must not point into *out.
bool AnsiFromUtf8(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    bool whole = true;
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t u = 0;
        unsigned char c = 0;
        // NextUtf8 moves pos on even when it fails, so the loop always ends. A well-formed
        // character that the set lacks costs one '?', however many bytes it had.
        if (NextUtf8(text, &pos, &u) && UnicodeToAnsi(u, &c)) {
            out->push_back(static_cast<char>(c));
        } else {
            out->push_back(kUnrepresentable);
            whole = false;
        }
    }
    return whole;
}

void SetNamesAreHostBytes(bool hostBytes) {
    HostBytes() = hostBytes;
}

bool NamesAreHostBytes() {
    return HostBytes();
}

std::string HostNameOf(std::string_view name) {
    return HostBytes() ? std::string(name) : Utf8FromAnsi(name);
}

std::string NameOfHostName(std::string_view hostName) {
    if (HostBytes())
        return std::string(hostName);
    std::string name;
    // The result is dropped: a name that does not convert whole is still returned, with '?' in the
    // places that were lost.
    AnsiFromUtf8(hostName, &name);
    return name;
}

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
        // The bytes go through unsigned char so that letters from 0x80 up index the table properly
        // and sort after ASCII.
        int ca = AnsiUpperChar(static_cast<unsigned char>(*a));
        int cb = AnsiUpperChar(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Only character 0 maps to 0, so equal zeros mean that both texts ended here.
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
    // Without the limit a length such as 40000 would turn negative in the 16-bit result.
    return static_cast<int16_t>(n > 32767 ? 32767 : n);
}

LPSTR FAR PASCAL lstrcpy(LPSTR lpDest, LPCSTR lpSrc) {
    if (lpDest == nullptr)
        return nullptr;
    if (lpSrc == nullptr)
        lpSrc = "";
    // memmove lets the two texts overlap, and the added 1 carries the terminator along.
    std::memmove(lpDest, lpSrc, std::strlen(lpSrc) + 1);
    return lpDest;
}

LPSTR FAR PASCAL lstrcat(LPSTR lpDest, LPCSTR lpSrc) {
    if (lpDest == nullptr)
        return nullptr;
    if (lpSrc == nullptr)
        lpSrc = "";
    // Both lengths are taken before a byte moves, so a text can be appended to itself. The
    // caller's buffer must have room for both texts and the terminator.
    std::memmove(lpDest + std::strlen(lpDest), lpSrc, std::strlen(lpSrc) + 1);
    return lpDest;
}

int16_t FAR PASCAL lstrcmp(LPCSTR a, LPCSTR b) {
    int r = std::strcmp(a ? a : "", b ? b : "");
    // Reduced to its sign, as strcmp may return an int that does not fit 16 bits.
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

// A character is one byte in this set, so the step is 1. At the terminator the pointer stays put,
// which keeps a scanning loop inside the text.
LPSTR FAR PASCAL AnsiNext(LPCSTR lpCurrent) {
    if (lpCurrent == nullptr || *lpCurrent == '\0')
        return const_cast<LPSTR>(lpCurrent);
    return const_cast<LPSTR>(lpCurrent + 1);
}

LPSTR FAR PASCAL AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrent) {
    // Compared as integers, since C++ does not define the order of pointers into different
    // objects. A current position at or before the start gives the start.
    if (lpStart == nullptr || lpCurrent == nullptr ||
        reinterpret_cast<uintptr_t>(lpCurrent) <= reinterpret_cast<uintptr_t>(lpStart))
        return const_cast<LPSTR>(lpStart);
    return const_cast<LPSTR>(lpCurrent - 1);
}
