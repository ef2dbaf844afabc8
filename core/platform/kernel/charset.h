// The platform's 8-bit Western character set: case mapping of single
// characters, comparisons without regard to case, and the conversion to and
// from Unicode (UTF-8) at the platform's edges: file names, the command line
// and text shown. The file-name routines and the text routines share these.
#ifndef ZENDRY_PLATFORM_KERNEL_CHARSET_H
#define ZENDRY_PLATFORM_KERNEL_CHARSET_H

#include <string>
#include <string_view>

namespace zplatform {

unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);

// Compares two zero-terminated texts character by character after
// upper-casing both; <0, 0 or >0 as strcmp. A null text counts as empty.
int AnsiCompareNoCase(const char* a, const char* b);

// The Unicode character of a character of the 8-bit set. 0x80 to 0x9F hold
// the euro sign, typographic quotes and more; the five codes the set leaves
// unassigned there keep their own value, as does everything else (Latin-1).
char32_t AnsiToUnicode(unsigned char c);
// The character of the 8-bit set for a Unicode character; false when the
// set has none.
bool UnicodeToAnsi(char32_t u, unsigned char* c);

// What stands in a name for a character the 8-bit set cannot hold (and for
// each byte of a host name that is not UTF-8). It is a wildcard, which no
// file name may hold: a name that holds it can be shown, but never opens or
// creates a file, so it can never be taken for another existing file. (A
// folder's listing gives such an entry an alias instead, see aliases.h.)
inline constexpr char kUnrepresentable = '?';

// A text of the 8-bit set in UTF-8.
std::string Utf8FromAnsi(std::string_view text);
// A UTF-8 text in the 8-bit set; every character the set lacks and every
// byte that is not part of a UTF-8 character becomes kUnrepresentable.
// False when that happened at least once.
bool AnsiFromUtf8(std::string_view text, std::string* out);

// How names reach the host's file system. The programs' names are in the
// 8-bit set and become UTF-8 there (the default); with `hostBytes` they are
// taken as the host's own bytes, as a command-line tool gets them from its
// shell.
void SetNamesAreHostBytes(bool hostBytes);
bool NamesAreHostBytes();
// A name of the platform as the host names it, and back.
std::string HostNameOf(std::string_view name);
std::string NameOfHostName(std::string_view hostName);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_CHARSET_H
