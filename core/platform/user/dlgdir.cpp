// Directory listings in dialogs: DlgDirList fills a list box with the files
// of the current directory that match a pattern, its subdirectories as
// [NAME], its parent as [..] and the one drive as [-C-], all upper-cased as
// the programs write names; DlgDirSelect turns the list's selection back
// into a name.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../kernel/charset.h"
#include "../kernel/dosnames.h"
#include "control.h"
#include "dialog.h"

namespace zplatform {
namespace {

// The callers' name buffers: 128 bytes, at most 127 characters and a zero.
constexpr size_t kNameBuffer = 128;
// Longest entry name listed: a directory comes back as NAME and '\', which
// must fit a name buffer.
constexpr size_t kLongestListedName = kNameBuffer - 2;

constexpr const char* kAllFiles = "*.*";
constexpr const char* kDriveItem = "[-C-]";

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    return out;
}

// A name that fits the programs' buffers and reads as one component: one
// they can give back to open the entry, or one holding the stand-in for
// characters their set lacks, which is shown but opens nothing.
bool Listable(const std::string& name) {
    if (name.empty() || name.size() > kLongestListedName)
        return false;
    if (name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;  // would read as a drive
    std::string parsed = name;
    std::replace(parsed.begin(), parsed.end(), kUnrepresentable, '_');
    return DosNameParses(parsed.c_str());
}

bool NamesDirectory(const std::string& dosName) {
    std::string path;
    if (!ResolveDosName(dosName.c_str(), &path))
        return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of the current directory as list items.
std::vector<ListItem> ListCurrentDirectory(const std::string& pattern, WORD attributes) {
    std::vector<ListItem> items;
    const bool directories = (attributes & DDL_DIRECTORY) != 0;
    const bool hidden = (attributes & DDL_HIDDEN) != 0;
    const bool files = (attributes & DDL_EXCLUSIVE) == 0 ||
                       (attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE)) != 0;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    while (dir) {
        struct dirent* entry = readdir(dir.get());
        if (entry == nullptr)
            break;
        const char* hostName = entry->d_name;
        if (std::strcmp(hostName, ".") == 0 || std::strcmp(hostName, "..") == 0)
            continue;
        if (hostName[0] == '.' && !hidden)
            continue;
        // As the programs see it: in their character set, with '?' for what
        // the set lacks (such a name lists, but opens nothing).
        const std::string name = NameOfHostName(hostName);
        if (!Listable(name))
            continue;
        struct stat st;
        if (stat(hostName, &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (directories) {
                // Appended piece by piece: "[" + ... trips a false -Wrestrict
                // in GCC 12's optimiser.
                std::string item(1, '[');
                item += Upper(name);
                item += ']';
                items.push_back({item, kListItemDirectory});
            }
        } else if (S_ISREG(st.st_mode)) {
            if (files && DosPatternMatches(pattern.c_str(), name.c_str()))
                items.push_back({Upper(name), kListItemFile});
        }
    }
    if (directories && DosCurrentDirectory() != "C:\\")
        items.push_back({"[..]", kListItemDirectory});
    if (attributes & DDL_DRIVES)
        items.push_back({kDriveItem, kListItemDrive});
    return items;
}

// What a list item stands for, from its mark or else from its text.
DWORD KindOf(const ListItem& item) {
    if (item.data != kListItemPlain)
        return item.data;
    const std::string& t = item.text;
    if (t.size() == 5 && t[0] == '[' && t[1] == '-' && t[3] == '-' && t[4] == ']')
        return kListItemDrive;
    if (t.size() >= 3 && t.front() == '[' && t.back() == ']')
        return kListItemDirectory;
    return kListItemFile;
}

}  // namespace
}  // namespace zplatform

using namespace zplatform;

// Nonzero when lpPathSpec names a drive, a directory or a pattern with
// wildcards: that drive and directory become current, the list shows them
// and only the pattern is left in lpPathSpec. 0, with nothing changed, for
// anything else: a plain file name, or a place that does not exist.
int16_t FAR PASCAL DlgDirList(HWND hDlg, LPSTR lpPathSpec, int16_t nIDListBox,
                              int16_t nIDStaticPath, WORD wFiletype) {
    if (DialogOf(hDlg) == nullptr)
        return 0;
    HWND list = 0;
    if (nIDListBox != 0) {
        Window* w = FindDialogItem(hDlg, nIDListBox);
        if (ControlOf(w, ControlKind::ListBox) == nullptr)
            return 0;
        list = w->hwnd;
    }

    std::string pattern;
    if (lpPathSpec != nullptr) {
        const std::string given(lpPathSpec, strnlen(lpPathSpec, kNameBuffer - 1));
        const bool drive = given.size() >= 2 && given[1] == ':';
        size_t separator = given.find_last_of("\\/");
        size_t fileStart = separator != std::string::npos ? separator + 1 : (drive ? 2 : 0);
        const std::string place = given.substr(0, fileStart);
        const std::string file = given.substr(fileStart);
        std::string enter;  // the drive and directory to make current
        if (HasWildcard(file)) {
            pattern = file;
            enter = place;
        } else if (file.empty()) {
            pattern = kAllFiles;
            enter = place;
        } else if (NamesDirectory(given)) {
            pattern = kAllFiles;
            enter = given;
        } else {
            return 0;
        }
        if (HasWildcard(enter))
            return 0;
        if (!enter.empty() && !SetDosCurrentDirectory(enter.c_str()))
            return 0;
        if (list != 0) {
            ListBoxReset(list);
            ListBoxAddMany(list, ListCurrentDirectory(pattern, wFiletype));
        }
        CopyBounded(lpPathSpec, kNameBuffer, pattern);
    }
    if (nIDStaticPath != 0)
        SetDlgItemText(hDlg, nIDStaticPath, DosCurrentDirectory().c_str());
    return TRUE;
}

// Nonzero when the list's selection is a directory ("NAME\", "..\") or a
// drive ("C:"); a file's name and 0 for a file; 0 with the buffer as it was
// when nothing is selected.
BOOL FAR PASCAL DlgDirSelect(HWND hDlg, LPSTR lpString, int16_t nIDListBox) {
    if (lpString == nullptr)
        return FALSE;
    Control* c = ControlOf(FindDialogItem(hDlg, nIDListBox), ControlKind::ListBox);
    if (c == nullptr || c->selection < 0 || c->selection >= static_cast<int>(c->items.size()))
        return FALSE;
    const ListItem& item = c->items[c->selection];
    switch (KindOf(item)) {
        case kListItemDrive:
            CopyBounded(lpString, kNameBuffer, std::string(1, item.text[2]) + ":");
            return TRUE;
        case kListItemDirectory:
            CopyBounded(lpString, kNameBuffer, item.text.substr(1, item.text.size() - 2) + "\\");
            return TRUE;
        default:
            CopyBounded(lpString, kNameBuffer, item.text);
            return FALSE;
    }
}
