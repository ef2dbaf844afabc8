/*
 * Brings the clipboard utility up once per process and gives the fuzz targets their display
 * choice, drawing and leak check. Setup has to run first, because it installs the handlers that
 * feed the two counters and records the object counts CheckNothingLeft compares with. The picture
 * itself is the program's global state, which Draw reads and Setup discards before each input.
 */
#include "cutsupport.h"

#include <stdlib.h>

#include "cut.h"
#include "fuzz.h"
#include "gdi/gdiobjects.h"
#include "kernel/testhooks.h"
#include "messages.h"
#include "platform.h"
#include "responder.h"

using zfuzz::Check;

namespace cutfuzz {

// Setup does not zero this; a target does so before the step it judges.
int errorsShown = 0;
int questionsAsked = 0;

namespace {

// The bitmaps that exist, the stock bitmap of memory DCs left out.
size_t Bitmaps() {
    size_t n = 0;
    zplatform::Bitmaps().ForEach(
        [&n](uint16_t, const zplatform::Bitmap& bm) { n += bm.stock ? 0 : 1; });
    return n;
}

// The drawing objects that exist once the program is up.
size_t bitmapsAtStart = 0;
size_t dcsAtStart = 0;

void CountError(int16_t, LPCSTR) {
    errorsShown++;
}

}  // namespace

void Setup() {
    // The static initialiser runs once, and its result is kept for later calls.
    static const bool done = [] {
        zfuzz::StartWindowedPlatform();
        hInstance = zplatform::RegisterModule(&programResources);
        if (!InitFirstInstance(hInstance))
            return false;
        hwndMain = CreateWindow(className, titleText, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0,
                                0, 0, 0, 0, hInstance, NULL);
        lpfnErrorReport = CountError;
        zplatform::testing::SetMessageBoxResponder(
            [](const zplatform::testing::MessageBoxCall&) -> int16_t {
                questionsAsked++;
                return IDYES;
            });
        // Taken after the window exists, so that objects made during startup do not count as left
        // over.
        bitmapsAtStart = Bitmaps();
        dcsAtStart = zplatform::DCs().size();
        return hwndMain != 0;
    }();
    Check(done);
    DiscardPicture(FALSE);
}

void ChooseDisplay(int display) {
    static const char* const names[3] = {"mono", "ega", "vga256"};
    setenv("ZENDRY_DISPLAY", names[display % 3], 1);
    ReadDeviceFormat();
}

void Draw() {
    LPSTR bits = GlobalLock(hPicture);
    Check(bits != NULL);
    HBITMAP hbm = MakePictureBitmap(bits);
    GlobalUnlock(hPicture);
    // Getting no bitmap is accepted, and nothing has been created yet that would need deleting.
    if (hbm == 0)
        return;
    HDC screen = GetDC(hwndMain);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP shown = CreateCompatibleBitmap(screen, 64, 48);
    ReleaseDC(hwndMain, screen);
    Check(from != 0 && to != 0 && shown != 0);
    HANDLE oldFrom = SelectObject(from, hbm);
    HANDLE oldTo = SelectObject(to, shown);
    // The target is a fixed 64 by 48, so a larger picture runs past its edges and must be clipped.
    Check(BitBlt(to, 5, 3, picWidth, picHeight, from, 0, 0, SRCCOPY) != 0);
    // The old bitmaps go back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    Check(DeleteDC(from) != 0 && DeleteDC(to) != 0);
    Check(DeleteObject(hbm) != 0 && DeleteObject(shown) != 0);
}

void CheckNothingLeft() {
    zplatform::testing::KernelObjects k = zplatform::testing::CountKernelObjects();
    // The one block allowed is the current picture's.
    Check(k.openFiles == 0 && k.globalBlocks == (hPicture != 0 ? 1u : 0u));
    // The clipboard keeps at most the bitmap it was given and the one it
    // made of another program's image.
    Check(Bitmaps() <= bitmapsAtStart + 2 && zplatform::DCs().size() == dcsAtStart);
}

}  // namespace cutfuzz
