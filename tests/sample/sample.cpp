// The sample program: start-up, the window procedure, the commands, the
// paint, the clipboard exchange and the file-list dialog.
//
// When the environment names a log file (ZENDRY_SAMPLE_LOG), every event
// that reaches the program is written there as one line, so a test that
// drives the program from outside can see what it did.
#include <stdio.h>
#include <stdlib.h>

#include "resources.h"
#include "sample.h"
#include "windows.h"

HANDLE hInstance;
HWND hwndMain;
HANDLE hAccel;
char className[10];
char markItemText[16];
char titleText[50];
char dialogPattern[128];
char questionText[64];
char errorCaption[10];
// An empty name means that logging is off; WriteLog and LogBits both test the first byte.
char logFileName[128];

int16_t devicePlanes;
int16_t deviceBitsPixel;
int16_t deviceColors;
// Starts as the width of the whole screen, read in MakePattern, and becomes that of the client
// area with each WM_SIZE.
int16_t clientWidth;
int16_t textHeight;

HANDLE hPattern;
int16_t patternWidthBytes;

// 0 while nothing is pasted. PaintSample reads the block with the sizes in pastedInfo, so the two
// must always change together; PasteFailed drops the block whenever pastedInfo may no longer fit
// it.
HANDLE hPasted;
BITMAP pastedInfo;
LONG pastedCount;

int16_t lastCommand;
int16_t markCount;
int16_t copyResult;
int16_t pasteResult;
int16_t dialogResult;
int16_t messageResult;
char dialogName[128];

static FARPROC lpfnSampleDlg;
static char dirSpec[128];

// ---------------------------------------------------------------------------
// The event log
// ---------------------------------------------------------------------------

static void WriteLog(LPCSTR text) {
    OFSTRUCT of;
    HFILE hFile;

    if (logFileName[0] == 0)
        return;
    // The file is opened and closed for each piece of text, so that another process can read an
    // event as soon as it is logged.
    hFile = OpenFile(logFileName, &of, OF_WRITE);
    if (hFile == HFILE_ERROR)
        return;
    // Origin 2 is the end of the file. A freshly opened file is positioned at its start, and
    // without the seek each line would overwrite the one before.
    _llseek(hFile, 0L, 2);
    _lwrite(hFile, text, (WORD)lstrlen(text));
    _lclose(hFile);
}

static void StartLog(void) {
    OFSTRUCT of;
    HFILE hFile;
    LPSTR name;

    logFileName[0] = 0;
    name = getenv(SAMPLE_LOG_VARIABLE);
    // A name that does not fit with its final zero is refused, not cut: at most 127 characters are
    // taken.
    if (name == NULL || lstrlen(name) >= (int16_t)sizeof logFileName)
        return;
    lstrcpy(logFileName, name);
    // OF_CREATE empties an existing file, so the log holds this run only.
    hFile = OpenFile(logFileName, &of, OF_CREATE | OF_WRITE);
    if (hFile == HFILE_ERROR) {
        // A file that cannot be created turns logging off for the whole run.
        logFileName[0] = 0;
        return;
    }
    _lclose(hFile);
}

// One line: the text, then the bytes of `bits` in hexadecimal when given.
static void LogBits(LPCSTR text, LPSTR bits, LONG count) {
    static const char digits[] = "0123456789abcdef";
    // Room for 128 digits, the newline and the final zero.
    char chunk[130];
    LONG i;
    int16_t n;

    if (logFileName[0] == 0)
        return;
    WriteLog(text);
    n = 0;
    for (i = 0; i < count; i++) {
        // The cast matters where char is signed: a byte such as 0xA5 would otherwise give a
        // negative index instead of the digits a and 5.
        chunk[n++] = digits[((BYTE)bits[i]) >> 4];
        chunk[n++] = digits[((BYTE)bits[i]) & 15];
        // Each byte adds two digits, so n is always even here and meets 128 exactly, after 64
        // bytes.
        if (n == 128) {
            chunk[n] = 0;
            WriteLog(chunk);
            n = 0;
        }
    }
    // The newline comes only now, so the text passed in must not end with one. After the loop n is
    // at most 126, which leaves space for both characters.
    chunk[n++] = '\n';
    chunk[n] = 0;
    WriteLog(chunk);
}

static void ShowError(WORD code) {
    char text[80];

    LoadString(hInstance, code, text, sizeof text);
    MessageBox(hwndMain, text, errorCaption, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

int16_t InitFirstInstance(HANDLE hInst) {
    WNDCLASS wc;

    // The class name also names the icon and the menu in the resources and is the caption of the
    // question box, so it must be loaded before the class is filled in.
    LoadString(hInst, IDS_CLASS, className, sizeof className);
    LoadString(hInst, IDS_MARK, markItemText, sizeof markItemText);
    LoadString(hInst, IDS_TITLE, titleText, sizeof titleText);
    LoadString(hInst, IDS_PATTERN, dialogPattern, sizeof dialogPattern);
    LoadString(hInst, IDS_QUESTION, questionText, sizeof questionText);
    LoadString(hInst, IDS_ERRCAPTION, errorCaption, sizeof errorCaption);

    hAccel = LoadAccelerators(hInst, "SampleAcc");
    if (hAccel == 0)
        return 0;

    // A change of size repaints the whole client area, which the rule needs as it runs the full
    // width.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SAMPLEWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = LoadIcon(hInst, className);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // With no background brush in the class, the window procedure has to erase the background
    // itself in WM_ERASEBKGND.
    wc.hbrBackground = 0;
    wc.lpszMenuName = className;
    wc.lpszClassName = className;
    if (!RegisterClass(&wc))
        return 0;
    return 1;
}

// Reads the display's format and makes the pattern in it.
static int16_t MakePattern(void) {
    HDC hdc;
    TEXTMETRIC tm;
    LPSTR bits;
    LONG size;

    hdc = GetDC(hwndMain);
    devicePlanes = GetDeviceCaps(hdc, PLANES);
    deviceBitsPixel = GetDeviceCaps(hdc, BITSPIXEL);
    deviceColors = GetDeviceCaps(hdc, NUMCOLORS);
    clientWidth = GetDeviceCaps(hdc, HORZRES);
    GetTextMetrics(hdc, &tm);
    textHeight = tm.tmHeight;
    ReleaseDC(hwndMain, hdc);

    patternWidthBytes = RowBytes(PATTERN_WIDTH, deviceBitsPixel);
    // The planes lie one after another, so the size is that of one plane times their number, the
    // layout FillPattern writes.
    size = (LONG)patternWidthBytes * PATTERN_HEIGHT * devicePlanes;
    hPattern = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (hPattern == 0)
        return 0;
    bits = GlobalLock(hPattern);
    // A block that was allocated but cannot be locked is not lost: WinMain then destroys the
    // window, and WM_DESTROY frees it.
    if (bits == NULL)
        return 0;
    FillPattern(bits, devicePlanes, deviceBitsPixel);
    GlobalUnlock(hPattern);
    return 1;
}

int16_t PASCAL WinMain(HANDLE hInst, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow) {
    MSG msg;
    HMENU hSysMenu;
    char line[64];

    (void)lpCmdLine;
    hInstance = hInst;
    hwndMain = 0;
    hPattern = 0;
    hPasted = 0;
    pastedCount = 0;
    lastCommand = 0;
    markCount = 0;
    // -1 stands for not tried yet; the copy and paste functions themselves return 0 or 1.
    copyResult = -1;
    pasteResult = -1;
    dialogResult = 0;
    messageResult = 0;
    dialogName[0] = 0;
    // Comes before CreateWindow because the window procedure may already log messages while the
    // window is being made.
    StartLog();

    if (hPrevInstance == 0 && !InitFirstInstance(hInst))
        return 0;

    hwndMain = CreateWindow(className, titleText, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0,
                            0, 0, 0, hInstance, NULL);
    if (hwndMain == 0)
        return 0;
    // Needs the window for its device context, and must run before the first paint, which uses the
    // pattern and the text height found here.
    if (!MakePattern()) {
        ShowError(IDS_NOMEMORY);
        DestroyWindow(hwndMain);
        return 0;
    }
    // The dialog procedure is called by Windows through this instance thunk, which has to live
    // until the last dialog has closed; it is freed after the message loop.
    lpfnSampleDlg = MakeProcInstance(SAMPLEDLG, hInstance);

    hSysMenu = GetSystemMenu(hwndMain, FALSE);
    // Items added to the system menu arrive as WM_SYSCOMMAND, not as WM_COMMAND.
    ChangeMenu(hSysMenu, 0, NULL, IDM_MARKSEP, MF_APPEND | MF_SEPARATOR);
    ChangeMenu(hSysMenu, 0, markItemText, IDM_MARK, MF_APPEND);

    snprintf(line, sizeof line, "start %d %d %d\n", devicePlanes, deviceBitsPixel, deviceColors);
    WriteLog(line);

    ShowWindow(hwndMain, nCmdShow);
    // Sends the first WM_PAINT directly instead of leaving it to the message loop.
    UpdateWindow(hwndMain);

    // Ends when GetMessage returns 0 for the WM_QUIT that WM_DESTROY posts; wParam then holds the
    // exit code.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        // A key that matched an accelerator has already been sent on as a command, and dispatching
        // it too would handle it twice.
        if (!TranslateAccelerator(hwndMain, hAccel, &msg))
            DispatchMessage(&msg);
    }
    FreeProcInstance(lpfnSampleDlg);
    WriteLog("quit\n");
    return (int16_t)msg.wParam;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

// Draws `planes` x `bitsPixel` bits of width x height at (x, y).
static void DrawBits(HDC hdc, int16_t x, int16_t y, HANDLE hBits, int16_t width, int16_t height,
                     BYTE planes, BYTE bitsPixel) {
    LPSTR bits;
    HBITMAP hbm;
    HDC hMemDC;
    HANDLE hOld;

    bits = GlobalLock(hBits);
    if (bits == NULL)
        return;
    // -1 names the program's own data segment, which is held in place during the call; each lock
    // needs its unlock.
    LockSegment((WORD)-1);
    hbm = CreateBitmap(width, height, planes, bitsPixel, bits);
    UnlockSegment((WORD)-1);
    // CreateBitmap has made its own copy of the bits, so the block may be released before drawing.
    GlobalUnlock(hBits);
    if (hbm == 0)
        return;
    hMemDC = CreateCompatibleDC(hdc);
    hOld = SelectObject(hMemDC, hbm);
    BitBlt(hdc, x, y, width, height, hMemDC, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory context before it is deleted, as GDI does not delete a
    // selected object.
    SelectObject(hMemDC, hOld);
    DeleteObject(hbm);
    DeleteDC(hMemDC);
}

static void PaintSample(HDC hdc) {
    char line[80];
    COLORREF oldColor;
    int16_t oldMode, y;

    oldColor = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    oldMode = SetBkMode(hdc, TRANSPARENT);
    y = TEXT_Y;
    snprintf(line, sizeof line, "Last command: %d.", lastCommand);
    TextOut(hdc, TEXT_X, y, line, lstrlen(line));
    y = (int16_t)(y + textHeight);
    if (hPasted != 0)
        snprintf(line, sizeof line, "Pasted %d X %d, %d planes, %d bits.", pastedInfo.bmWidth,
                 pastedInfo.bmHeight, pastedInfo.bmPlanes, pastedInfo.bmBitsPixel);
    else
        snprintf(line, sizeof line, "Nothing pasted.");
    TextOut(hdc, TEXT_X, y, line, lstrlen(line));
    y = (int16_t)(y + textHeight);
    snprintf(line, sizeof line, "Marks: %d. Dialog: %d. Answer: %d.", markCount, dialogResult,
             messageResult);
    TextOut(hdc, TEXT_X, y, line, lstrlen(line));

    MoveTo(hdc, 0, RULE_Y);
    // LineTo leaves out its end point, so the last pixel drawn is clientWidth - 1, the right edge
    // of the client area.
    LineTo(hdc, clientWidth, RULE_Y);

    if (hPattern != 0)
        DrawBits(hdc, PICTURE_X, PICTURE_Y, hPattern, PATTERN_WIDTH, PATTERN_HEIGHT,
                 (BYTE)devicePlanes, (BYTE)deviceBitsPixel);
    if (hPasted != 0)
        DrawBits(hdc, PASTE_X, PICTURE_Y, hPasted, pastedInfo.bmWidth, pastedInfo.bmHeight,
                 pastedInfo.bmPlanes, pastedInfo.bmBitsPixel);

    // The caller's context gets back the text colour and background mode it came with.
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

int16_t CopyPattern(void) {
    LPSTR bits;
    HBITMAP hbm;
    BOOL opened, emptied, closed;
    HANDLE set;

    bits = GlobalLock(hPattern);
    if (bits == NULL) {
        WriteLog("copy failed\n");
        return 0;
    }
    // The clipboard gets a bitmap of its own, because it takes over what it is given; hPattern
    // stays with the program for painting.
    hbm = CreateBitmap(PATTERN_WIDTH, PATTERN_HEIGHT, (BYTE)devicePlanes, (BYTE)deviceBitsPixel,
                       bits);
    GlobalUnlock(hPattern);
    if (hbm == 0) {
        WriteLog("copy failed\n");
        ShowError(IDS_NOBITMAP);
        return 0;
    }
    opened = OpenClipboard(hwndMain);
    emptied = EmptyClipboard();
    set = SetClipboardData(CF_BITMAP, hbm);
    // Only a refused bitmap still belongs to the program. After success the clipboard owns it and
    // it must not be deleted here.
    if (set == 0)
        DeleteObject(hbm);
    closed = CloseClipboard();
    // The results are judged together after closing, so the error box never appears while the
    // clipboard is held open.
    if (!opened || !emptied || set == 0 || !closed) {
        WriteLog("copy failed\n");
        ShowError(IDS_NOPICTURE);
        return 0;
    }
    WriteLog("copy done\n");
    return 1;
}

// The common way out of a failed paste. It closes the clipboard, drops the picture, even one from
// an earlier paste, and returns 0 for PastePicture to pass on. Logging comes before the box, which
// does not return until the user answers it.
static int16_t PasteFailed(WORD code) {
    CloseClipboard();
    if (hPasted != 0)
        GlobalFree(hPasted);
    hPasted = 0;
    pastedCount = 0;
    WriteLog("paste failed\n");
    ShowError(code);
    return 0;
}

int16_t PastePicture(void) {
    HBITMAP hbm;
    LPSTR bits;
    LONG size;
    char line[80];

    if (!OpenClipboard(hwndMain))
        return PasteFailed(IDS_NOPICTURE);
    // The handle remains the clipboard's: it is not deleted here, and its bits must be copied
    // before CloseClipboard.
    hbm = GetClipboardData(CF_BITMAP);
    if (hbm == 0)
        return PasteFailed(IDS_NOPICTURE);
    if (GetObject(hbm, sizeof(BITMAP), (LPSTR)&pastedInfo) == 0)
        return PasteFailed(IDS_NOPICTURE);
    // Four planes of 1 bit pass, while one plane of 24 bits is refused. Past this point none of
    // the factors checked here is zero or negative.
    if (pastedInfo.bmBitsPixel < 1 || pastedInfo.bmBitsPixel > 8 || pastedInfo.bmPlanes < 1 ||
        pastedInfo.bmWidth < 1 || pastedInfo.bmHeight < 1)
        return PasteFailed(IDS_NOPICTURE);

    // The earlier picture is freed only once the new one has passed the checks.
    if (hPasted != 0)
        GlobalFree(hPasted);
    // The cast makes the product a LONG, which large pictures need: 80 bytes * 350 rows * 4 planes
    // is 112000, far beyond 16 bits.
    size = (LONG)pastedInfo.bmWidthBytes * pastedInfo.bmHeight * pastedInfo.bmPlanes;
    hPasted = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (hPasted == 0)
        return PasteFailed(IDS_NOMEMORY);
    bits = GlobalLock(hPasted);
    if (bits == NULL)
        return PasteFailed(IDS_NOMEMORY);
    pastedCount = GetBitmapBits(hbm, size, bits);
    // As a DWORD a negative count becomes a huge one, so it is refused here as well.
    if ((DWORD)pastedCount > GlobalSize(hPasted)) {
        GlobalUnlock(hPasted);
        return PasteFailed(IDS_NOMEMORY);
    }
    snprintf(line, sizeof line, "paste %d %d %d %d %d %ld ", pastedInfo.bmWidth,
             pastedInfo.bmHeight, pastedInfo.bmWidthBytes, pastedInfo.bmPlanes,
             pastedInfo.bmBitsPixel, (long)pastedCount);
    // Has to happen before the unlock, since bits is valid only while the block is locked. The
    // text ends in a space, and the hexadecimal digits follow on the same line.
    LogBits(line, bits, pastedCount);
    GlobalUnlock(hPasted);
    if (!CloseClipboard())
        return PasteFailed(IDS_NOPICTURE);
    return 1;
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

static void UpdateOkButton(HWND hDlg) {
    LONG length;

    // OK is available only while the name field holds at least one character.
    length = SendMessage(GetDlgItem(hDlg, IDC_NAME), WM_GETTEXTLENGTH, 0, 0L);
    EnableWindow(GetDlgItem(hDlg, IDOK), length > 0);
}

// TRUE tells the dialog manager that the message was dealt with, FALSE leaves it to the default
// handling. The chosen name goes back through dialogName and the button through EndDialog.
BOOL FAR PASCAL SAMPLEDLG(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    char selected[128];

    switch (message) {
        case WM_INITDIALOG:
            // DlgDirList changes the string it is given, so it works on a copy and dialogPattern
            // stays whole for later listings.
            lstrcpy(dirSpec, dialogPattern);
            DlgDirList(hDlg, dirSpec, IDC_FILES, IDC_PATH, DDL_DIRECTORY | DDL_DRIVES);
            SetDlgItemText(hDlg, IDC_NAME, dialogPattern);
            UpdateOkButton(hDlg);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDC_NAME:
                    if (HIWORD(lParam) == EN_CHANGE)
                        UpdateOkButton(hDlg);
                    return TRUE;
                case IDC_FILES:
                    if (HIWORD(lParam) == LBN_SELCHANGE) {
                        // DlgDirSelect returns nonzero for a directory or drive. Only a file name
                        // is copied to the name field; selecting a directory leaves the field
                        // alone.
                        if (!DlgDirSelect(hDlg, selected, IDC_FILES))
                            SetDlgItemText(hDlg, IDC_NAME, selected);
                    } else if (HIWORD(lParam) == LBN_DBLCLK) {
                        if (DlgDirSelect(hDlg, selected, IDC_FILES)) {
                            // A directory or a drive: list it.
                            if (lstrlen(selected) + lstrlen(dialogPattern) <
                                (int16_t)sizeof dirSpec) {
                                // The selection already ends in a backslash or colon, so the
                                // pattern can be appended directly to list that place.
                                lstrcpy(dirSpec, selected);
                                lstrcat(dirSpec, dialogPattern);
                                DlgDirList(hDlg, dirSpec, IDC_FILES, IDC_PATH,
                                           DDL_DIRECTORY | DDL_DRIVES);
                                SetDlgItemText(hDlg, IDC_NAME, dialogPattern);
                            }
                        } else {
                            // The name goes through the field and is read back, so a double click
                            // ends the dialog just as OK does.
                            SetDlgItemText(hDlg, IDC_NAME, selected);
                            GetDlgItemText(hDlg, IDC_NAME, dialogName, sizeof dialogName);
                            EndDialog(hDlg, IDOK);
                        }
                    }
                    return TRUE;
                case IDOK:
                    GetDlgItemText(hDlg, IDC_NAME, dialogName, sizeof dialogName);
                    EndDialog(hDlg, IDOK);
                    return TRUE;
                case IDCANCEL:
                    // dialogName keeps its earlier value here, which is why RunSampleDialog looks
                    // at the result before using it.
                    EndDialog(hDlg, IDCANCEL);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

int16_t RunSampleDialog(LPCSTR templateName) {
    char line[160];

    // Modal: returns only after EndDialog, with the value given there. A typed REAL.SMP accepted
    // with OK is logged as "dialog 1 REAL.SMP".
    dialogResult = DialogBox(hInstance, templateName, hwndMain, lpfnSampleDlg);
    snprintf(line, sizeof line, "dialog %d %s\n", dialogResult,
             dialogResult == IDOK ? dialogName : "");
    WriteLog(line);
    return dialogResult;
}

// ---------------------------------------------------------------------------
// Commands and the window procedure
// ---------------------------------------------------------------------------

void DoCommand(WORD commandId) {
    char line[40];

    lastCommand = (int16_t)commandId;
    snprintf(line, sizeof line, "command %u\n", (unsigned)commandId);
    // Logged before the command runs, since the dialog and the message box block: a test can see
    // the command while the box is still open.
    WriteLog(line);
    switch (commandId) {
        case IDM_COPY:
            copyResult = CopyPattern();
            break;
        case IDM_PASTE:
            pasteResult = PastePicture();
            // The background must be erased too, because the text is drawn transparently and would
            // otherwise pile up on the old text.
            InvalidateRect(hwndMain, NULL, TRUE);
            break;
        case IDM_DIALOG:
            RunSampleDialog("SampleDlg");
            InvalidateRect(hwndMain, NULL, TRUE);
            break;
        case IDM_MESSAGE:
            // The second button, No, is the default, so Enter alone gives the line "message 7".
            messageResult = MessageBox(hwndMain, questionText, className,
                                       MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            snprintf(line, sizeof line, "message %d\n", messageResult);
            WriteLog(line);
            InvalidateRect(hwndMain, NULL, TRUE);
            break;
        default:
            return;
    }
}

LONG FAR PASCAL SAMPLEWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    PAINTSTRUCT ps;
    RECT rect;
    HBRUSH hBrush;
    HANDLE hOld;
    char line[40];

    switch (message) {
        case WM_DESTROY:
            if (hPattern != 0)
                GlobalFree(hPattern);
            if (hPasted != 0)
                GlobalFree(hPasted);
            // Cleared after freeing, so that PaintSample finds nothing to draw from freed blocks.
            hPattern = 0;
            hPasted = 0;
            PostQuitMessage(0);
            break;

        case WM_SIZE:
            clientWidth = (int16_t)LOWORD(lParam);
            snprintf(line, sizeof line, "size %u %u\n", (unsigned)LOWORD(lParam),
                     (unsigned)HIWORD(lParam));
            WriteLog(line);
            break;

        case WM_ERASEBKGND:
            GetClientRect(hwndMain, &rect);
            hBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
            hOld = SelectObject((HDC)wParam, hBrush);
            FillRect((HDC)wParam, &rect, hBrush);
            SelectObject((HDC)wParam, hOld);
            DeleteObject(hBrush);
            // Nonzero tells Windows that the background is done.
            return 1;

        case WM_PAINT:
            // BeginPaint also marks the area as valid; without it WM_PAINT would keep coming.
            BeginPaint(hwnd, &ps);
            PaintSample(ps.hdc);
            EndPaint(hwnd, &ps);
            // Written after EndPaint, so whoever reads this line knows the drawing calls have been
            // made.
            WriteLog("paint\n");
            break;

        case WM_CLOSE:
            DestroyWindow(hwnd);
            break;

        case WM_INITMENU:
            // The check mark is brought up to date just before a menu opens: it is set only if the
            // last answer was Yes.
            CheckMenuItem(GetMenu(hwnd), IDM_MESSAGE,
                          messageResult == IDYES ? MF_CHECKED : MF_UNCHECKED);
            WriteLog("initmenu\n");
            break;

        case WM_COMMAND:
            // The low word is 0 for menu items and accelerators; for a control it would hold the
            // control's window.
            if (LOWORD(lParam) == 0)
                DoCommand(wParam);
            break;

        case WM_SYSCOMMAND:
            if (wParam == IDM_MARK) {
                markCount++;
                WriteLog("syscommand 200\n");
                InvalidateRect(hwnd, NULL, TRUE);
                break;
            }
            // Other system commands must go on to Windows, or moving, sizing and closing the
            // window would stop working.
            return DefWindowProc(hwnd, message, wParam, lParam);

        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return 0L;
}
