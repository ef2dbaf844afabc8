// The console driver: no display, no windows shown, no fonts, no
// clipboard. Windows still live in the window table and paint into their
// surfaces; message boxes print their text (user/msgbox.cpp); text keeps
// fixed figures of the same order as the system font's.
#include "../driver.h"

namespace zplatform {
namespace {

// Every entry assigned here is a lambda without captures that ignores its arguments and gives a
// neutral answer, so a caller can call it without first asking which driver is in place.
HostDriver MakeConsoleDriver() {
    HostDriver d{};
    d.name = "console";
    d.running = [] { return false; };
    d.processEvents = [](bool) {};
    d.screenSize = [] { return Size(); };
    d.showCursorShape = [](CursorShape) {};
    d.beep = [] {};

    d.makeTopLevel = [](HWND, const Rect&, bool) {};
    d.destroyTopLevel = [](HWND) {};
    d.isTopLevel = [](HWND) { return false; };
    d.showTopLevel = [](HWND, int) {};
    d.showTitle = [](HWND) {};
    d.showIcon = [](HWND) {};
    d.showSurface = [](HWND, const Rect&) {};
    d.menuChanged = [](HMENU) {};
    d.menuBarChanged = [](HWND) {};
    d.showMenuMode = [](HWND) {};
    d.focusTopLevel = [](HWND) {};
    d.widgetSize = [](HWND) { return Size(); };

    d.canMakeWidgets = [] { return false; };
    // Null is the only answer for dialogs and controls alike, so code that asks for a widget must
    // accept getting none.
    d.makeDialog = [](HWND, HostWidget*, const Rect&, int, const char*) -> HostWidget* {
        return nullptr;
    };
    d.showDialog = [](HostWidget*) {};
    d.destroyDialog = [](HostWidget*) {};
    d.makeControl = [](HWND, HostWidget*, const Rect&) -> HostWidget* { return nullptr; };
    d.showControlText = [](HWND) {};
    d.showListItems = [](HWND) {};
    d.showListInsert = [](HWND, int) {};
    d.showListSelection = [](HWND) {};
    d.showEnabled = [](HWND) {};
    d.focusControl = [](HWND) {};
    d.flushDestroyed = [] {};

    d.showMessageBox = [](const MessageBoxRequest&) -> HostMessageBox* { return nullptr; };
    d.messageBoxAnswer = [](HostMessageBox*) -> int16_t { return 0; };
    d.closeMessageBox = [](HostMessageBox*) {};

    d.hasFonts = [] { return false; };
    d.fontFigures = [] { return FontFigures{}; };
    d.textWidth = [](const char*, int) { return 0; };
    d.textArea = [](int, int, const char*, int) { return Rect(); };
    d.drawText = [](const Surface&, const Rect&, int, int, const char*, int, Pixel, const Pixel*) {
    };

    d.clipboardReachable = [] { return false; };
    d.clipboardContent = [] { return ClipboardContent{}; };
    d.clipboardClear = [] {};
    d.clipboardPutImage = [](IndexedImage) {};
    d.clipboardOffersImage = [] { return false; };
    // Answers None without touching the sink: neither Begin nor Row is called, so the caller gets
    // no rows.
    d.clipboardReadImage = [](ImageRowSink&) { return ClipboardImageResult::None; };
    return d;
}

// Returns a reference to the pointer itself, so SetDriver can assign through it and Driver reads
// the same slot. It starts null.
const HostDriver*& Current() {
    static const HostDriver* current = nullptr;
    return current;
}

}  // namespace

// Built on the first call and kept from then on, so the reference stays good and its address may
// be given to SetDriver.
const HostDriver& ConsoleDriver() {
    static const HostDriver driver = MakeConsoleDriver();
    return driver;
}

// Looks the slot up on each call, so a reference kept from before a SetDriver call still names the
// earlier driver.
const HostDriver& Driver() {
    const HostDriver* d = Current();
    return d != nullptr ? *d : ConsoleDriver();
}

// Keeps the pointer, not a copy: the driver must outlive its use here. Null brings the console
// driver back.
void SetDriver(const HostDriver* driver) {
    Current() = driver;
}

}  // namespace zplatform
