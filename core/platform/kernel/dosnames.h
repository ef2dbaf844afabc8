// DOS-style file names on a Linux file system. The programs upper-case
// names and may write '\' and a drive letter; these routines turn such a name
// into a host path.
//  - '\' and '/' both separate components; the one drive, C:, is the root of
//    the file system; a relative name resolves against the current directory;
//  - each component matches an existing entry without regard to case (an
//    exact match first), so PHOTO.CUT opens photo.cut; a component that does
//    not exist is kept as given (a new file is created with that name);
//  - names are in the platform's 8-bit set and the host's in UTF-8 (see
//    HostNameOf in charset.h): an entry whose name the set cannot hold is
//    shown with '?' for what it lacks, and no name of the programs ever
//    resolves to it.
#ifndef ZENDRY_PLATFORM_KERNEL_DOSNAMES_H
#define ZENDRY_PLATFORM_KERNEL_DOSNAMES_H

#include <string>

namespace zplatform {

// False when the name cannot be a path at all (empty, another drive letter,
// a wildcard, a control character, a component too long for the file
// system). On success *hostPath (when not null) is the absolute host path.
bool ResolveDosName(const char* name, std::string* hostPath);

// True when the name parses as a file name (what OF_PARSE accepts). Looks
// at the text only, not at the file system.
bool DosNameParses(const char* name);

// The current directory in DOS form, with the entries' real names and '\'
// separators, e.g. "C:\home\user\pics" ("C:\" at the root).
std::string DosCurrentDirectory();

// An absolute host path in DOS form ("/home/x" gives "C:\home\x"), in the
// platform's set.
std::string DosFormOfHostPath(const std::string& hostPath);

// Makes a directory, given as a DOS name, current. False when it is not one.
bool SetDosCurrentDirectory(const char* name);

// Matches a DOS wildcard pattern ('*' any run of characters, '?' any one
// character) against a file name without regard to case. A pattern ending
// in ".*" also matches a name without an extension ("*.*" matches every
// name).
bool DosPatternMatches(const char* pattern, const char* fileName);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_DOSNAMES_H
