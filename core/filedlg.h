// The file-name dialogs: the open dialog FILEOPEN (a name field, the list
// of matching files, subdirectories and drives, and the current directory)
// and the name-entry dialogs FILESAVEAS and FILEWRITE (a name field and the
// current directory). They edit the buffers of fileDialogBinding.
#ifndef ZENDRY_CORE_FILEDLG_H
#define ZENDRY_CORE_FILEDLG_H

#include "windows.h"

// Control ids of the file-name dialogs.
#define IDC_FILENAME 2000  // the name field
#define IDC_FILEPATH 2010  // the current directory
#define IDC_FILELIST 2020  // files, directories and drives

// Runs the file-name dialog of a menu command and returns the value it
// ended with (1: a name was accepted, 0: Cancel), or 0 without a dialog for
// a command the program does not list. Each program defines it with its
// own table of commands; the table's entries call RunFileDialogBox.
int16_t RunFileDialog(WORD commandId);

// What RunFileDialog does for a listed command: loads the template name
// (the string numbered commandId) and runs that dialog owned by hwndMain
// with the given procedure instance. DialogBox's result, unchanged.
int16_t RunFileDialogBox(WORD commandId, FARPROC lpfnDialog);

// The dialog procedures (exported).
BOOL FAR PASCAL FILEOPEN(HWND hDlg, WORD message, WORD wParam, LONG lParam);
BOOL FAR PASCAL FILESAVEAS(HWND hDlg, WORD message, WORD wParam, LONG lParam);
BOOL FAR PASCAL FILEWRITE(HWND hDlg, WORD message, WORD wParam, LONG lParam);

// On EN_CHANGE, enables the OK button exactly while the name field holds
// text; other notification codes do nothing.
void UpdateOkButton(HWND hDlg, WORD code);

// Copies source into destination (a FILENAME_SIZE buffer; they may be the
// same) and appends extension when source holds no '.' anywhere. A source
// longer than the buffer holds is cut at 127 characters; an extension that
// would not fit behind the name is left off, the name kept whole.
void AddDefaultExtension(LPSTR destination, LPCSTR source, LPCSTR extension);

#endif  // ZENDRY_CORE_FILEDLG_H
