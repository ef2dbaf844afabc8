// The listings of folders that the process resolves names in, so that a
// name costs the same however many entries its folder holds.
//
// A folder is read once and then kept: the process's own creates, renames
// and removals update it (NoteFolderChange), and so do those of every other
// process, learnt from the kernel's notices of the folder's changes
// (inotify). Where no notices can be had, a change of the folder's time
// stamp that the process did not make itself has it read again. A folder
// known by another inode under the same path is read afresh. At most a few
// dozen folders are kept; the one used longest ago goes first. A forked
// child starts with none.
#ifndef ZENDRY_PLATFORM_KERNEL_FOLDERS_H
#define ZENDRY_PLATFORM_KERNEL_FOLDERS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zplatform {

// The host name of the entry of host directory `dir` that the DOS-style
// name stands for (see FolderNames::Find); empty when none does or the
// directory cannot be read.
std::string FindInFolder(const std::string& dir, std::string_view name);

// The name under which the programs know entry `hostName` of host
// directory `dir`: its own name in their set when the name space holds it
// and it needs no alias, else its alias. `reaches` says whether that name,
// upper-cased as the programs do, resolves to the entry: always when the
// directory can be read; when it cannot, only for a name that is upper-case
// already (the alias given is then the one before any collision).
struct ProgramName {
    std::string name;
    bool own = false;  // the entry's own name, not an alias
    bool reaches = false;
};
ProgramName NameInFolder(const std::string& dir, const std::string& hostName);

struct FolderEntry {
    std::string hostName;
    std::string dosName;  // its alias, or its name upper-cased
};
// Every entry of the host directory (but "." and ".."), read afresh. False
// when it cannot be read.
bool ListFolder(const std::string& dir, std::vector<FolderEntry>* entries);

// This process has just created, removed or renamed the entry at hostPath.
void NoteFolderChange(const std::string& hostPath);

// Forgets every listing (ResetKernel).
void ForgetFolders();

namespace testing {
// How many times a folder has been read whole since the process started.
size_t FolderReads();
// With false, folders are kept without the kernel's notices, as where none
// can be had; every listing is forgotten.
void SetFolderNotices(bool on);
}  // namespace testing

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_FOLDERS_H
