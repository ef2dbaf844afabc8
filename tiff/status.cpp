// The status lines of the converter's window: the last file converted and
// its size, shown while picWidth is not 0.
#include <stdio.h>

#include "tiff.h"

#include "mainwnd.h"

static const char lastFileFormat[] = "Last File: %s.";
static const char lastSizeFormat[] = "Last Cut File was %d X %d.";

void PaintStatus(HWND hwnd, LPPAINTSTRUCT lpPaint) {
    StatusText status;
    HDC hdc = lpPaint->hdc;

    (void)hwnd;
    if (!BeginStatusText(hdc, &status, STATUS_SIZE))
        return;
    if (picWidth != 0) {
        snprintf(status.text, STATUS_SIZE, lastFileFormat, sourceFileName);
        TextOut(hdc, 0, 0, status.text, lstrlen(status.text));
        snprintf(status.text, STATUS_SIZE, lastSizeFormat, picWidth, picHeight);
        TextOut(hdc, 0, textMetrics.tmHeight, status.text, lstrlen(status.text));
    }
    EndStatusText(hdc, &status);
}
