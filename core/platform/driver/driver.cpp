// The driver the platform runs on, and the console driver: no display, no
// windows shown, no fonts, no clipboard. Windows still live in the window
// table and paint into their surfaces; message boxes print their text
// (user/msgbox.cpp); text keeps fixed figures of the same order as the
// system font's. The console driver also stands in for every entry another
// driver leaves empty.
#include <tuple>

#include "driver.h"

namespace zplatform {
namespace {

// Every entry of the table, once. The check below fails the build when an
// entry is added to HostDriver and not here, so none is left unfilled.
constexpr auto kEntries = std::make_tuple(
    &HostDriver::running, &HostDriver::processEvents, &HostDriver::screenSize,
    &HostDriver::showCursorShape, &HostDriver::beep, &HostDriver::makeTopLevel,
    &HostDriver::destroyTopLevel, &HostDriver::isTopLevel, &HostDriver::showTopLevel,
    &HostDriver::showTitle, &HostDriver::surfaceReplaced, &HostDriver::showSurface,
    &HostDriver::showMenus, &HostDriver::showMenuMode, &HostDriver::focusTopLevel,
    &HostDriver::widgetSize, &HostDriver::canMakeWidgets, &HostDriver::makeDialog,
    &HostDriver::showDialog, &HostDriver::destroyDialog, &HostDriver::makeControl,
    &HostDriver::showControlText, &HostDriver::showListItems, &HostDriver::showListInsert,
    &HostDriver::showListSelection, &HostDriver::showEnabled, &HostDriver::focusControl,
    &HostDriver::flushDestroyed, &HostDriver::showMessageBox, &HostDriver::messageBoxAnswer,
    &HostDriver::closeMessageBox, &HostDriver::hasFonts, &HostDriver::fontFigures,
    &HostDriver::textWidth, &HostDriver::textArea, &HostDriver::drawText,
    &HostDriver::clipboardReachable, &HostDriver::clipboardContent, &HostDriver::clipboardClear,
    &HostDriver::clipboardPutImage, &HostDriver::clipboardOffersImage,
    &HostDriver::clipboardReadImage);
static_assert(sizeof(HostDriver) ==
                  sizeof(const char*) + std::tuple_size_v<decltype(kEntries)> * sizeof(void (*)()),
              "every entry of HostDriver is listed in kEntries");

constexpr bool EveryEntrySet(const HostDriver& d) {
    return std::apply([&d](auto... entry) { return ((d.*entry != nullptr) && ...); }, kEntries);
}

constexpr HostDriver kConsoleDriver{
    .name = "console",
    .running = [] { return false; },
    .processEvents = [](bool) {},
    .screenSize = [] { return Size(); },
    .showCursorShape = [](CursorShape) {},
    .beep = [] {},

    .makeTopLevel = [](HWND, const TopLevelShown&) {},
    .destroyTopLevel = [](HWND) {},
    .isTopLevel = [](HWND) { return false; },
    .showTopLevel = [](HWND, int) {},
    .showTitle = [](HWND, const std::string&) {},
    .surfaceReplaced = [](HWND, const ImageView&) {},
    .showSurface = [](HWND, const Rect&) {},
    .showMenus = [](HWND, const WindowMenus&) {},
    .showMenuMode = [](HWND, const MenuMode&) {},
    .focusTopLevel = [](HWND) {},
    .widgetSize = [](HWND) { return Size(); },

    .canMakeWidgets = [] { return false; },
    .makeDialog = [](HWND, HWND, const Rect&, int, const char*, const char*) {},
    .showDialog = [](HWND) {},
    .destroyDialog = [](HWND) {},
    .makeControl = [](HWND, HWND, const Rect&, const ControlShown&) {},
    .showControlText = [](HWND, const std::string&) {},
    .showListItems = [](HWND, const std::vector<ListItem>&, ListSelection) {},
    .showListInsert = [](HWND, int, const ListItem&, ListSelection) {},
    .showListSelection = [](HWND, ListSelection) {},
    .showEnabled = [](HWND, bool) {},
    .focusControl = [](HWND) {},
    .flushDestroyed = [] {},

    .showMessageBox = [](const MessageBoxRequest&) -> HostMessageBox* { return nullptr; },
    .messageBoxAnswer = [](HostMessageBox*) -> int16_t { return 0; },
    .closeMessageBox = [](HostMessageBox*) {},

    .hasFonts = [] { return false; },
    .fontFigures = [] { return FontFigures{}; },
    .textWidth = [](const char*, int) { return 0; },
    .textArea = [](int, int, const char*, int) { return Rect(); },
    .drawText = [](const Surface&, const Rect&, int, int, const char*, int, Pixel, const Pixel*) {},

    .clipboardReachable = [] { return false; },
    .clipboardContent = [] { return ClipboardContent{}; },
    .clipboardClear = [] {},
    .clipboardPutImage = [](IndexedImage) {},
    .clipboardOffersImage = [] { return false; },
    .clipboardReadImage = [](ImageRowSink&) { return ClipboardImageResult::None; },
};
static_assert(EveryEntrySet(kConsoleDriver), "the console driver fills every entry");

// The given driver with every empty entry filled from the console driver.
HostDriver Completed(const HostDriver& given) {
    HostDriver d = given;
    if (d.name == nullptr)
        d.name = kConsoleDriver.name;
    std::apply(
        [&d](auto... entry) {
            ((d.*entry = d.*entry != nullptr ? d.*entry : kConsoleDriver.*entry), ...);
        },
        kEntries);
    return d;
}

HostDriver& Current() {
    static HostDriver current = kConsoleDriver;
    return current;
}

}  // namespace

const HostDriver& ConsoleDriver() {
    return kConsoleDriver;
}

const HostDriver& Driver() {
    return Current();
}

void SetDriver(const HostDriver* driver) {
    Current() = Completed(driver != nullptr ? *driver : kConsoleDriver);
}

}  // namespace zplatform
