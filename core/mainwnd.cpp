// The main window's parts that both programs share.
#include "mainwnd.h"

#include "appstate.h"
#include "cmdids.h"

// Sets up the main window and provides its shared painting and menu helpers. The class is
// registered without a background brush, so the window procedure has to call FillBackground when
// erasing. The helpers work on the global hwndMain, which must exist before they are called.
// Status painting is bracketed by BeginStatusText and EndStatusText on the same hdc.
BOOL RegisterMainClass(HANDLE hInst, WNDPROC lpfnWndProc) {
    WNDCLASS wc;

    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = lpfnWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = LoadIcon(hInst, className);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = 0;
    wc.lpszMenuName = className;
    wc.lpszClassName = className;
    return RegisterClass(&wc) ? TRUE : FALSE;
}

void AppendAboutItem(void) {
    HMENU hSysMenu = GetSystemMenu(hwndMain, FALSE);

    ChangeMenu(hSysMenu, 0, NULL, IDM_SEPARATOR, MF_APPEND | MF_SEPARATOR);
    ChangeMenu(hSysMenu, 0, aboutItemText, IDM_ABOUT, MF_APPEND);
}

void InvalidateMain(void) {
    InvalidateRect(hwndMain, NULL, TRUE);
}

void MoveMenuCheck(int16_t popup, int16_t* setting, WORD newId) {
    HMENU hPopup = GetSubMenu(GetMenu(hwndMain), popup);

    // The old item is unchecked before *setting is overwritten, as its id is lost afterwards;
    // choosing the same item again leaves it checked.
    CheckMenuItem(hPopup, (WORD)*setting, MF_UNCHECKED);
    *setting = (int16_t)newId;
    CheckMenuItem(hPopup, (WORD)*setting, MF_CHECKED);
}

void FillBackground(HDC hdc) {
    RECT rect;
    HBRUSH hBrush;
    HANDLE hOldBrush;

    GetClientRect(hwndMain, &rect);
    hBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    hOldBrush = SelectObject(hdc, hBrush);
    FillRect(hdc, &rect, hBrush);
    // The brush must be out of the device context before it is deleted.
    SelectObject(hdc, hOldBrush);
    DeleteObject(hBrush);
}

BOOL BeginStatusText(HDC hdc, StatusText* status, WORD size) {
    status->hText = LocalAlloc(LPTR, size);
    if (status->hText == 0)
        return FALSE;
    status->text = LocalLock(status->hText);
    if (status->text == NULL) {
        LocalFree(status->hText);
        return FALSE;
    }
    // The hdc is touched only once the buffer is secured, so after FALSE there is nothing to undo
    // and EndStatusText must not be called.
    status->oldColor = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    status->oldMode = SetBkMode(hdc, TRANSPARENT);
    return TRUE;
}

void EndStatusText(HDC hdc, StatusText* status) {
    SetTextColor(hdc, status->oldColor);
    SetBkMode(hdc, status->oldMode);
    LocalUnlock(status->hText);
    LocalFree(status->hText);
}

BOOL FAR PASCAL ABOUT(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    (void)wParam;
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            EndDialog(hDlg, 1);
            return TRUE;
        default:
            return FALSE;
    }
}
