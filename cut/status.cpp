// The content of the main window: status lines at the top, a warning block
// while Color is selected, a double rule across the window, and below it
// the picture at full size through a bitmap made for this one paint.
#include <stdio.h>

#include "cut.h"

#include "mainwnd.h"
#include "messages.h"

// Text lines and the picture share this left edge; the double rule ignores it and starts at 0.
#define LEFT_MARGIN 5
#define FIRST_LINE 3

static const char noFileText[] = "There is no current file.";
static const char fileFormat[] = "Current file: %s.";
static const char sizeFormat[] = "Current file has %d X %d pixels.";
static const char kindFormat[] = "Current file is %s.";
static const char colorWord[] = "color";
static const char monochromeWord[] = "monochrome";
// The %ld goes with the cast to long where GlobalSize is printed; the two must change together.
static const char memoryFormat[] = "Current file uses %ld bytes of memory.";
static const char* const warningLines[] = {
    "WARNING:",
    "This program does not yet support color pictures in the Clipboard.",
    "Color pictures will be supported in a future release.",
    "Use it with monochrome pictures for the best results.",
};
static const char noBitmapText[] = "Not Enough Memory to Display Current file!";

static void DrawLine(HDC hdc, int16_t y, LPCSTR text) {
    TextOut(hdc, LEFT_MARGIN, y, text, lstrlen(text));
}

// Draws the picture with its top-left corner at (LEFT_MARGIN, y).
static void DrawPicture(HDC hdc, int16_t y) {
    LPSTR bits;
    HBITMAP hbm;
    HDC hdcMemory;
    HANDLE hOldObject;

    // The block is moveable, so its address holds only while it is locked.
    bits = GlobalLock(hPicture);
    if (bits == NULL) {
        ShowError(IDS_CANNOT_LOCK);
        return;
    }
    hbm = MakePictureBitmap(bits);
    // CreateBitmap has copied the bits by now, so the buffer can be unlocked before the drawing,
    // and on the failure path too.
    GlobalUnlock(hPicture);
    if (hbm == 0) {
        DrawLine(hdc, y, noBitmapText);
        return;
    }
    hdcMemory = CreateCompatibleDC(hdc);
    hOldObject = SelectObject(hdcMemory, hbm);
    BitBlt(hdc, LEFT_MARGIN, y, picWidth, picHeight, hdcMemory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(hdcMemory, hOldObject);
    DeleteObject(hbm);
    DeleteDC(hdcMemory);
}

// The variable y carries the layout downwards, each block starting where the last one ended. With
// a line height of 16 and a monochrome picture, four lines take y from 3 to 67, the rules fall at
// 73 and 75, and the picture starts at 83. The line height comes from textMetrics, which
// ReadDeviceFormat must have filled.
void PaintStatus(LPPAINTSTRUCT lpPaint) {
    HDC hdc = lpPaint->hdc;
    StatusText status;
    LPSTR text;
    int16_t lineHeight = (int16_t)textMetrics.tmHeight;
    int16_t halfLine = (int16_t)(lineHeight / 2);
    int16_t y = FIRST_LINE;
    int16_t i;

    if (!BeginStatusText(hdc, &status, STATUS_SIZE))
        return;
    text = status.text;

    if (hPicture == 0) {
        DrawLine(hdc, y, noFileText);
        y = (int16_t)(y + lineHeight);
    } else {
        snprintf(text, STATUS_SIZE, fileFormat, currentFileName);
        DrawLine(hdc, y, text);
        y = (int16_t)(y + lineHeight);
        snprintf(text, STATUS_SIZE, sizeFormat, picWidth, picHeight);
        DrawLine(hdc, y, text);
        y = (int16_t)(y + lineHeight);
        // The word follows the menu's colorSetting, not anything stored with the picture.
        snprintf(text, STATUS_SIZE, kindFormat,
                 colorSetting == IDM_COLOR ? colorWord : monochromeWord);
        DrawLine(hdc, y, text);
        y = (int16_t)(y + lineHeight);
        // This is the size of the allocated block, which may exceed the size requested. A 320 x
        // 200 picture at one bit and one plane requests (335 / 8) * 200 = 8200 bytes.
        snprintf(text, STATUS_SIZE, memoryFormat, (long)GlobalSize(hPicture));
        DrawLine(hdc, y, text);
        y = (int16_t)(y + lineHeight);
    }

    // The warning depends on the setting alone, so it appears even without a picture, after one
    // blank line.
    if (colorSetting == IDM_COLOR) {
        y = (int16_t)(y + lineHeight);
        for (i = 0; i < (int16_t)(sizeof warningLines / sizeof warningLines[0]); i++) {
            DrawLine(hdc, y, warningLines[i]);
            y = (int16_t)(y + lineHeight);
        }
    }

    y = (int16_t)(y + halfLine);
    MoveTo(hdc, 0, (int16_t)(y - 2));
    LineTo(hdc, clientWidth, (int16_t)(y - 2));
    MoveTo(hdc, 0, y);
    LineTo(hdc, clientWidth, y);
    y = (int16_t)(y + halfLine);

    // DrawPicture locks hPicture without testing it, so the test belongs here.
    if (hPicture != 0)
        DrawPicture(hdc, y);

    EndStatusText(hdc, &status);
}
