// The clipboard utility: its state and its routines. One copy of this state
// per running instance.
#ifndef ZENDRY_CUT_CUT_H
#define ZENDRY_CUT_CUT_H

#include "windows.h"

#include "appstate.h"
#include "cmdids.h"
#include "cutfile.h"
#include "msgnums.h"

// Positions of the popups in the main menu.
#define FILEPOPUP 0
#define EDITPOPUP 1
#define MODEPOPUP 2

// ---- shell ----------------------------------------------------------------
extern HANDLE hAccel;       // the accelerator table "MainAcc"
extern HANDLE hWaitCursor;  // the hourglass shown during file work
extern FARPROC lpfnAbout;
extern FARPROC lpfnFileOpen;
extern FARPROC lpfnFileSaveAs;
extern char filePattern[PATTERN_SIZE];
extern char defaultExt[EXT_SIZE];
extern char errorCaption[CAPTION_SIZE];
extern char previousFileName[FILENAME_SIZE];  // currentFileName before the last file dialog
extern int16_t clientWidth;                   // right end of the status display's rules

int16_t PASCAL WinMain(HANDLE hInst, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow);
BOOL InitFirstInstance(HANDLE hInst);
void InitLaterInstance(HANDLE hPrevInstance);
LONG FAR PASCAL CUTWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
void DoCommand(WORD commandId);
void UpdateMenus(void);
// 1 when the caller may go on and discard the picture, 0 to keep it.
int16_t QuerySave(void);
void QueryReopen(void);

// Loads the fixed texts of the first instance from the string table, in
// their start-up order.
void LoadFixedTexts(HANDLE hInst);

// Takes the file named on the command line into currentFileName: upper-cased,
// with the default extension when it has no '.'. A name that does not fit
// the buffer is opened from its own directory: the working directory moves
// there and the bare name is kept. FALSE, with "Invalid Filename" shown,
// when even that does not fit.
BOOL TakeCommandLineName(LPSTR argument);

// ---- picture buffer and pixel packing -------------------------------------
extern HANDLE hPicture;  // the picture buffer; 0 when there is no picture
extern int16_t picWidth;
extern int16_t picHeight;
extern int16_t picBitsPerPixel;
extern int16_t picPlanes;
extern int16_t pixelsPerByte;
extern int16_t pixelMask;
extern int16_t deviceColors;
extern int16_t colorSetting;  // IDM_COLOR or IDM_MONOCHROME
extern int16_t convMode;      // IDM_MODEA, IDM_MODEB or IDM_MODEC
extern TEXTMETRIC textMetrics;

void ReadDeviceFormat(void);
void SetPixelMask(void);
void MapPixels(LPBYTE row, int16_t lastIndex);
int16_t PackLine(LPBYTE dest, LPBYTE row, int16_t lastIndex);
int16_t UnpackLine(LPBYTE src, LPBYTE row, int16_t lastIndex);

// The offset of the row after one that starts at position and takes
// rowBytes bytes: rows start at even offsets.
LONG NextRowOffset(LONG position, int16_t rowBytes);
// The size of a picture buffer of picWidth x picHeight with `planes` planes,
// 0 when the format describes no buffer (no pixels per byte).
LONG PictureBufferSize(int16_t planes);
// Frees the picture buffer (unlocking it first when `locked`) and forgets
// the picture: hPicture, picWidth and picHeight 0.
void DiscardPicture(BOOL locked);
// Frees the picture buffer, if there is one, and allocates a new zero-filled
// one for picWidth x picHeight pixels in `planes` planes, with the data
// segment locked. FALSE, with hPicture 0, when memory is short.
BOOL ReplacePictureBuffer(int16_t planes);
// No picture any more: the buffer freed as DiscardPicture frees it, the
// title without a file name, and currentFileName back to "CUT.CUT".
void ForgetPicture(BOOL locked);
// The bitmap of the picture as colorSetting asks for it, from the locked
// buffer's bits (0 when it cannot be made). It never reads past the buffer.
HBITMAP MakePictureBitmap(LPSTR bits);

// ---- loading and saving CUT files -----------------------------------------
int16_t ReadCutFile(LPSTR fileName);
// 1 saved; 0 failed (reported); 2 the file exists and the user declined to
// replace it.
int16_t WriteCutFile(LPSTR fileName);

// ---- status and picture display -------------------------------------------
void PaintStatus(LPPAINTSTRUCT lpPaint);

// ---- clipboard exchange -----------------------------------------------------
int16_t PasteFromClipboard(void);
int16_t CopyToClipboard(void);

#endif  // ZENDRY_CUT_CUT_H
