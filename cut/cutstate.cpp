// The clipboard utility's program-wide state, one copy per instance, and
// the texts the first instance loads at start-up.
#include "cut.h"

HANDLE hInstance = 0;
HWND hwndMain = 0;
HANDLE hAccel = 0;
HANDLE hWaitCursor = 0;
FARPROC lpfnAbout = NULL;
FARPROC lpfnFileOpen = NULL;
FARPROC lpfnFileSaveAs = NULL;

char className[CLASSNAME_SIZE];
char aboutItemText[ABOUTITEM_SIZE];
char titleText[TITLE_SIZE];
char memoryText[MESSAGE_SIZE];
char filePattern[PATTERN_SIZE];
char defaultExt[EXT_SIZE];
char errorCaption[CAPTION_SIZE];
char warningCaption[CAPTION_SIZE];
char currentFileName[FILENAME_SIZE];
char previousFileName[FILENAME_SIZE];

// Every error box of the clipboard utility is captioned errorCaption.
LPCSTR errorBoxCaption = errorCaption;

// Both file-name dialogs edit the current file name.
FileDialogBinding fileDialogBinding = {currentFileName, filePattern, defaultExt};

int16_t clientWidth = 0;

HANDLE hPicture = 0;
int16_t picWidth = 0;
int16_t picHeight = 0;
int16_t picBitsPerPixel = 1;
int16_t picPlanes = 1;
int16_t pixelsPerByte = 8;
int16_t pixelMask = 1;
int16_t deviceColors = 2;
int16_t colorSetting = IDM_MONOCHROME;
int16_t convMode = IDM_MODEA;
TEXTMETRIC textMetrics;

void LoadFixedTexts(HANDLE hInst) {
    LoadString(hInst, IDS_CLASSNAME, className, CLASSNAME_SIZE);
    LoadString(hInst, IDS_ABOUTITEM, aboutItemText, ABOUTITEM_SIZE);
    LoadString(hInst, IDS_TITLE, titleText, TITLE_SIZE);
    LoadString(hInst, IDS_CUT_DEFAULT_NAME, currentFileName, FILENAME_SIZE);
    LoadString(hInst, IDS_CUT_PATTERN, filePattern, PATTERN_SIZE);
    LoadString(hInst, IDS_CUT_EXT, defaultExt, EXT_SIZE);
    LoadString(hInst, IDS_NO_MEMORY, memoryText, MESSAGE_SIZE);
    LoadString(hInst, IDS_ERROR_CAPTION, errorCaption, CAPTION_SIZE);
    LoadString(hInst, IDS_WARNING_CAPTION, warningCaption, CAPTION_SIZE);
}
