// The TIFF converter: its state and its routines. One copy of this state
// per running instance.
#ifndef ZENDRY_TIFF_TIFF_H
#define ZENDRY_TIFF_TIFF_H

#include "windows.h"

#include "appstate.h"
#include "cmdids.h"
#include "cutfile.h"
#include "msgnums.h"

#define MODEPOPUP 1  // position of the Conversion Mode popup

// Buffers of one conversion.
#define RECORD_SIZE CUT_RECORD_MAX  // a row's run-length record; then the packed row
#define ROW_SIZE CUT_ROW_MAX        // a decoded row, one byte per pixel

// ---- shell (tiffstate.cpp, winmain.cpp, commands.cpp, status.cpp) ---------
extern FARPROC lpfnAbout;
extern FARPROC lpfnFileOpen;
extern FARPROC lpfnFileWrite;
extern TEXTMETRIC textMetrics;
extern char filePattern[PATTERN_SIZE];
extern char defaultExt[EXT_SIZE];
extern char targetPattern[PATTERN_SIZE];
extern char targetFileName[FILENAME_SIZE];

// Loads the fixed texts of the first instance from the string table: the
// shell's, then the conversion's (LoadConversionTexts).
void LoadFixedTexts(HANDLE hInst);

int16_t PASCAL WinMain(HANDLE hInst, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow);
BOOL InitFirstInstance(HANDLE hInst);
void InitLaterInstance(HANDLE hPrevInstance);
LONG FAR PASCAL TIFFWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
void DoCommand(WORD commandId);
void PaintStatus(HWND hwnd, LPPAINTSTRUCT lpPaint);

// ---- conversion (convstate.cpp, convert.cpp, pack.cpp) ---------------------
extern HANDLE hWaitCursor;
extern char sourceFileName[FILENAME_SIZE];
extern char targetExt[EXT_SIZE];
extern int16_t convMode;       // IDM_MODEA, IDM_MODEB or IDM_MODEC
extern int16_t modeBModulus;   // 2
extern int16_t bitsPerPixel;   // 1
extern int16_t pixelsPerByte;  // 8
extern int16_t picWidth;       // size of the last converted CUT file; 0 after a failure
extern int16_t picHeight;

// Loads the texts the conversion reads from the string table: the default
// source name, the target extension and the text of the memory message.
void LoadConversionTexts(HANDLE hInst);

// The target name that Convert proposes for a source: the source without
// the part from its last '.', then targetExt when no '.' is left.
void ProposeTargetName(LPSTR target, LPCSTR source);

BOOL ConvertFile(LPCSTR sourceName, LPCSTR targetName);
int16_t MapPixel(int16_t value);
int16_t PackBilevelRow(LPBYTE destination, const BYTE* source, int16_t lastIndex);
// Whether the fast row path serves the current format and mode (making its
// tables, so that the path may then run on several threads at once), and
// that path: one record decoded straight into the bytes DecodeCutLine into
// a row of ROW_SIZE pixels and PackBilevelRow would give, through pixels (a
// row of ROW_SIZE bytes, its caller's own) where that is faster; the packed
// count. It writes at most ROW_SIZE / 8 + 1 bytes at destination.
BOOL FastRowsApply(void);
int16_t DecodeBilevelRow(LPBYTE destination, const BYTE* record, WORD recordLength, LPBYTE pixels);

// ---- TIFF writer ------------------------------------------------------------
typedef struct tagTiffDirEntry {
    WORD tag;
    WORD type;
    DWORD count;
    DWORD value;  // the value itself when it takes 4 bytes or fewer, else its offset
} TiffDirEntry;

#define IFD_ENTRIES 13
extern TiffDirEntry ifdTemplate[IFD_ENTRIES];

BOOL WriteTiffHeader(HFILE hFile, int16_t firstRowBytes);
BOOL WriteIfd(const TiffDirEntry* entries, int16_t entryCount, DWORD nextDirectoryOffset,
              HFILE hFile);
int16_t WriteTiffRow(HFILE hFile, const BYTE* row, int16_t byteCount);
int16_t WriteTiffRows(HFILE hFile, const BYTE* rows, int16_t rowCount, int16_t stride,
                      int16_t byteCount);

// Where ConvertFile's rows go: the routines that write the header before the
// first row and each row, as WriteTiffHeader and WriteTiffRow do, several
// rows at once as WriteTiffRows does (NULL: each through the row routine),
// and the one that completes the file after the last row (NULL: nothing to
// do; 0 fails the conversion as a full disk). tiffWriter is this writer's own
// unless a caller points lpTiffWriter at another (cuttool's compressed files).
typedef struct tagTiffWriterProcs {
    BOOL (*writeHeader)(HFILE hFile, int16_t firstRowBytes);
    int16_t (*writeRow)(HFILE hFile, const BYTE* row, int16_t byteCount);
    int16_t (*writeRows)(HFILE hFile, const BYTE* rows, int16_t rowCount, int16_t stride,
                         int16_t byteCount);
    BOOL (*finish)(HFILE hFile);
} TiffWriterProcs;
extern const TiffWriterProcs tiffWriter;
extern const TiffWriterProcs* lpTiffWriter;

#endif  // ZENDRY_TIFF_TIFF_H
