// The SHA-256 of a file, for the records that prove what a batch read and
// wrote.
#ifndef ZENDRY_CUTTOOL_FILE_DIGEST_H
#define ZENDRY_CUTTOOL_FILE_DIGEST_H

#include <string>

namespace cuttool {

// The SHA-256 of the regular file a name (as the platform takes it, see
// InputName) resolves to, in lower-case hexadecimal; "" when the name is
// not a regular file or cannot be read whole (standard input, a pipe, a
// descriptor written as it is open).
std::string FileSha256(const std::string& name);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_FILE_DIGEST_H
