// The converter's window procedure, its menu commands and the About box.
#include "tiff.h"

#include "filedlg.h"
#include "mainwnd.h"
#include "messages.h"

static const char replacePrompt[] = "Replace Existing File?";
static const char replaceCaption[] = "Warning";

int16_t RunFileDialog(WORD commandId) {
    switch (commandId) {
        case IDM_CONVERT:
            fileDialogBinding.name = sourceFileName;
            fileDialogBinding.pattern = filePattern;
            fileDialogBinding.extension = defaultExt;
            return RunFileDialogBox(commandId, lpfnFileOpen);
        case IDM_WRITE:
            fileDialogBinding.name = targetFileName;
            fileDialogBinding.pattern = targetPattern;
            fileDialogBinding.extension = targetExt;
            return RunFileDialogBox(commandId, lpfnFileWrite);
        default:
            return 0;
    }
}

// Convert...: the source from the open dialog, the target from the write
// dialog (proposed from the source, asked again while the user refuses to
// replace an existing file), then the conversion.
static void ConvertCommand(void) {
    OFSTRUCT openBuffer;

    if (RunFileDialog(IDM_CONVERT) == 0)
        return;
    if (OpenFile(sourceFileName, &openBuffer, OF_EXIST | OF_PROMPT | OF_CANCEL) == HFILE_ERROR) {
        ShowError(IDS_FILE_NOT_FOUND);
        picWidth = 0;
        picHeight = 0;
        InvalidateMain();
        return;
    }
    SetTitle(sourceFileName);
    InvalidateMain();

    for (;;) {
        ProposeTargetName(targetFileName, sourceFileName);
        if (RunFileDialog(IDM_WRITE) == 0)
            return;
        // Converting a file onto itself would destroy it, by whatever name.
        if (IsSameFile(sourceFileName, targetFileName)) {
            ShowError(IDS_SAME_FILE);
            picWidth = 0;
            picHeight = 0;
            return;
        }
        if (OpenFile(targetFileName, &openBuffer, OF_EXIST) == HFILE_ERROR)
            break;
        if (MessageBox(hwndMain, replacePrompt, replaceCaption, MB_YESNO | MB_ICONQUESTION) !=
            IDNO) {
            picWidth = 0;
            picHeight = 0;
            break;
        }
    }
    // A failure leaves no size to show: the status goes at the next paint,
    // also when the window was painted during the dialogs with the old size.
    if (!ConvertFile(sourceFileName, targetFileName))
        InvalidateMain();
}

void DoCommand(WORD commandId) {
    switch (commandId) {
        case IDM_CONVERT:
            ConvertCommand();
            break;
        case IDM_MODEA:
        case IDM_MODEB:
        case IDM_MODEC:
            MoveMenuCheck(MODEPOPUP, &convMode, commandId);
            break;
        default:
            break;
    }
}

LONG FAR PASCAL TIFFWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    PAINTSTRUCT ps;

    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0L;
        case WM_PAINT:
            BeginPaint(hwnd, &ps);
            PaintStatus(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0L;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0L;
        case WM_ERASEBKGND:
            FillBackground((HDC)wParam);
            return 0L;
        case WM_COMMAND:
            if (LOWORD(lParam) == 0)
                DoCommand(wParam);
            return 0L;
        case WM_SYSCOMMAND:
            if (wParam == IDM_ABOUT) {
                DialogBox(hInstance, MAKEINTRESOURCE(IDD_ABOUT), hwnd, lpfnAbout);
                return 0L;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
