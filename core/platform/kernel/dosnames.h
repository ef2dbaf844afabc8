// DOS-style file names on a Linux file system. The programs upper-case
// names and may write '\' and a drive letter; these routines turn such a name
// into a host path.
//  - '\' and '/' both separate components; the one drive, C:, is the root of
//    the file system; a relative name resolves against the current directory;
//  - a component that names an entry exactly is that entry; only one that
//    does not is matched without regard to case, against the names and
//    aliases of the folder's listing (aliases.h, folders.h), the same entry
//    in every run; a component that matches nothing is kept as given (a new
//    file is created with that name);
//  - names are in the platform's 8-bit set and the host's in UTF-8 (see
//    HostNameOf in charset.h). With names as the host's own bytes (a
//    command-line tool), a name that names an entry exactly as it stands, or
//    that no DOS-style name could be (a wildcard, a control character,
//    another drive), is that host path as it stands.
#ifndef ZENDRY_PLATFORM_KERNEL_DOSNAMES_H
#define ZENDRY_PLATFORM_KERNEL_DOSNAMES_H

#include <cstddef>
#include <string>
#include <string_view>

#include "hostfiles.h"

namespace zplatform {

// The most characters a name of the programs holds (a 128-byte buffer).
inline constexpr size_t kLongestDosName = 127;

// ResolveDosName, the resolution of a name to a host path, is declared with
// the files on host paths (hostfiles.h), for the command-line tool.

// True when the name parses as a file name (what OF_PARSE accepts). Looks
// at the text only, not at the file system.
bool DosNameParses(const char* name);

// The current directory in DOS form, with '\' separators, e.g.
// "C:\home\user\pics" ("C:\" at the root).
std::string DosCurrentDirectory();
// The current directory as the host names it.
std::string HostCurrentDirectory();

// An absolute host path in DOS form ("/home/x" gives "C:\home\x"), in the
// platform's set: each component by its real name where the name space
// holds it, else by its alias, so that the form resolves to the same path.
std::string DosFormOfHostPath(const std::string& hostPath);

// A command-line argument as the programs are handed it. One that names an
// existing file (not a directory) exactly, in the host's bytes, becomes that
// file's name in the name space: the path as given with the file's alias in
// place of its name where it has one. When a directory on the way is not
// reached by its own name upper-cased (it has an alias, or is "..") or the
// whole does not fit kLongestDosName, it is the file's bare name or alias,
// and `folder` (the argument's directory part, as given) is to be entered
// first. Anything else is the argument in the platform's set.
struct ArgumentName {
    std::string name;
    std::string folder;
};
ArgumentName DosNameOfArgument(std::string_view argument);

// Makes a directory, given as a DOS name, current. False when it is not one.
bool SetDosCurrentDirectory(const char* name);

// Matches a DOS wildcard pattern ('*' any run of characters, '?' any one
// character) against a file name without regard to case. A pattern ending
// in ".*" also matches a name without an extension ("*.*" matches every
// name).
bool DosPatternMatches(const char* pattern, const char* fileName);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_DOSNAMES_H
