// The templates of the file-name dialogs, written once for both programs:
// the open dialog FILEOPEN and the name-entry dialog (FILESAVEAS in the
// clipboard utility, FILEWRITE in the converter). Only the texts that name
// each program's own use differ. A program's resource table lists
//     const DialogItemResource kFileOpenItems[] = {FILEOPEN_ITEMS("Filename:", 3)};
// and, among its dialogs, FILEOPEN_DIALOG(kFileOpenItems).
#ifndef ZENDRY_CORE_FILEDLGRES_H
#define ZENDRY_CORE_FILEDLGRES_H

#include "filedlg.h"
#include "resources.h"

// Every control is a visible child that starts a group.
#define FILEDLG_CONTROL (WS_CHILD | WS_VISIBLE | WS_GROUP)
#define FILEDLG_EDIT (FILEDLG_CONTROL | WS_BORDER | WS_TABSTOP | ES_LEFT)

// The open dialog: the name field with its label (the label's text and its
// top edge), the list of files, directories and drives, Open and Cancel,
// and the current directory.
#define FILEOPEN_ITEMS(labelText, labelY)                                                          \
    {"EDIT", "", IDC_FILENAME, FILEDLG_EDIT, 46, 2, 100, 12},                                      \
        {"LISTBOX",                                                                                \
         "",                                                                                       \
         IDC_FILELIST,                                                                             \
         FILEDLG_CONTROL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT,            \
         4,                                                                                        \
         20,                                                                                       \
         70,                                                                                       \
         58},                                                                                      \
        {"BUTTON", "Open", IDOK, FILEDLG_CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 87, 40, 50, 14}, \
        {"BUTTON", "Cancel", IDCANCEL, FILEDLG_CONTROL | WS_TABSTOP | BS_PUSHBUTTON,               \
         87,       58,       50,       14},                                                        \
        {"STATIC", "", IDC_FILEPATH, FILEDLG_CONTROL | SS_LEFT, 78, 20, 60, 12}, {                 \
        "STATIC", labelText, -1, FILEDLG_CONTROL | SS_RIGHT, 2, labelY, 40, 12                     \
    }

#define FILEOPEN_DIALOG(items)                                                               \
    {                                                                                        \
        "FILEOPEN", 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 10, 10, 150, 86, nullptr, items, \
            Count(items)                                                                     \
    }

// The name-entry dialog: the name field, its label, the current directory,
// the default button (its text names the action) and Cancel.
#define NAMEENTRY_ITEMS(labelText, okText)                                                          \
    {"EDIT", "", IDC_FILENAME, FILEDLG_EDIT, 12, 15, 104, 12},                                      \
        {"STATIC", labelText, -1, FILEDLG_CONTROL | SS_LEFT, 12, 3, 60, 12},                        \
        {"STATIC", "", IDC_FILEPATH, FILEDLG_CONTROL | SS_RIGHT, 80, 3, 72, 12},                    \
        {"BUTTON", okText, IDOK, FILEDLG_CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 14, 35, 14}, \
    {                                                                                               \
        "BUTTON", "Cancel", IDCANCEL, FILEDLG_CONTROL | WS_TABSTOP | BS_PUSHBUTTON, 120, 32, 35,    \
            14                                                                                      \
    }

#define NAMEENTRY_DIALOG(templateName, items)                                                  \
    {                                                                                          \
        templateName, 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 25, 25, 166, 47, nullptr, items, \
            Count(items)                                                                       \
    }

#endif  // ZENDRY_CORE_FILEDLGRES_H
