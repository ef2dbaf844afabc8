// Start-up of the converter: the first instance loads the fixed texts and
// registers the window class; a later one copies them from the previous
// instance. Then the main window is made and the message loop runs.
#include "tiff.h"

#include "filedlg.h"
#include "mainwnd.h"

// Start-up prepares the texts and the wait cursor, creates the window, sets the conversion
// defaults, and only then shows the window and dispatches messages until quit. The first instance
// must succeed in loading the cursor and registering the class, or WinMain returns 0 before any
// window exists. Later instances reuse that class through the copied className.
BOOL InitFirstInstance(HANDLE hInst) {
    LoadFixedTexts(hInst);
    hWaitCursor = LoadCursor(0, IDC_WAIT);
    if (hWaitCursor == 0)
        return 0;

    if (!RegisterMainClass(hInst, TIFFWNDPROC))
        return 0;
    return 1;
}

void InitLaterInstance(HANDLE hPrevInstance) {
    GetInstanceData(hPrevInstance, className, CLASSNAME_SIZE);
    GetInstanceData(hPrevInstance, aboutItemText, ABOUTITEM_SIZE);
    GetInstanceData(hPrevInstance, filePattern, PATTERN_SIZE);
    GetInstanceData(hPrevInstance, defaultExt, EXT_SIZE);
    GetInstanceData(hPrevInstance, targetPattern, PATTERN_SIZE);
    GetInstanceData(hPrevInstance, targetExt, EXT_SIZE);
    GetInstanceData(hPrevInstance, (NPSTR)&hWaitCursor, sizeof hWaitCursor);

    // The file names start from their defaults, not from whatever the previous instance last used.
    // LoadString needs hInstance, which WinMain sets beforehand.
    LoadString(hInstance, IDS_TITLE, titleText, TITLE_SIZE);
    LoadString(hInstance, IDS_CUT_DEFAULT_NAME, sourceFileName, FILENAME_SIZE);
    LoadString(hInstance, IDS_TIF_DEFAULT_NAME, targetFileName, FILENAME_SIZE);
}

int16_t PASCAL WinMain(HANDLE hInst, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow) {
    MSG msg;
    HDC hdc;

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

    modeBModulus = 2;
    bitsPerPixel = 1;
    pixelsPerByte = 8;

    // The device context is borrowed just for the measurement; PaintStatus places its second line
    // at tmHeight.
    hdc = GetDC(hwndMain);
    GetTextMetrics(hdc, &textMetrics);
    ReleaseDC(hwndMain, hdc);

    lpfnAbout = MakeProcInstance(ABOUT, hInstance);
    lpfnFileOpen = MakeProcInstance(FILEOPEN, hInstance);
    lpfnFileWrite = MakeProcInstance(FILEWRITE, hInstance);

    AppendAboutItem();

    convMode = IDM_MODEA;
    // The check mark must agree with convMode.
    CheckMenuItem(GetSubMenu(GetMenu(hwndMain), MODEPOPUP), IDM_MODEA, MF_CHECKED);

    ShowWindow(hwndMain, nCmdShow);
    UpdateWindow(hwndMain);

    // GetMessage returns 0 on WM_QUIT, whose wParam becomes the exit code.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int16_t)msg.wParam;
}
