// The converter's program-wide state, one copy per instance, and the texts
// the first instance loads at start-up.
#include "tiff.h"

HANDLE hInstance = 0;
HWND hwndMain = 0;
HANDLE hWaitCursor = 0;
FARPROC lpfnAbout = NULL;
FARPROC lpfnFileOpen = NULL;
FARPROC lpfnFileWrite = NULL;
TEXTMETRIC textMetrics;

char className[CLASSNAME_SIZE];
char aboutItemText[ABOUTITEM_SIZE];
char titleText[TITLE_SIZE];
char memoryText[MESSAGE_SIZE];
char filePattern[PATTERN_SIZE];
char defaultExt[EXT_SIZE];
char targetPattern[PATTERN_SIZE];
char targetExt[EXT_SIZE];
char sourceFileName[FILENAME_SIZE];
char targetFileName[FILENAME_SIZE];

// The converter's error boxes carry the platform's default caption.
LPCSTR errorBoxCaption = NULL;

// Set by RunFileDialog before each dialog.
FileDialogBinding fileDialogBinding = {sourceFileName, filePattern, defaultExt};

int16_t convMode = IDM_MODEA;
int16_t modeBModulus = 2;
int16_t bitsPerPixel = 1;
int16_t pixelsPerByte = 8;
int16_t picWidth = 0;
int16_t picHeight = 0;

void LoadFixedTexts(HANDLE hInst) {
    LoadString(hInst, IDS_CLASSNAME, className, CLASSNAME_SIZE);
    LoadString(hInst, IDS_ABOUTITEM, aboutItemText, ABOUTITEM_SIZE);
    LoadString(hInst, IDS_TITLE, titleText, TITLE_SIZE);
    LoadString(hInst, IDS_CUT_DEFAULT_NAME, sourceFileName, FILENAME_SIZE);
    LoadString(hInst, IDS_CUT_PATTERN, filePattern, PATTERN_SIZE);
    LoadString(hInst, IDS_CUT_EXT, defaultExt, EXT_SIZE);
    LoadString(hInst, IDS_TIF_DEFAULT_NAME, targetFileName, FILENAME_SIZE);
    LoadString(hInst, IDS_TIF_PATTERN, targetPattern, PATTERN_SIZE);
    LoadString(hInst, IDS_TIF_EXT, targetExt, EXT_SIZE);
    LoadString(hInst, IDS_NO_MEMORY, memoryText, MESSAGE_SIZE);
}
