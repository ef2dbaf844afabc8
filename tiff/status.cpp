// The status lines of the converter's window: the last file converted and
// its size, shown while picWidth is not 0.
#include <stdio.h>

#include "tiff.h"

#define STATUS_SIZE 256

static const char lastFileFormat[] = "Last File: %s.";
static const char lastSizeFormat[] = "Last Cut File was %d X %d.";

void PaintStatus(HWND hwnd, LPPAINTSTRUCT lpPaint) {
    HANDLE hText;
    LPSTR text;
    COLORREF oldColor;
    int16_t oldMode;
    HDC hdc = lpPaint->hdc;

    (void)hwnd;
    hText = LocalAlloc(LPTR, STATUS_SIZE);
    if (hText == 0)
        return;
    text = LocalLock(hText);
    if (text == NULL) {
        LocalFree(hText);
        return;
    }

    oldColor = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    oldMode = SetBkMode(hdc, TRANSPARENT);
    if (picWidth != 0) {
        snprintf(text, STATUS_SIZE, lastFileFormat, sourceFileName);
        TextOut(hdc, 0, 0, text, lstrlen(text));
        snprintf(text, STATUS_SIZE, lastSizeFormat, picWidth, picHeight);
        TextOut(hdc, 0, textMetrics.tmHeight, text, lstrlen(text));
    }
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);

    LocalUnlock(hText);
    LocalFree(hText);
}
