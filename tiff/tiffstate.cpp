// The shell's program-wide state, one copy per instance: the dialogs'
// procedures, the file-name dialogs' names and patterns, the texts of the
// window and its menus; and the fixed texts the first instance loads at
// start-up. The conversion's state is in convstate.cpp.
#include "tiff.h"

FARPROC lpfnAbout = NULL;
FARPROC lpfnFileOpen = NULL;
FARPROC lpfnFileWrite = NULL;
TEXTMETRIC textMetrics;

char className[CLASSNAME_SIZE];
char aboutItemText[ABOUTITEM_SIZE];
char titleText[TITLE_SIZE];
char filePattern[PATTERN_SIZE];
char defaultExt[EXT_SIZE];
char targetPattern[PATTERN_SIZE];
char targetFileName[FILENAME_SIZE];

// Set by RunFileDialog before each dialog.
FileDialogBinding fileDialogBinding = {sourceFileName, filePattern, defaultExt};

void LoadFixedTexts(HANDLE hInst) {
    LoadString(hInst, IDS_CLASSNAME, className, CLASSNAME_SIZE);
    LoadString(hInst, IDS_ABOUTITEM, aboutItemText, ABOUTITEM_SIZE);
    LoadString(hInst, IDS_TITLE, titleText, TITLE_SIZE);
    LoadString(hInst, IDS_CUT_PATTERN, filePattern, PATTERN_SIZE);
    LoadString(hInst, IDS_CUT_EXT, defaultExt, EXT_SIZE);
    LoadString(hInst, IDS_TIF_DEFAULT_NAME, targetFileName, FILENAME_SIZE);
    LoadString(hInst, IDS_TIF_PATTERN, targetPattern, PATTERN_SIZE);
    LoadConversionTexts(hInst);
}
