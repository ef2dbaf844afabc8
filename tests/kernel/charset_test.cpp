// The 8-bit Western character set and the text routines.
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "kernel/charset.h"
#include "windows.h"
#include <gtest/gtest.h>

namespace {

// AnsiUpper takes a pointer, but MAKEINTRESOURCE makes one whose value is just the character code
// with the high part zero, which the routine reads as one character, not as a text. The answer
// comes back in the same form: Upper(0xE9) hands over the pointer value 0xE9 and gets 0xC9. Lower
// works alike.
unsigned char Upper(unsigned char c) {
    return static_cast<unsigned char>(reinterpret_cast<uintptr_t>(AnsiUpper(MAKEINTRESOURCE(c))));
}
unsigned char Lower(unsigned char c) {
    return static_cast<unsigned char>(reinterpret_cast<uintptr_t>(AnsiLower(MAKEINTRESOURCE(c))));
}

// Builds the table of small and capital letters first, then holds every one of the 256 codes
// against it: a code in a pair must map both ways, and a code in no pair must map to itself.
TEST(CharsetTest, CaseMapsPairUpTheWesternLetters) {
    std::set<std::pair<int, int>> pairs;  // small, capital
    for (int c = 'a'; c <= 'z'; ++c)
        pairs.insert({c, c - 32});
    // Here a capital lies 32 below its small letter, as in ASCII. 0xF7 is left out because 0xF7 -
    // 32 is 0xD7, and those two are the division and multiplication signs.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7)
            pairs.insert({c, c - 32});
    // These pairs break the distance of 32: 0x9A to 0x8A is 16, and 0xFF to 0x9F is 96.
    pairs.insert({0x9A, 0x8A});
    pairs.insert({0x9C, 0x8C});
    pairs.insert({0x9E, 0x8E});
    pairs.insert({0xFF, 0x9F});
    std::set<int> cased;
    for (auto [small, capital] : pairs) {
        SCOPED_TRACE(small);
        EXPECT_EQ(Upper(small), capital);
        EXPECT_EQ(Lower(capital), small);
        EXPECT_EQ(Upper(capital), capital);
        EXPECT_EQ(Lower(small), small);
        cased.insert(small);
        cased.insert(capital);
    }
    for (int c = 0; c < 256; ++c) {
        if (cased.count(c))
            continue;
        SCOPED_TRACE(c);
        EXPECT_EQ(Upper(c), c);
        EXPECT_EQ(Lower(c), c);
    }
    // Plain arithmetic would go wrong on these three: 0xDF - 32 gives 0xBF, which is no letter.
    EXPECT_EQ(Upper(0xDF), 0xDF);  // sharp s has no capital
    EXPECT_EQ(Upper(0xF7), 0xF7);  // division sign
    EXPECT_EQ(Lower(0xD7), 0xD7);  // multiplication sign
}

TEST(CharsetTest, TextsAreConvertedInPlace) {
    char all[256];
    // Code 0 is left out because it would end the text, so code i sits at index i - 1.
    for (int i = 1; i < 256; ++i)
        all[i - 1] = static_cast<char>(i);
    all[255] = '\0';
    char upper[256];
    std::memcpy(upper, all, sizeof all);
    EXPECT_EQ(AnsiUpper(upper), upper);
    // Index i holds code i + 1, so the text form must agree with the single-character form for
    // each code.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(static_cast<unsigned char>(upper[i]), Upper(i + 1));
    EXPECT_EQ(upper[255], '\0');
    char name[] = "c:\\pics\\photo\xe9.cut";
    AnsiUpper(name);
    EXPECT_STREQ(name, "C:\\PICS\\PHOTO\xc9.CUT");
    AnsiLower(name);
    EXPECT_STREQ(name, "c:\\pics\\photo\xe9.cut");
    // Null has the same value as character 0 in the single-character form, and comes back
    // unchanged.
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(CharsetTest, NextAndPrevStayInsideTheText) {
    const char text[] = "ab";
    EXPECT_EQ(AnsiNext(text), text + 1);
    EXPECT_EQ(AnsiNext(text + 1), text + 2);
    EXPECT_EQ(AnsiNext(text + 2), text + 2);  // never past the zero
    EXPECT_EQ(AnsiPrev(text, text + 2), text + 1);
    EXPECT_EQ(AnsiPrev(text, text + 1), text);
    EXPECT_EQ(AnsiPrev(text, text), text);  // stepping back from the start gives the start
    EXPECT_EQ(AnsiNext(nullptr), nullptr);
    EXPECT_EQ(AnsiPrev(text, nullptr), text);
}

TEST(CharsetTest, StringRoutines) {
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen("CUT.CUT"), 7);
    char buf[32];
    EXPECT_EQ(lstrcpy(buf, "PHOTO"), buf);
    EXPECT_EQ(lstrcat(buf, ".CUT"), buf);
    EXPECT_STREQ(buf, "PHOTO.CUT");
    // The plain compare is held to exactly -1 and 1, while the one that ignores case is held just
    // to the sign.
    EXPECT_EQ(lstrcmp("a", "b"), -1);
    EXPECT_EQ(lstrcmp("b", "a"), 1);
    EXPECT_EQ(lstrcmp("PHOTO", "photo") == 0, false);
    EXPECT_EQ(lstrcmpi("PHOTO.CUT", "photo.cut"), 0);
    EXPECT_EQ(lstrcmpi("\xC9T\xC9", "\xE9t\xE9"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_EQ(lstrcmpi(nullptr, ""), 0);
}

// Every character of the 8-bit set has one Unicode character and comes
// back from it; 0x80 to 0x9F hold the typographic ones.
TEST(CharsetTest, EveryCharacterRoundTripsThroughUnicode) {
    // insert reports false for a value already there, so two codes sharing one Unicode character
    // would fail.
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) {
        const char32_t u = zplatform::AnsiToUnicode(static_cast<unsigned char>(c));
        EXPECT_TRUE(seen.insert(u).second) << c;
        unsigned char back = 0;
        ASSERT_TRUE(zplatform::UnicodeToAnsi(u, &back)) << c;
        EXPECT_EQ(back, c);
        if (c < 0x80 || c >= 0xA0) {
            EXPECT_EQ(u, static_cast<char32_t>(c));
        }
    }
    EXPECT_EQ(zplatform::AnsiToUnicode(0x80), U'\u20AC');  // euro sign
    EXPECT_EQ(zplatform::AnsiToUnicode(0x9F), U'\u0178');  // capital Y with diaeresis
    unsigned char c = 0;
    EXPECT_FALSE(zplatform::UnicodeToAnsi(U'\u65E5', &c));
    EXPECT_FALSE(zplatform::UnicodeToAnsi(0x80, &c));  // a C1 code the set has put elsewhere
    EXPECT_FALSE(zplatform::UnicodeToAnsi(U'\U0001F600', &c));
}

TEST(CharsetTest, NamesConvertBetweenUtf8AndTheEightBitSet) {
    const struct {
        const char* utf8;
        const char* ansi;
        bool whole;
    } cases[] = {
        {"photo.cut", "photo.cut", true},
        {"\xC3\x9Cn\xC3\xAF"
         "code.cut",
         "\xDCn\xEF"
         "code.cut",
         true},                                             // Ünïcode.cut
        {"\xE2\x82\xAC\xC5\x93", "\x80\x9C", true},         // euro sign, oe
        {"\xE6\x97\xA5\xE6\x9C\xAC.cut", "??.cut", false},  // two CJK characters
        {"\xF0\x9F\x98\x80x", "?x", false},                 // beyond 16 bits
        {"caf\xE9.cut", "caf?.cut", false},                 // Latin-1 bytes, not UTF-8
        {"\xC3", "?", false},                               // cut short
        {"\xC0\xAF", "??", false},                          // overlong '/'
        {"\xED\xA0\x80", "???", false},                     // a surrogate
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string ansi = "junk";
        EXPECT_EQ(zplatform::AnsiFromUtf8(c.utf8, &ansi), c.whole);
        EXPECT_EQ(ansi, c.ansi);
        if (c.whole) {
            EXPECT_EQ(zplatform::Utf8FromAnsi(ansi), c.utf8);
        }
    }
    // Upper-cased in the 8-bit set, then back: the capitals in UTF-8.
    char name[] =
        "\xDCn\xEF"
        "code.cut";
    AnsiUpper(name);
    EXPECT_EQ(zplatform::Utf8FromAnsi(name),
              "\xC3\x9CN\xC3\x8F"
              "CODE.CUT");
}

TEST(CharsetTest, HostNamesAreConvertedUnlessTheyAreTheHostsBytes) {
    const std::string utf8 = "\xC3\x9C.cut";
    EXPECT_FALSE(zplatform::NamesAreHostBytes());
    EXPECT_EQ(zplatform::NameOfHostName(utf8), "\xDC.cut");
    EXPECT_EQ(zplatform::HostNameOf("\xDC.cut"), utf8);
    // The setting outlives this test, so it has to be switched back at the end. The checks between
    // are EXPECTs, which do not leave the function when they fail.
    zplatform::SetNamesAreHostBytes(true);
    EXPECT_EQ(zplatform::NameOfHostName(utf8), utf8);
    EXPECT_EQ(zplatform::HostNameOf(utf8), utf8);
    zplatform::SetNamesAreHostBytes(false);
}

}  // namespace
