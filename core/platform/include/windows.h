// The platform services the programs call: files, memory and instance data
// (kernel), windows, menus, dialogs, message boxes and the clipboard (user),
// device contexts, bitmaps and drawing (gdi).
//
// This is the only platform header the programs include. It keeps the
// platform's names, types and constant values. Integers that the platform
// keeps in 16 bits are 16 bits here too, so signed comparisons and
// truncations behave as they always have. Handles are small numbers into
// typed tables; a stale or wrong handle makes a call fail (0, NULL, FALSE),
// never crash.
#ifndef ZENDRY_PLATFORM_WINDOWS_H
#define ZENDRY_PLATFORM_WINDOWS_H

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define VOID void

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------
typedef int16_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef char* LPSTR;
typedef char* PSTR;
typedef char* NPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef int16_t* LPINT;
typedef DWORD COLORREF;

typedef WORD HANDLE;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HDC;
typedef HANDLE HBITMAP;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;
typedef HANDLE HINSTANCE;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE LOCALHANDLE;
typedef int16_t HFILE;

typedef LONG(FAR PASCAL* WNDPROC)(HWND, WORD, WORD, LONG);
// Exported dialog procedures; MakeProcInstance hands back a callable
// instance of the same type.
typedef BOOL(FAR PASCAL* FARPROC)(HWND, WORD, WORD, LONG);

#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// A resource named by number rather than by text.
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT, *LPPOINT;

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT, *LPRECT;

// ---------------------------------------------------------------------------
// Kernel: files
// ---------------------------------------------------------------------------
typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[128];
} OFSTRUCT, *LPOFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// -1 on failure. OF_PARSE returns 0 when the name parses; OF_EXIST returns a
// non-negative value (the file is not left open) when the file exists;
// OF_DELETE removes the file. The windowed programs open regular files only:
// there a name that is a pipe, a device or a socket is not opened at all,
// so nothing waits for a partner that never comes (nErrCode 30, read fault,
// for a read; 5, access denied, for a write); OF_EXIST still finds it. The
// command-line tool opens such names as they are.
HFILE FAR PASCAL OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, WORD wStyle);
// The number of bytes moved, or (WORD)-1 on error. A short count on a write
// means the disk is full.
WORD FAR PASCAL _lread(HFILE hFile, LPSTR lpBuffer, WORD wBytes);
WORD FAR PASCAL _lwrite(HFILE hFile, LPCSTR lpBuffer, WORD wBytes);
HFILE FAR PASCAL _lclose(HFILE hFile);
LONG FAR PASCAL _llseek(HFILE hFile, LONG lOffset, int16_t iOrigin);
#define HFILE_ERROR ((HFILE)-1)

// Makes a directory current, given as a DOS-style name (resolved as
// OpenFile resolves names), as the C run-time's chdir does. FALSE when the
// name is not a directory.
BOOL FAR PASCAL SetCurrentDirectory(LPCSTR lpPathName);

// ---------------------------------------------------------------------------
// Kernel: memory
// ---------------------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HANDLE FAR PASCAL GlobalAlloc(WORD wFlags, DWORD dwBytes);
LPSTR FAR PASCAL GlobalLock(HANDLE hMem);
BOOL FAR PASCAL GlobalUnlock(HANDLE hMem);
DWORD FAR PASCAL GlobalSize(HANDLE hMem);
// 0 on success, the handle itself when it could not be freed.
HANDLE FAR PASCAL GlobalFree(HANDLE hMem);

HANDLE FAR PASCAL LocalAlloc(WORD wFlags, WORD wBytes);
PSTR FAR PASCAL LocalLock(HANDLE hMem);
BOOL FAR PASCAL LocalUnlock(HANDLE hMem);
WORD FAR PASCAL LocalSize(HANDLE hMem);
HANDLE FAR PASCAL LocalFree(HANDLE hMem);

HANDLE FAR PASCAL LockSegment(WORD wSegment);
HANDLE FAR PASCAL UnlockSegment(WORD wSegment);

// ---------------------------------------------------------------------------
// Kernel: instances, procedure instances, character set
// ---------------------------------------------------------------------------
int16_t FAR PASCAL GetInstanceData(HANDLE hInstance, NPSTR pData, int16_t nCount);
FARPROC FAR PASCAL MakeProcInstance(FARPROC lpProc, HANDLE hInstance);
void FAR PASCAL FreeProcInstance(FARPROC lpProc);

int16_t FAR PASCAL lstrlen(LPCSTR lpString);
LPSTR FAR PASCAL lstrcpy(LPSTR lpDest, LPCSTR lpSrc);
LPSTR FAR PASCAL lstrcat(LPSTR lpDest, LPCSTR lpSrc);
int16_t FAR PASCAL lstrcmp(LPCSTR a, LPCSTR b);
int16_t FAR PASCAL lstrcmpi(LPCSTR a, LPCSTR b);

// Upper- or lower-case a text in place (the platform's 8-bit Western
// character set); a pointer whose high word is 0 names a single character,
// which is converted and returned in the low byte.
LPSTR FAR PASCAL AnsiUpper(LPSTR lpString);
LPSTR FAR PASCAL AnsiLower(LPSTR lpString);
// One character on (never past the terminating zero) or back (never before
// lpStart).
LPSTR FAR PASCAL AnsiNext(LPCSTR lpCurrent);
LPSTR FAR PASCAL AnsiPrev(LPCSTR lpStart, LPCSTR lpCurrent);

// The argument list that start-up builds from the command line.
extern int16_t __argc;
extern char** __argv;

// ---------------------------------------------------------------------------
// User: messages
// ---------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_USER 0x0400

#define SIZENORMAL 0

// Edit control notifications (high word of lParam of WM_COMMAND).
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

// List box messages and notifications.
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_ERR (-1)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// Edit control messages.
#define EM_LIMITTEXT (WM_USER + 21)

#define BN_CLICKED 0

// ---------------------------------------------------------------------------
// User: window classes, styles, windows
// ---------------------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define CW_USEDEFAULT ((int16_t)0x8000)

// Control styles.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

typedef struct tagWNDCLASS {
    WORD style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HANDLE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

typedef struct tagMSG {
    HWND hwnd;
    WORD message;
    WORD wParam;
    LONG lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

BOOL FAR PASCAL RegisterClass(const WNDCLASS* lpWndClass);
HWND FAR PASCAL CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int16_t x,
                             int16_t y, int16_t nWidth, int16_t nHeight, HWND hWndParent,
                             HMENU hMenu, HANDLE hInstance, LPSTR lpParam);
BOOL FAR PASCAL ShowWindow(HWND hWnd, int16_t nCmdShow);
void FAR PASCAL UpdateWindow(HWND hWnd);
BOOL FAR PASCAL DestroyWindow(HWND hWnd);
BOOL FAR PASCAL IsWindow(HWND hWnd);
void FAR PASCAL SetWindowText(HWND hWnd, LPCSTR lpString);
int16_t FAR PASCAL GetWindowText(HWND hWnd, LPSTR lpString, int16_t nMaxCount);
int16_t FAR PASCAL GetWindowTextLength(HWND hWnd);
void FAR PASCAL GetClientRect(HWND hWnd, LPRECT lpRect);
HWND FAR PASCAL GetParent(HWND hWnd);
HWND FAR PASCAL SetFocus(HWND hWnd);
HWND FAR PASCAL GetFocus(void);

LONG FAR PASCAL DefWindowProc(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam);
void FAR PASCAL PostQuitMessage(int16_t nExitCode);
BOOL FAR PASCAL GetMessage(LPMSG lpMsg, HWND hWnd, WORD wMsgFilterMin, WORD wMsgFilterMax);
BOOL FAR PASCAL TranslateMessage(const MSG* lpMsg);
LONG FAR PASCAL DispatchMessage(const MSG* lpMsg);
LONG FAR PASCAL SendMessage(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam);
BOOL FAR PASCAL PostMessage(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam);

void FAR PASCAL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
void FAR PASCAL ValidateRect(HWND hWnd, const RECT* lpRect);
HDC FAR PASCAL BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
void FAR PASCAL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
HDC FAR PASCAL GetDC(HWND hWnd);
int16_t FAR PASCAL ReleaseDC(HWND hWnd, HDC hDC);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
DWORD FAR PASCAL GetSysColor(int16_t nIndex);

// ---------------------------------------------------------------------------
// User: resources, cursors, icons
// ---------------------------------------------------------------------------
int16_t FAR PASCAL LoadString(HANDLE hInstance, WORD wID, LPSTR lpBuffer, int16_t nBufferMax);
HICON FAR PASCAL LoadIcon(HANDLE hInstance, LPCSTR lpIconName);
HCURSOR FAR PASCAL LoadCursor(HANDLE hInstance, LPCSTR lpCursorName);
HCURSOR FAR PASCAL SetCursor(HCURSOR hCursor);
HANDLE FAR PASCAL LoadAccelerators(HANDLE hInstance, LPCSTR lpTableName);
// Nonzero when the key message became a WM_COMMAND for hWnd.
int16_t FAR PASCAL TranslateAccelerator(HWND hWnd, HANDLE hAccTable, LPMSG lpMsg);
HMENU FAR PASCAL LoadMenu(HANDLE hInstance, LPCSTR lpMenuName);

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_NUMLOCK 0x90

// ---------------------------------------------------------------------------
// User: menus
// ---------------------------------------------------------------------------
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_END 0x0080  // resource tables: the last item of its menu level

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

HMENU FAR PASCAL GetMenu(HWND hWnd);
HMENU FAR PASCAL GetSubMenu(HMENU hMenu, int16_t nPos);
HMENU FAR PASCAL GetSystemMenu(HWND hWnd, BOOL bRevert);
BOOL FAR PASCAL ChangeMenu(HMENU hMenu, WORD wIDChangeItem, LPCSTR lpNewItem, WORD wIDNewItem,
                           WORD wFlags);
// The previous state (MF_CHECKED or MF_UNCHECKED), -1 when there is no
// such item.
BOOL FAR PASCAL CheckMenuItem(HMENU hMenu, WORD wIDCheckItem, WORD wCheck);
BOOL FAR PASCAL EnableMenuItem(HMENU hMenu, WORD wIDEnableItem, WORD wEnable);
WORD FAR PASCAL GetMenuState(HMENU hMenu, WORD wId, WORD wFlags);
void FAR PASCAL DrawMenuBar(HWND hWnd);

// ---------------------------------------------------------------------------
// User: dialogs and controls
// ---------------------------------------------------------------------------
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

// -1 when the dialog cannot be made, else the value given to EndDialog.
int16_t FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                             FARPROC lpDialogFunc);
void FAR PASCAL EndDialog(HWND hDlg, int16_t nResult);
HWND FAR PASCAL GetDlgItem(HWND hDlg, int16_t nIDDlgItem);
int16_t FAR PASCAL GetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPSTR lpString, int16_t nMaxCount);
void FAR PASCAL SetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPCSTR lpString);
LONG FAR PASCAL SendDlgItemMessage(HWND hDlg, int16_t nIDDlgItem, WORD wMsg, WORD wParam,
                                   LONG lParam);
BOOL FAR PASCAL IsWindowEnabled(HWND hWnd);
BOOL FAR PASCAL EnableWindow(HWND hWnd, BOOL bEnable);
int16_t FAR PASCAL DlgDirList(HWND hDlg, LPSTR lpPathSpec, int16_t nIDListBox,
                              int16_t nIDStaticPath, WORD wFiletype);
BOOL FAR PASCAL DlgDirSelect(HWND hDlg, LPSTR lpString, int16_t nIDListBox);

// ---------------------------------------------------------------------------
// User: message boxes
// ---------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

// The button chosen (IDOK, IDYES, ...); 0 when no box could be shown.
int16_t FAR PASCAL MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, WORD wType);
void FAR PASCAL MessageBeep(WORD wType);

// ---------------------------------------------------------------------------
// User: clipboard
// ---------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7

BOOL FAR PASCAL OpenClipboard(HWND hWnd);
BOOL FAR PASCAL CloseClipboard(void);
BOOL FAR PASCAL EmptyClipboard(void);
WORD FAR PASCAL EnumClipboardFormats(WORD wFormat);
BOOL FAR PASCAL IsClipboardFormatAvailable(WORD wFormat);
HANDLE FAR PASCAL GetClipboardData(WORD wFormat);
HANDLE FAR PASCAL SetClipboardData(WORD wFormat, HANDLE hMem);

// ---------------------------------------------------------------------------
// GDI
// ---------------------------------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define DT_RASDISPLAY 1

#define TRANSPARENT 1
#define OPAQUE 2

#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define NOTSRCCOPY 0x00330008L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;

// The bitmap record GetObject fills: 14 bytes, as on the platform. The bits
// of a device-dependent bitmap have no address a program can use, so bmBits
// is always 0.
#pragma pack(push, 2)
typedef struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    DWORD bmBits;
} BITMAP, *LPBITMAP;
#pragma pack(pop)
static_assert(sizeof(BITMAP) == 14, "BITMAP is 14 bytes");

int16_t FAR PASCAL GetDeviceCaps(HDC hDC, int16_t nIndex);
BOOL FAR PASCAL GetTextMetrics(HDC hDC, LPTEXTMETRIC lpMetrics);

// Rows word-aligned; several planes stored one after another, each a full
// plane of nHeight rows. 0 for a format outside 1 to 8 bits per pixel and 1
// to 8 planes, or a size no picture can have.
HBITMAP FAR PASCAL CreateBitmap(int16_t nWidth, int16_t nHeight, BYTE nPlanes, BYTE nBitCount,
                                LPCSTR lpBits);
HBITMAP FAR PASCAL CreateCompatibleBitmap(HDC hDC, int16_t nWidth, int16_t nHeight);
int16_t FAR PASCAL GetObject(HANDLE hObject, int16_t nCount, LPSTR lpObject);
LONG FAR PASCAL GetBitmapBits(HBITMAP hBitmap, LONG dwCount, LPSTR lpBits);
LONG FAR PASCAL SetBitmapBits(HBITMAP hBitmap, DWORD dwCount, LPCSTR lpBits);
HDC FAR PASCAL CreateCompatibleDC(HDC hDC);
HANDLE FAR PASCAL SelectObject(HDC hDC, HANDLE hObject);
HANDLE FAR PASCAL GetStockObject(int16_t nIndex);
BOOL FAR PASCAL BitBlt(HDC hDestDC, int16_t x, int16_t y, int16_t nWidth, int16_t nHeight,
                       HDC hSrcDC, int16_t xSrc, int16_t ySrc, DWORD dwRop);
BOOL FAR PASCAL DeleteObject(HANDLE hObject);
BOOL FAR PASCAL DeleteDC(HDC hDC);

HBRUSH FAR PASCAL CreateSolidBrush(COLORREF crColor);
HPEN FAR PASCAL CreatePen(int16_t nPenStyle, int16_t nWidth, COLORREF crColor);
int16_t FAR PASCAL FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush);
COLORREF FAR PASCAL SetTextColor(HDC hDC, COLORREF crColor);
COLORREF FAR PASCAL SetBkColor(HDC hDC, COLORREF crColor);
int16_t FAR PASCAL SetBkMode(HDC hDC, int16_t nBkMode);
// y is the top edge of the text.
BOOL FAR PASCAL TextOut(HDC hDC, int16_t x, int16_t y, LPCSTR lpString, int16_t nCount);
// The previous position: x in the low word, y in the high word.
DWORD FAR PASCAL MoveTo(HDC hDC, int16_t x, int16_t y);
BOOL FAR PASCAL LineTo(HDC hDC, int16_t x, int16_t y);

#define PS_SOLID 0

// ---------------------------------------------------------------------------
// Files written whole or not at all: this platform's own services
// ---------------------------------------------------------------------------

// Opens lpFileName for writing so that the name keeps what it holds until the
// file is committed. The name is a DOS-style name resolved as OpenFile
// resolves it, and lpReOpenBuff is filled as OpenFile fills it. A regular
// file, or a name that does not exist yet, is written to a new hidden
// temporary file in the same directory (for a symbolic link: beside the file
// the link finally names; the link stays a link). A name that exists and is
// not a regular file (a device, a pipe) is opened directly for writing, never
// truncated (append stays append; /dev/stdout, /dev/fd/N, /proc/self/fd/N use
// the inherited descriptor); the windowed programs refuse such a name
// (nErrCode 5), as OpenFile does. A directory, or a name that cannot be
// written: HFILE_ERROR with the DOS error in nErrCode.
HFILE FAR PASCAL OpenFileBeside(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff);
// Closes a handle from OpenFileBeside and renames the temporary file over the
// name; the replaced file's permission bits are kept (a new file gets 0666
// less the umask). 0, or HFILE_ERROR when closing or renaming failed: the
// temporary file is then removed and the name keeps what it held, and
// GetLastError tells which of the two failed. On any other handle the same
// as _lclose.
HFILE FAR PASCAL _lcommit(HFILE hFile);
// (_lclose on a handle from OpenFileBeside removes the temporary file:
// nothing reaches the name.)
// TRUE when both names (DOS-style, resolved as OpenFile does) exist and are
// the same file, by whatever name: another spelling, a hard link, a symbolic
// link (the files are compared, not the names).
BOOL FAR PASCAL IsSameFile(LPCSTR lpName1, LPCSTR lpName2);

// ---------------------------------------------------------------------------
// Bands of one job on several threads: this platform's own service
// ---------------------------------------------------------------------------

// A large job cut into bands, which the calling thread queues in order:
// worker threads run the job's routine on each band (whatever the caller's
// data for it), and the calling thread takes the bands back in the order it
// queued them, each once its routine has returned; while it waits for one,
// it may run the routine on a later band itself. Only the calling thread
// queues and takes; the routine must not call the platform's services of
// windows, drawing or files, nor anything else that is not safe to run on
// several threads at once.
typedef void(FAR PASCAL* BANDPROC)(LPVOID lpBand);

// Starts a job whose bands go through lpfnWork on up to nThreads worker
// threads. With nThreads 1 or less, or where no thread can start, the
// routine runs on the calling thread when a band is queued: the job works
// the same, one band at a time. 0 when lpfnWork is NULL or no handle is
// left. The workers take no signals.
HANDLE FAR PASCAL BeginBands(int16_t nThreads, BANDPROC lpfnWork);
// The worker threads the job runs: 0 when its bands are worked on the
// calling thread; -1 for a handle that is not a job's.
int16_t FAR PASCAL GetBandWorkers(HANDLE hBands);
// Queues a band. FALSE for a handle that is not a job's.
BOOL FAR PASCAL QueueBand(HANDLE hBands, LPVOID lpBand);
// The oldest band queued and not yet taken, once its routine has returned
// (waiting for that); NULL when there is none, or for a handle that is not
// a job's.
LPVOID FAR PASCAL TakeBand(HANDLE hBands);
// Ends the job: bands not yet begun are dropped, those being worked on
// are finished, the threads stopped and the handle freed. FALSE for a
// handle that is not a job's.
BOOL FAR PASCAL EndBands(HANDLE hBands);
// The threads a job may use: the CPUs the process may run on, unless
// SetBandThreads set a number (at least 1).
int16_t FAR PASCAL GetBandThreads(void);
// Sets the number GetBandThreads gives; 0 or less: the CPUs again.
void FAR PASCAL SetBandThreads(int16_t nThreads);
// Reads up to wBytes of a file opened for reading from lOffset bytes into
// it, as _lread would after seeking there, but leaves the file's position
// as it is: several threads may read one file at once (a band routine may
// call it), as long as no thread closes the file meanwhile. The number of
// bytes read, fewer at the file's end, or (WORD)-1 on error.
WORD FAR PASCAL ReadFileAt(HFILE hFile, LONG lOffset, LPSTR lpBuffer, WORD wBytes);

// ---------------------------------------------------------------------------
// Why a call failed, as the platform's 32-bit successor tells it
// ---------------------------------------------------------------------------
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_DISK_FULL 112

// The reason the last call of the calling thread that failed gave; a call
// that succeeds leaves it as it was. Set by:
// - OpenFile and OpenFileBeside: the DOS error they put in nErrCode (the
//   same numbers; ERROR_READ_FAULT for a name that the windowed programs
//   may not read because it is not a regular file);
// - _lcommit: ERROR_DISK_FULL when the disk, a quota or the file-size limit
//   ran out while the last bytes went to the file, ERROR_WRITE_FAULT when
//   they could not be written for another reason, ERROR_ACCESS_DENIED when
//   the written file could not take the name (a rename refused, an owner or
//   ACL that cannot be kept);
// - GetClipboardData: ERROR_NOT_ENOUGH_MEMORY when the clipboard's image is
//   larger than any picture can be.
DWORD FAR PASCAL GetLastError(void);
void FAR PASCAL SetLastError(DWORD dwErrCode);

#endif  // ZENDRY_PLATFORM_WINDOWS_H
