// The clipboard: CF_BITMAP is the system clipboard's image, through the
// host driver.
//
// A bitmap handed over with SetClipboardData is rendered to an image that
// any program can paste; the clipboard owns the handle and frees it at the
// next EmptyClipboard, or once another program has replaced the content.
// While the content is still the one this process put there,
// GetClipboardData gives back that same bitmap. Another program's image
// becomes a bitmap of the emulated display's format, which the clipboard
// keeps until the next EmptyClipboard or the next change of content. Every
// call but IsClipboardFormatAvailable needs the clipboard open; without a
// display nothing can open it.
#include "clipboard.h"

#include "driver.h"
#include "gdiobjects.h"
#include "surface.h"
#include "faults.h"
#include "windows.h"

namespace zplatform {
namespace {

struct ClipboardState {
    bool open = false;
    HWND owner = 0;
    // The bitmap a program handed over, and the content made of it.
    HBITMAP owned = 0;
    ClipboardContent ownedContent;
    // The bitmap made from another program's image.
    HBITMAP kept = 0;
    ClipboardContent keptContent;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

bool Reachable() {
    return Driver().clipboardReachable();
}

void FreeBitmap(HBITMAP& h) {
    if (h != 0)
        DeleteObject(h);
    h = 0;
}

// True while the system clipboard still shows what this process put there.
bool ContentIsOurs() {
    const ClipboardState& s = State();
    return s.owned != 0 && FindBitmap(s.owned) != nullptr && Reachable() &&
           Driver().clipboardContent() == s.ownedContent;
}

// Frees what belongs to a content that is no longer on the clipboard.
void ForgetStaleContent() {
    ClipboardState& s = State();
    // A program may have deleted a bitmap the clipboard holds after all.
    if (s.owned != 0 && FindBitmap(s.owned) == nullptr)
        s.owned = 0;
    if (s.kept != 0 && FindBitmap(s.kept) == nullptr)
        s.kept = 0;
    if (s.owned != 0 && !ContentIsOurs())
        FreeBitmap(s.owned);
    if (s.kept != 0 && (!Reachable() || !(Driver().clipboardContent() == s.keptContent)))
        FreeBitmap(s.kept);
}

}  // namespace

void ResetClipboard() {
    ClipboardState& s = State();
    FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    s = ClipboardState{};
}

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL OpenClipboard(HWND hWnd) {
    if (FaultHere(FaultPoint::OpenClipboard))
        return FALSE;
    ClipboardState& s = State();
    if (!Reachable() || s.open)
        return FALSE;
    s.open = true;
    s.owner = hWnd;
    return TRUE;
}

BOOL FAR PASCAL CloseClipboard(void) {
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.owner = 0;
    return TRUE;
}

BOOL FAR PASCAL EmptyClipboard(void) {
    ClipboardState& s = State();
    if (!s.open || !Reachable())
        return FALSE;
    FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    s.ownedContent = ClipboardContent{};
    s.keptContent = ClipboardContent{};
    Driver().clipboardClear();
    return TRUE;
}

HANDLE FAR PASCAL SetClipboardData(WORD wFormat, HANDLE hMem) {
    if (FaultHere(FaultPoint::SetClipboardData))
        return 0;
    ClipboardState& s = State();
    if (!s.open || !Reachable() || wFormat != CF_BITMAP)
        return 0;
    IndexedImage image;
    if (!BitmapToIndexed(hMem, &image))
        return 0;
    if (s.kept == hMem)
        s.kept = 0;  // the program hands back the bitmap it was given
    if (s.owned != hMem)
        FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    Driver().clipboardPutImage(std::move(image));
    s.owned = hMem;
    s.ownedContent = Driver().clipboardContent();
    return hMem;
}

HANDLE FAR PASCAL GetClipboardData(WORD wFormat) {
    if (FaultHere(FaultPoint::GetClipboardData))
        return 0;
    ClipboardState& s = State();
    if (!s.open || !Reachable() || wFormat != CF_BITMAP)
        return 0;
    ForgetStaleContent();
    if (s.owned != 0)
        return s.owned;
    if (s.kept != 0)
        return s.kept;
    const ClipboardContent content = Driver().clipboardContent();
    BitmapSink sink;
    const ClipboardImageResult read = Driver().clipboardReadImage(sink);
    if (read == ClipboardImageResult::Refused)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // as memory is refused
    if (read != ClipboardImageResult::Found)
        return 0;
    s.kept = sink.Take();
    s.keptContent = content;
    return s.kept;
}

WORD FAR PASCAL EnumClipboardFormats(WORD wFormat) {
    ClipboardState& s = State();
    if (!s.open || !Reachable() || wFormat != 0)
        return 0;
    return ContentIsOurs() || Driver().clipboardOffersImage() ? CF_BITMAP : 0;
}

BOOL FAR PASCAL IsClipboardFormatAvailable(WORD wFormat) {
    if (!Reachable() || wFormat != CF_BITMAP)
        return FALSE;
    return ContentIsOurs() || Driver().clipboardOffersImage() ? TRUE : FALSE;
}
