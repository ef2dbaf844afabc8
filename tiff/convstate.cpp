// The conversion's state, one copy per instance: what ConvertFile, the
// packer and the TIFF writer read, and what the shared routines they call
// read (the error box). The windowed program and cuttool both link it; the
// shell's own state is in tiffstate.cpp.
#include "tiff.h"

HANDLE hInstance = 0;
// The main window: the conversion repaints its status and owns its error
// boxes through it; 0 where no window is made (cuttool).
HWND hwndMain = 0;
HANDLE hWaitCursor = 0;  // shown while a file is converted; 0: none
char memoryText[MESSAGE_SIZE];
char sourceFileName[FILENAME_SIZE];  // also the TIFF file's document name
char targetExt[EXT_SIZE];

// The converter's error boxes carry the platform's default caption.
LPCSTR errorBoxCaption = NULL;

int16_t convMode = IDM_MODEA;
int16_t modeBModulus = 2;
int16_t bitsPerPixel = 1;
int16_t pixelsPerByte = 8;
int16_t picWidth = 0;
int16_t picHeight = 0;
const TiffWriterProcs* lpTiffWriter = &tiffWriter;  // where ConvertFile's rows go

void LoadConversionTexts(HANDLE hInst) {
    LoadString(hInst, IDS_CUT_DEFAULT_NAME, sourceFileName, FILENAME_SIZE);
    LoadString(hInst, IDS_TIF_EXT, targetExt, EXT_SIZE);
    LoadString(hInst, IDS_NO_MEMORY, memoryText, MESSAGE_SIZE);
}
