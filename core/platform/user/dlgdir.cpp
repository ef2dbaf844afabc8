// Directory listings in dialogs: DlgDirList fills a list box with the files
// of the current directory that match a pattern, its subdirectories as
// [NAME], its parent as [..] and the one drive as [-C-], each by its
// DOS-style name (upper-cased as the programs write names, or its alias),
// and shows the current directory in a static; DlgDirSelect turns the
// list's selection back into a name.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "charset.h"
#include "dosnames.h"
#include "folders.h"
#include "control.h"
#include "dialog.h"

namespace zplatform {
namespace {

// The callers' name buffers: 128 bytes, at most 127 characters and a zero.
constexpr size_t kNameBuffer = 128;

constexpr const char* kAllFiles = "*.*";
// What stands for the start of a directory too long for its line.
const std::string kShortened = "...";
constexpr const char* kDriveItem = "[-C-]";

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

bool NamesDirectory(const std::string& dosName) {
    std::string path;
    if (!ResolveDosName(dosName.c_str(), &path))
        return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of the current directory as list items, each by its
// DOS-style name (its alias where it has one). The pattern is matched
// against the name as the programs' set shows it.
std::vector<ListItem> ListCurrentDirectory(const std::string& pattern, WORD attributes) {
    std::vector<ListItem> items;
    const bool directories = (attributes & DDL_DIRECTORY) != 0;
    const bool hidden = (attributes & DDL_HIDDEN) != 0;
    const bool files = (attributes & DDL_EXCLUSIVE) == 0 ||
                       (attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE)) != 0;

    const std::string here = HostCurrentDirectory();
    std::vector<FolderEntry> entries;
    ListFolder(here, &entries);
    for (const FolderEntry& entry : entries) {
        const std::string& hostName = entry.hostName;
        if (hostName[0] == '.' && !hidden)
            continue;
        struct stat st;
        if (stat(hostName.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // A directory comes back as NAME and '\', which must fit a name
            // buffer: one whose name has 127 characters is entered typed.
            if (directories && entry.dosName.size() < kNameBuffer - 1) {
                // Appended piece by piece: "[" + ... trips a false -Wrestrict
                // in GCC 12's optimiser.
                std::string item(1, '[');
                item += entry.dosName;
                item += ']';
                items.push_back({item, kListItemDirectory});
            }
        } else if (S_ISREG(st.st_mode)) {
            if (files && DosPatternMatches(pattern.c_str(), NameOfHostName(hostName).c_str()))
                items.push_back({entry.dosName, kListItemFile});
        }
    }
    if (directories && here != "/")
        items.push_back({"[..]", kListItemDirectory});
    if (attributes & DDL_DRIVES)
        items.push_back({kDriveItem, kListItemDrive});
    return items;
}

// The current directory as the directory line shows it: whole when it fits
// the control, else its end (the folder being listed) after "...", from a
// '\' where one fits.
std::string DirectoryLine(HWND hDlg, int16_t id) {
    const std::string whole = DosCurrentDirectory();
    Control* c = ControlOf(FindDialogItem(hDlg, id), ControlKind::Static);
    auto width = [](const std::string& text) {
        return Driver().textWidth(text.data(), static_cast<int>(text.size()));
    };
    if (c == nullptr || width(whole) <= c->width)
        return whole;
    // The longest end that fits: the width grows with the end's length.
    size_t start = whole.size(), tooLong = 0;
    while (start - tooLong > 1) {
        const size_t middle = tooLong + (start - tooLong) / 2;
        if (width(kShortened + whole.substr(middle)) <= c->width)
            start = middle;
        else
            tooLong = middle;
    }
    const size_t separator = whole.find('\\', start);
    if (separator != std::string::npos && separator + 1 < whole.size())
        start = separator;
    return kShortened + whole.substr(start);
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
        SetDlgItemText(hDlg, nIDStaticPath, DirectoryLine(hDlg, nIDStaticPath).c_str());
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
