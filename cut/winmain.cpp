// Start-up of the clipboard utility: the first instance loads the fixed
// texts, the hourglass and the accelerators and registers the window
// class; a later one copies them from the previous instance. Then the main
// window is made, a file named on the command line is loaded, and the
// message loop runs.
#include "cut.h"

#include "filedlg.h"
#include "mainwnd.h"
#include "messages.h"

static const char acceleratorName[] = "MainAcc";

BOOL InitFirstInstance(HANDLE hInst) {
    LoadFixedTexts(hInst);
    hWaitCursor = LoadCursor(0, IDC_WAIT);
    hAccel = LoadAccelerators(hInst, acceleratorName);
    if (hWaitCursor == 0 || hAccel == 0)
        return 0;

    if (!RegisterMainClass(hInst, CUTWNDPROC))
        return 0;
    return 1;
}

void InitLaterInstance(HANDLE hPrevInstance) {
    GetInstanceData(hPrevInstance, className, CLASSNAME_SIZE);
    GetInstanceData(hPrevInstance, aboutItemText, ABOUTITEM_SIZE);
    GetInstanceData(hPrevInstance, filePattern, PATTERN_SIZE);
    GetInstanceData(hPrevInstance, defaultExt, EXT_SIZE);
    GetInstanceData(hPrevInstance, (NPSTR)&hWaitCursor, sizeof hWaitCursor);
    GetInstanceData(hPrevInstance, (NPSTR)&hAccel, sizeof hAccel);
    GetInstanceData(hPrevInstance, memoryText, MESSAGE_SIZE);
    GetInstanceData(hPrevInstance, errorCaption, CAPTION_SIZE);
    GetInstanceData(hPrevInstance, warningCaption, CAPTION_SIZE);

    LoadString(hInstance, IDS_TITLE, titleText, TITLE_SIZE);
    LoadString(hInstance, IDS_CUT_DEFAULT_NAME, currentFileName, FILENAME_SIZE);
}

// The length of a name, counted no further than one past what a file-name
// buffer holds.
static int16_t BoundedLength(LPCSTR name) {
    int16_t length = 0;

    while (length < FILENAME_SIZE && name[length] != '\0')
        length++;
    return length;
}

// Whether name holds a '.' anywhere, its directory part included.
static BOOL HasDot(LPCSTR name) {
    for (; *name != '\0'; name++)
        if (*name == '.')
            return TRUE;
    return FALSE;
}

// A file manager passes long absolute names: when the name with its default
// extension does not fit currentFileName, the file is opened from its own
// directory under its bare name.
BOOL TakeCommandLineName(LPSTR argument) {
    LPSTR bareName = NULL;
    LPSTR p;
    BOOL addExtension;
    int16_t extra;
    char separator;
    BOOL moved;

    AnsiUpper(argument);
    addExtension = !HasDot(argument);
    extra = addExtension ? lstrlen(defaultExt) : 0;
    if (BoundedLength(argument) + extra <= FILENAME_SIZE - 1) {
        AddDefaultExtension(currentFileName, argument, defaultExt);
        return TRUE;
    }

    for (p = argument; *p != '\0'; p++)
        if (*p == '\\' || *p == '/' || *p == ':')
            bareName = p + 1;
    if (bareName == NULL || BoundedLength(bareName) + extra > FILENAME_SIZE - 1) {
        ShowError(IDS_INVALID_FILENAME);
        return FALSE;
    }
    // The directory part, without its last separator ("\" for the root; a
    // drive alone names the current directory, which stays).
    separator = bareName[-1];
    if (separator != ':') {
        bareName[-1] = '\0';
        moved = SetCurrentDirectory(bareName - 1 == argument ? "\\" : argument);
        bareName[-1] = separator;
        if (!moved) {
            ShowError(IDS_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    AddDefaultExtension(currentFileName, bareName, addExtension ? defaultExt : "");
    return TRUE;
}

int16_t PASCAL WinMain(HANDLE hInst, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow) {
    MSG msg;

    (void)lpCmdLine;
    hInstance = hInst;
    if (hPrevInstance == 0) {
        if (!InitFirstInstance(hInst))
            return 0;
    } else {
        InitLaterInstance(hPrevInstance);
    }

    hwndMain = CreateWindow(className, titleText, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0,
                            0, 0, 0, hInstance, NULL);
    ReadDeviceFormat();

    lpfnAbout = MakeProcInstance(ABOUT, hInstance);
    lpfnFileSaveAs = MakeProcInstance(FILESAVEAS, hInstance);
    lpfnFileOpen = MakeProcInstance(FILEOPEN, hInstance);

    AppendAboutItem();

    hPicture = 0;
    convMode = IDM_MODEA;
    colorSetting = IDM_MONOCHROME;
    UpdateMenus();

    if (__argc > 1 && TakeCommandLineName(__argv[1])) {
        SetTitle(currentFileName);
        InvalidateMain();
        ReadCutFile(currentFileName);
    }

    ShowWindow(hwndMain, nCmdShow);
    UpdateWindow(hwndMain);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        if (TranslateAccelerator(hwndMain, hAccel, &msg) == 0)
            DispatchMessage(&msg);
    }
    return (int16_t)msg.wParam;
}
