// The clipboard utility's window procedure, its menu commands, the menu
// state, the questions that guard the picture, and the About box.
#include "cut.h"

#include "filedlg.h"
#include "mainwnd.h"
#include "messages.h"
#include "prompts.h"

// Runs the Open or Save As box for `commandId`. Callers take 0 as no file chosen, which is also
// the result for any other id.
int16_t RunFileDialog(WORD commandId) {
    // Must come before the dialog runs: when the chosen name proves invalid, WriteCutFile copies
    // previousFileName back into currentFileName and restores the title from it.
    lstrcpy(previousFileName, currentFileName);
    switch (commandId) {
        case IDM_OPEN:
            return RunFileDialogBox(commandId, lpfnFileOpen);
        case IDM_SAVEAS:
            return RunFileDialogBox(commandId, lpfnFileSaveAs);
        default:
            return 0;
    }
}

// Asks for a name with the Save As dialog and writes the picture there,
// again while the user refuses to replace an existing file. The write's
// result (0, 1 or 2), or -1 when the user cancelled the dialog.
static int16_t SaveAsLoop(void) {
    int16_t result;

    do {
        if (RunFileDialog(IDM_SAVEAS) == 0)
            return -1;
        SetTitle(currentFileName);
        InvalidateMain();
        // 2 means that the user declined to replace an existing file, so the dialog opens again
        // for another name; 0 and 1 end the loop.
        result = WriteCutFile(currentFileName);
    } while (result == 2);
    return result;
}

// A failed save keeps the picture: the caller goes on only after a write
// that completed, or when the user chose not to save.
int16_t QuerySave(void) {
    // Asks whether to save the picture. With no picture there is nothing to lose and the result is
    // 1 without a question. Cancel gives 0, as does a save that fails or is abandoned in the Save
    // As dialog.
    int16_t answer;
    int16_t result;

    if (hPicture == 0)
        return 1;
    answer = AskSaveFile();
    if (answer == IDNO)
        return 1;
    if (answer != IDYES)
        return 0;
    result = WriteCutFile(currentFileName);
    if (result != 2)
        return result == 1 ? 1 : 0;
    // The user wants to save but not over the existing file, so another name is asked for.
    result = SaveAsLoop();
    switch (result) {
        case -1:
        case 0:
            return 0;
        case 1:
            return 1;
        default:
            ShowError(IDS_INTERNAL_ERROR);
            return 1;
    }
}

void QueryReopen(void) {
    if (hPicture == 0)
        return;
    if (AskOpenAgain() != IDYES)
        return;
    // The title is set before the read because a failed read calls ForgetPicture, which takes the
    // file name out of the title again.
    SetTitle(currentFileName);
    InvalidateMain();
    ReadCutFile(currentFileName);
}

void UpdateMenus(void) {
    HMENU hMenu = GetMenu(hwndMain);
    HMENU hModeMenu = GetSubMenu(hMenu, MODEPOPUP);
    // Paste stays grayed unless a bitmap is found, so also when the clipboard cannot be opened.
    WORD pasteState = MF_GRAYED;
    WORD pictureState;
    WORD format;

    CheckMenuItem(hModeMenu, (WORD)convMode, MF_CHECKED);
    CheckMenuItem(hModeMenu, (WORD)colorSetting, MF_CHECKED);
    EnableMenuItem(hModeMenu, IDM_COLOR, deviceColors <= 2 ? MF_GRAYED : MF_ENABLED);

    if (OpenClipboard(hwndMain)) {
        // Format 0 starts the enumeration, and a returned 0 ends it. The loop stops early at
        // CF_BITMAP, the one format that PasteFromClipboard reads.
        format = 0;
        do {
            format = EnumClipboardFormats(format);
        } while (format != 0 && format != CF_BITMAP);
        if (format == CF_BITMAP)
            pasteState = MF_ENABLED;
        CloseClipboard();
    }
    EnableMenuItem(hMenu, IDM_PASTE, pasteState);

    pictureState = hPicture == 0 ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(hMenu, IDM_COPY, pictureState);
    EnableMenuItem(hMenu, IDM_SAVE, pictureState);
    EnableMenuItem(hMenu, IDM_SAVEAS, pictureState);
}

void DoCommand(WORD commandId) {
    switch (commandId) {
        case IDM_NEW:
            if (hPicture == 0)
                break;
            if (QuerySave() == 0)
                break;
            ForgetPicture(FALSE);
            ReadDeviceFormat();
            InvalidateMain();
            break;
        case IDM_OPEN:
            if (RunFileDialog(IDM_OPEN) == 0)
                break;
            SetTitle(currentFileName);
            InvalidateMain();
            ReadCutFile(currentFileName);
            break;
        case IDM_SAVE:
            // On 2 the user kept the existing file, so Save goes on as Save As.
            if (WriteCutFile(currentFileName) == 2)
                SaveAsLoop();
            break;
        case IDM_SAVEAS:
            SaveAsLoop();
            break;
        case IDM_PASTE:
            PasteFromClipboard();
            // Repaints after a failed paste too, since one that fails late leaves no picture.
            InvalidateMain();
            break;
        case IDM_COPY:
            CopyToClipboard();
            break;
        case IDM_MODEA:
        case IDM_MODEB:
        case IDM_MODEC:
            MoveMenuCheck(MODEPOPUP, &convMode, commandId);
            QueryReopen();
            break;
        case IDM_COLOR:
        case IDM_MONOCHROME:
            MoveMenuCheck(MODEPOPUP, &colorSetting, commandId);
            InvalidateMain();
            break;
        default:
            break;
    }
}

LONG FAR PASCAL CUTWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    PAINTSTRUCT ps;

    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0L;
        case WM_SIZE:
            clientWidth = (int16_t)LOWORD(lParam);
            return 0L;
        case WM_PAINT:
            BeginPaint(hwnd, &ps);
            PaintStatus(&ps);
            EndPaint(hwnd, &ps);
            return 0L;
        case WM_CLOSE:
            // Returning without DestroyWindow keeps the window open.
            if (QuerySave() == 0)
                return 0L;
            DiscardPicture(FALSE);
            // Sends WM_DESTROY to this procedure, which posts the quit message that ends the
            // message loop.
            DestroyWindow(hwnd);
            return 0L;
        case WM_QUERYENDSESSION:
            // A nonzero result lets the session end; 0 refuses.
            return QuerySave() == 1 ? 1L : 0L;
        case WM_ERASEBKGND:
            FillBackground((HDC)wParam);
            return 0L;
        case WM_COMMAND:
            // The low word is 0 for menu items and accelerators; a control would put its window
            // handle there.
            if (LOWORD(lParam) == 0)
                DoCommand(wParam);
            return 0L;
        case WM_SYSCOMMAND:
            if (wParam == IDM_ABOUT) {
                DialogBox(hInstance, MAKEINTRESOURCE(IDD_ABOUT), hwnd, lpfnAbout);
                return 0L;
            }
            // The other system commands, such as moving, sizing and closing, work only through the
            // default procedure.
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_INITMENU:
            UpdateMenus();
            return 0L;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
