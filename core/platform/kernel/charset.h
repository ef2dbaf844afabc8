// The platform's 8-bit Western character set: case mapping of single
// characters and comparisons without regard to case. The file-name routines
// and the text routines share these.
#ifndef ZENDRY_PLATFORM_KERNEL_CHARSET_H
#define ZENDRY_PLATFORM_KERNEL_CHARSET_H

namespace zplatform {

unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);

// Compares two zero-terminated texts character by character after
// upper-casing both; <0, 0 or >0 as strcmp. A null text counts as empty.
int AnsiCompareNoCase(const char* a, const char* b);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_CHARSET_H
