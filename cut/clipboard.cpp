// Exchanging the picture with other programs through the clipboard, in its
// bitmap format.
#include "cut.h"

#include "mainwnd.h"
#include "messages.h"

// Whether a bitmap's record describes a picture the buffer can hold: at
// least one pixel each way, at least one plane, 1 to 8 bits per pixel.
static BOOL Describable(const BITMAP* bm) {
    return bm->bmWidth >= 1 && bm->bmHeight >= 1 && bm->bmPlanes >= 1 && bm->bmBitsPixel >= 1 &&
           bm->bmBitsPixel <= 8;
}

// Until the bitmap has been found and described nothing has changed, so a
// failure there keeps the picture, its format and its name. From then on a
// failure leaves no picture.
int16_t PasteFromClipboard(void) {
    BITMAP bm;
    HBITMAP hbm;
    LPSTR picture;
    LONG copied;
    DWORD blockSize;
    BOOL locked = FALSE;
    int16_t errorCode;

    if (!OpenClipboard(hwndMain)) {
        ShowError(IDS_NO_CLIPBOARD_PICTURE);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    hbm = GetClipboardData(CF_BITMAP);
    if (hbm == 0 || GetObject(hbm, sizeof(BITMAP), (LPSTR)&bm) != sizeof(BITMAP) ||
        !Describable(&bm)) {
        // An image too large for any picture is refused as memory is.
        errorCode = hbm == 0 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY
                        ? IDS_NO_MEMORY
                        : IDS_NO_CLIPBOARD_PICTURE;
        CloseClipboard();
        ShowError(errorCode);
        return 0;
    }

    picWidth = bm.bmWidth;
    picHeight = bm.bmHeight;
    picBitsPerPixel = bm.bmBitsPixel;
    picPlanes = bm.bmPlanes;
    pixelsPerByte = (int16_t)(8 / picBitsPerPixel);

    MoveMenuCheck(MODEPOPUP, &colorSetting, picPlanes > 2 ? IDM_COLOR : IDM_MONOCHROME);

    if (!ReplacePictureBuffer(picPlanes)) {
        errorCode = IDS_NO_MEMORY;
        goto failed;
    }
    picture = GlobalLock(hPicture);
    if (picture == NULL) {
        errorCode = IDS_CANNOT_LOCK;
        goto failed;
    }
    locked = TRUE;
    blockSize = GlobalSize(hPicture);
    copied = GetBitmapBits(hbm, PictureBufferSize(picPlanes), picture);
    if ((DWORD)copied > blockSize) {
        errorCode = IDS_INTERNAL_ERROR;
        goto failed;
    }
    GlobalUnlock(hPicture);
    locked = FALSE;
    if (!CloseClipboard()) {
        errorCode = IDS_NO_CLIPBOARD_PICTURE;
        goto failed;
    }
    return 1;

failed:
    CloseClipboard();
    ForgetPicture(locked);
    ReadDeviceFormat();
    ShowError(errorCode);
    return 0;
}

int16_t CopyToClipboard(void) {
    LPSTR bits;
    HBITMAP hbm;
    BOOL opened;
    BOOL emptied;
    BOOL given;
    BOOL closed;

    if (hPicture == 0) {
        ShowError(IDS_NOT_CUT_FILE);
        return 0;
    }
    bits = GlobalLock(hPicture);
    if (bits == NULL) {
        ShowError(IDS_CANNOT_LOCK);
        return 0;
    }
    hbm = MakePictureBitmap(bits);
    GlobalUnlock(hPicture);
    if (hbm == 0) {
        ShowError(IDS_NO_BITMAP_MEMORY);
        return 0;
    }

    // All four are made in turn, each also when one before it failed.
    opened = OpenClipboard(hwndMain);
    emptied = EmptyClipboard();
    given = SetClipboardData(CF_BITMAP, hbm) != 0;
    if (!given)
        DeleteObject(hbm);
    closed = CloseClipboard();
    if (!opened || !emptied || !given || !closed) {
        ShowError(IDS_NO_CLIPBOARD_PICTURE);
        return 0;
    }
    return 1;
}
