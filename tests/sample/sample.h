// The sample program's state and routines: a small windowed program that
// paints a pattern bitmap, copies it to the clipboard, pastes whatever
// bitmap the clipboard holds, runs a file-list dialog and asks a question.
// One copy of this state per running instance.
#ifndef ZENDRY_SAMPLE_SAMPLE_H
#define ZENDRY_SAMPLE_SAMPLE_H

#include "windows.h"

// Command ids.
#define IDM_COPY 1040
#define IDM_PASTE 1030
#define IDM_DIALOG 1100
#define IDM_MESSAGE 1110
#define IDM_MARK 200  // appended to the system menu
#define IDM_MARKSEP 999

// Dialog control ids.
#define IDC_NAME 2000
#define IDC_PATH 2010
#define IDC_FILES 2020

// String table numbers.
#define IDS_CLASS 100
#define IDS_MARK 200
#define IDS_TITLE 300
#define IDS_PATTERN 400
#define IDS_QUESTION 500
#define IDS_ERRCAPTION 510
#define IDS_NOBITMAP 3080
#define IDS_NOPICTURE 3090
#define IDS_NOMEMORY 3020

// Where the paint puts things (client coordinates).
#define TEXT_X 5
#define TEXT_Y 3
#define RULE_Y 80
#define PICTURE_X 16
#define PICTURE_Y 88
#define PASTE_X 80

// The pattern bitmap: every pixel's colour index is PatternIndex(x, y).
#define PATTERN_WIDTH 40
#define PATTERN_HEIGHT 24

// Environment variable naming the file that receives one line per event.
#define SAMPLE_LOG_VARIABLE "ZENDRY_SAMPLE_LOG"

extern HANDLE hInstance;
extern HWND hwndMain;
extern HANDLE hAccel;
extern char className[10];
extern char markItemText[16];
extern char titleText[50];
extern char dialogPattern[128];
extern char questionText[64];
extern char errorCaption[10];
extern char logFileName[128];

// The display's format, read when the window is made.
extern int16_t devicePlanes;
extern int16_t deviceBitsPixel;
extern int16_t deviceColors;
extern int16_t clientWidth;
extern int16_t textHeight;

// The pattern, in the display's format, in one movable global block.
extern HANDLE hPattern;
extern int16_t patternWidthBytes;

// What the last paste took from the clipboard: its record and its bits.
extern HANDLE hPasted;
extern BITMAP pastedInfo;
extern LONG pastedCount;

// What the commands did last.
extern int16_t lastCommand;
extern int16_t markCount;
extern int16_t copyResult;
extern int16_t pasteResult;
extern int16_t dialogResult;
extern int16_t messageResult;
extern char dialogName[128];

int16_t InitFirstInstance(HANDLE hInst);
LONG FAR PASCAL SAMPLEWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
BOOL FAR PASCAL SAMPLEDLG(HWND hDlg, WORD message, WORD wParam, LONG lParam);
void DoCommand(WORD commandId);
int16_t RunSampleDialog(LPCSTR templateName);
int16_t CopyPattern(void);
int16_t PastePicture(void);

// The colour index of the pattern at (x, y) for a display of `levels`
// colour indices (2, 16 or 256).
int16_t PatternIndex(int16_t x, int16_t y, int16_t levels);
// Bytes in one word-aligned row of a plane `width` pixels wide.
int16_t RowBytes(int16_t width, int16_t bitsPixel);
// Packs the pattern into `bits` in the device-dependent layout: word-aligned
// rows, most significant bits leftmost, planes one after another (plane 0
// holds the lowest bit of each index). `bits` holds
// RowBytes(PATTERN_WIDTH, bitsPixel) * PATTERN_HEIGHT * planes bytes.
void FillPattern(LPSTR bits, int16_t planes, int16_t bitsPixel);

#endif  // ZENDRY_SAMPLE_SAMPLE_H
