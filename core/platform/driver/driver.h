// The host driver: the one table through which the window manager (user/)
// and the drawing services (gdi/) reach whatever shows windows to a person.
// The platform holds one driver, set at start-up: the Qt driver for the
// windowed programs, the console driver (nothing shown, no Qt) for the
// command-line tool and for every process that never starts a display.
// Each entry is handed the plain data it shows (plain.h); a driver keeps
// its own record of what it made for a window and never reads the window
// manager's or the drawing services' structures. What a person does comes
// back through the few calls of hostcalls.h. Every entry accepts
// windows without a host widget and then does nothing.
#ifndef ZENDRY_PLATFORM_DRIVER_H
#define ZENDRY_PLATFORM_DRIVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "plain.h"
#include "windows.h"

namespace zplatform {

// A message box the host shows.
struct HostMessageBox;

enum class CursorShape { None, Arrow, IBeam, Wait, Cross };

// A message box shown to a person. The host shows it without a loop of its
// own; the platform's modal loop runs until messageBoxAnswer is nonzero.
struct MessageBoxRequest {
    HWND owner = 0;
    std::string text;     // in the platform's character set
    std::string caption;  // the same
    WORD style = 0;
    std::vector<int16_t> buttons;  // IDOK, IDYES, ... left to right
    int16_t defaultButton = 0;
    int16_t escapeButton = 0;  // what Escape and the close button answer; 0: they do nothing
};

// The figures of the one system font, in pixels.
struct FontFigures {
    int ascent = 12;
    int descent = 3;
    int leading = 0;
    int averageWidth = 7;
    int maxWidth = 14;
    int Height() const { return ascent + descent; }
};

// What the system clipboard holds now: two values that change together
// whenever its content changes.
struct ClipboardContent {
    const void* data = nullptr;
    uint64_t generation = 0;
    bool operator==(const ClipboardContent&) const = default;
};

// Receives an image from the clipboard row by row.
class ImageRowSink {
  public:
    virtual ~ImageRowSink() = default;
    // The encoded image's size is known: false refuses it before it is
    // decoded.
    virtual bool Allowed(int width, int height) = 0;
    // The image is decoded: false when it cannot be taken (memory is short).
    virtual bool Begin(int width, int height) = 0;
    // One row of `width` pixels (0xAARRGGBB) from the top; `opaque` when
    // the alpha is to be ignored.
    virtual void Row(int y, const Pixel* pixels, bool opaque) = 0;
};
enum class ClipboardImageResult { None, Refused, Found };

// What the host is handed to show a new top-level window.
struct TopLevelShown {
    Rect place;           // the client area: its size, and its corner when `placed`
    bool placed = false;  // else the host chooses where
    std::string title;    // in the platform's character set
    // The backing image of the client area, shown until surfaceReplaced
    // hands another; its pixels stay until then, or until destroyTopLevel.
    ImageView client;
    ImageView icon;  // Argb32; null without an icon; read during the call only
    WindowMenus menus;
};

struct HostDriver {
    const char* name;

    // ---- the host itself ----------------------------------------------------
    // True when windows can be shown (a display is open).
    bool (*running)();
    // Handles what the host has pending; with `wait`, waits for something.
    void (*processEvents)(bool wait);
    // The real screen's size.
    Size (*screenSize)();
    void (*showCursorShape)(CursorShape shape);
    void (*beep)();

    // ---- top-level windows --------------------------------------------------
    // Makes the host window of a top-level window: menu bar (and the
    // control-menu button) above a client area of the window's size.
    void (*makeTopLevel)(HWND hwnd, const TopLevelShown& shown);
    void (*destroyTopLevel)(HWND hwnd);
    bool (*isTopLevel)(HWND hwnd);
    void (*showTopLevel)(HWND hwnd, int nCmdShow);
    void (*showTitle)(HWND hwnd, const std::string& title);
    // The backing image of the client area was made anew (its size
    // changed): the host shows this one from now on.
    void (*surfaceReplaced)(HWND hwnd, const ImageView& client);
    // Part of the backing image changed: show it.
    void (*showSurface)(HWND hwnd, const Rect& rect);
    // The window's menus changed (an item, the bar, the system menu): show
    // them as they are now.
    void (*showMenus)(HWND hwnd, const WindowMenus& menus);
    // The window's menu mode changed (a menu opened from the keyboard, its
    // highlighted item, or the mode ended).
    void (*showMenuMode)(HWND hwnd, const MenuMode& mode);
    void (*focusTopLevel)(HWND hwnd);
    // The size of any window's host widget; an invalid size without one.
    Size (*widgetSize)(HWND hwnd);

    // ---- dialogs and controls -----------------------------------------------
    // True when dialog widgets can be made.
    bool (*canMakeWidgets)();
    // A dialog's host window, not yet shown, owned by `owner` (0 for none):
    // `outer` on the screen, frame included; `frame` the dialog frame drawn
    // inside when it has no caption (nullptr); `name` what the window system
    // knows the window by (its title, in window lists), also without one.
    void (*makeDialog)(HWND hDlg, HWND owner, const Rect& outer, int frame, const char* caption,
                       const char* name);
    void (*showDialog)(HWND hDlg);
    // Removes the dialog's host window and its controls' widgets; the
    // windows themselves are gone already.
    void (*destroyDialog)(HWND hDlg);
    // A control's widget at `rect` inside its dialog's host window.
    void (*makeControl)(HWND control, HWND hDlg, const Rect& rect, const ControlShown& shown);
    void (*showControlText)(HWND control, const std::string& text);
    // Every item anew, then where the list stands.
    void (*showListItems)(HWND control, const std::vector<ListItem>& items, ListSelection at);
    // One item inserted at `index`, then where the list stands.
    void (*showListInsert)(HWND control, int index, const ListItem& item, ListSelection at);
    void (*showListSelection)(HWND control, ListSelection at);
    void (*showEnabled)(HWND hwnd, bool enabled);
    void (*focusControl)(HWND control);
    // Deletes the host widgets of destroyed windows once nothing of theirs runs.
    void (*flushDestroyed)();

    // ---- message boxes ------------------------------------------------------
    // Shows the box without waiting; nullptr when it cannot be shown.
    HostMessageBox* (*showMessageBox)(const MessageBoxRequest& request);
    // 0 while the box is open, else the button id.
    int16_t (*messageBoxAnswer)(HostMessageBox* box);
    void (*closeMessageBox)(HostMessageBox* box);

    // ---- text ---------------------------------------------------------------
    // True when text can be measured and drawn (the host has fonts).
    bool (*hasFonts)();
    FontFigures (*fontFigures)();
    // The advance of a text in the platform's character set.
    int (*textWidth)(const char* text, int count);
    // What a text drawn with its cell's top-left at (x, y) may touch: its
    // cell and its ink.
    Rect (*textArea)(int x, int y, const char* text, int count);
    // Draws a text with its cell's top-left at (x, y), clipped to `clip`
    // (inside the surface); the cell is first filled with *background
    // unless that is null.
    void (*drawText)(const Surface& target, const Rect& clip, int x, int y, const char* text,
                     int count, Pixel color, const Pixel* background);

    // ---- the clipboard's data -----------------------------------------------
    // True when the system clipboard can be reached.
    bool (*clipboardReachable)();
    ClipboardContent (*clipboardContent)();
    void (*clipboardClear)();
    // Puts an image on the clipboard for every program to paste.
    void (*clipboardPutImage)(IndexedImage image);
    bool (*clipboardOffersImage)();
    // Decodes the clipboard's image (PNG first) into the sink: Found once
    // the sink took every row, Refused when it refused the size.
    ClipboardImageResult (*clipboardReadImage)(ImageRowSink& sink);
};

// The driver the platform runs on (driver.cpp); the console driver until
// another is set. SetDriver fills every entry the driver leaves empty with
// the console driver's, so no entry is ever a null call; nullptr sets the
// console driver again.
const HostDriver& Driver();
void SetDriver(const HostDriver* driver);
// The console driver: no display; nothing is shown, every query answers
// "none".
const HostDriver& ConsoleDriver();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_DRIVER_H
