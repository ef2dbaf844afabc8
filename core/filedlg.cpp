// The file-name dialogs and the default extension.
#include "filedlg.h"

#include "appstate.h"

// Runs the file-name dialogs and completes the name typed into them. Each dialog procedure routes
// WM_COMMAND by control id to helpers that read the name field. They share fileDialogBinding,
// which must be filled before a dialog starts: pattern feeds the open dialog's listing, and name
// receives the result. Cancel ends a dialog with 0 and leaves name as it was.
#define TEMPLATENAME_SIZE 15  // the longest template name has 10 characters
#define LISTATTRIBUTES (DDL_DRIVES | DDL_DIRECTORY)

int16_t RunFileDialogBox(WORD commandId, FARPROC lpfnDialog) {
    char templateName[TEMPLATENAME_SIZE];

    LoadString(hInstance, commandId, templateName, TEMPLATENAME_SIZE);
    return DialogBox(hInstance, templateName, hwndMain, lpfnDialog);
}

void UpdateOkButton(HWND hDlg, WORD code) {
    LONG length;

    if (code != EN_CHANGE)
        return;
    length = SendMessage(GetDlgItem(hDlg, IDC_FILENAME), WM_GETTEXTLENGTH, 0, 0L);
    // Only the length counts, so a field holding nothing but spaces still enables OK.
    EnableWindow(GetDlgItem(hDlg, IDOK), length != 0);
}

void AddDefaultExtension(LPSTR destination, LPCSTR source, LPCSTR extension) {
    char name[FILENAME_SIZE];
    BOOL hasDot;
    int16_t nameLength;
    int16_t extLength;
    int16_t i;

    // Work on a copy, so that destination and source may be one buffer.
    hasDot = FALSE;
    // Stopping at FILENAME_SIZE - 1 keeps one place for the terminator.
    for (nameLength = 0; nameLength < FILENAME_SIZE - 1 && source[nameLength] != '\0';
         nameLength++) {
        name[nameLength] = source[nameLength];
        // A dot in a directory part counts too: "..\PIC" gets no extension.
        if (source[nameLength] == '.')
            hasDot = TRUE;
    }
    name[nameLength] = '\0';
    lstrcpy(destination, name);
    if (hasDot)
        return;
    extLength = lstrlen(extension);
    // With the 127-character limit, a 124-character name leaves room for 3, so ".CUT" (4) is
    // dropped whole rather than cut.
    if (extLength > FILENAME_SIZE - 1 - nameLength)
        return;
    // The bound is <= so that the terminator is copied too: "PIC" and ".CUT" copy 5 characters to
    // indexes 3 to 7.
    for (i = 0; i <= extLength; i++)
        destination[nameLength + i] = extension[i];
}

// OK of the open dialog, also a double-click on a file: a text that names a
// drive, a directory or a pattern changes the listing; a file name ends the
// dialog with that name, upper-cased, with the default extension.
static void OpenDialogOk(HWND hDlg) {
    char text[FILENAME_SIZE];

    // A double-click in the list gets here without the button being pressed, so its state is
    // checked again.
    if (!IsWindowEnabled(GetDlgItem(hDlg, IDOK)))
        return;
    GetDlgItemText(hDlg, IDC_FILENAME, text, FILENAME_SIZE);
    // On success DlgDirList also strips the drive and directory from text, so "SUB\*.CUT" leaves
    // "*.CUT" for the name field.
    if (DlgDirList(hDlg, text, IDC_FILELIST, IDC_FILEPATH, LISTATTRIBUTES)) {
        SetDlgItemText(hDlg, IDC_FILENAME, text);
        return;
    }
    // Upper-casing comes before the extension is added, so the extension keeps the case it has in
    // the binding.
    AnsiUpper(text);
    AddDefaultExtension(fileDialogBinding.name, text, fileDialogBinding.extension);
    EndDialog(hDlg, 1);
}

// A click or a double-click in the list of the open dialog.
static void OpenDialogList(HWND hDlg, WORD code) {
    char text[FILENAME_SIZE];
    int16_t length;
    int16_t patternLength;

    switch (code) {
        case LBN_SELCHANGE:
            // If DlgDirSelect writes nothing to text, the field simply gets its own content back.
            GetDlgItemText(hDlg, IDC_FILENAME, text, FILENAME_SIZE);
            if (DlgDirSelect(hDlg, text, IDC_FILELIST)) {
                // A directory ("SUB\") or a drive ("A:"): offer the pattern
                // there, when both fit the name field's 127 characters.
                length = lstrlen(text);
                patternLength = lstrlen(fileDialogBinding.pattern);
                // For "SUB\" (4) and "*.CUT" (5), 5 <= 123 holds and the field shows "SUB\*.CUT".
                if (patternLength <= FILENAME_SIZE - 1 - length)
                    lstrcat(text, fileDialogBinding.pattern);
            }
            SetDlgItemText(hDlg, IDC_FILENAME, text);
            break;
        case LBN_DBLCLK:
            // The name comes from the field, not the list, so this relies on LBN_SELCHANGE having
            // put the selection there first.
            GetDlgItemText(hDlg, IDC_FILENAME, text, FILENAME_SIZE);
            if (DlgDirList(hDlg, text, IDC_FILELIST, IDC_FILEPATH, LISTATTRIBUTES))
                SetDlgItemText(hDlg, IDC_FILENAME, text);
            else
                OpenDialogOk(hDlg);
            break;
        default:
            break;
    }
}

BOOL FAR PASCAL FILEOPEN(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, IDC_FILENAME, fileDialogBinding.pattern);
            // DlgDirList may shorten the buffer it is given, here the shared pattern that later
            // directory picks append.
            DlgDirList(hDlg, fileDialogBinding.pattern, IDC_FILELIST, IDC_FILEPATH, LISTATTRIBUTES);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_FILENAME:
                    UpdateOkButton(hDlg, HIWORD(lParam));
                    return TRUE;
                case IDC_FILELIST:
                    OpenDialogList(hDlg, HIWORD(lParam));
                    return TRUE;
                case IDOK:
                    OpenDialogOk(hDlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// The name-entry dialog: FILESAVEAS and FILEWRITE differ only in their
// templates.
static BOOL NameEntryDialog(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // With no name to offer, the field stays empty and no change notification arrives to
            // disable OK, so it is done here.
            if (lstrlen(fileDialogBinding.name) != 0)
                SetDlgItemText(hDlg, IDC_FILENAME, fileDialogBinding.name);
            else
                EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
            // No path and no list box: only the current directory is displayed.
            DlgDirList(hDlg, NULL, 0, IDC_FILEPATH, 0);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_FILENAME:
                    UpdateOkButton(hDlg, HIWORD(lParam));
                    return TRUE;
                case IDOK:
                    if (!IsWindowEnabled(GetDlgItem(hDlg, IDOK)))
                        return TRUE;
                    GetDlgItemText(hDlg, IDC_FILENAME, fileDialogBinding.name, FILENAME_SIZE);
                    AnsiUpper(fileDialogBinding.name);
                    // Source and destination are the same buffer, which works because
                    // AddDefaultExtension copies the name first.
                    AddDefaultExtension(fileDialogBinding.name, fileDialogBinding.name,
                                        fileDialogBinding.extension);
                    EndDialog(hDlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL FAR PASCAL FILESAVEAS(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    return NameEntryDialog(hDlg, message, wParam, lParam);
}

BOOL FAR PASCAL FILEWRITE(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    return NameEntryDialog(hDlg, message, wParam, lParam);
}
