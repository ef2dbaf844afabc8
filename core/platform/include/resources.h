// Resource tables: each program declares its string table, menus,
// accelerators, dialog templates, icons and module properties as constant
// tables in the shape of a resource script, and hands them to the platform
// as one ResourceModule. The platform finds them through the instance
// handle: names match without regard to case, numbers come through
// MAKEINTRESOURCE (a resource with name == nullptr is known by its id).
#ifndef ZENDRY_PLATFORM_RESOURCES_H
#define ZENDRY_PLATFORM_RESOURCES_H

#include <cstddef>

#include "windows.h"

// The number of entries of a resource table, for the count beside it:
// {"Main", 0, kMainMenu, Count(kMainMenu)}.
template <class T, size_t N>
constexpr int Count(const T (&)[N]) {
    return static_cast<int>(N);
}

struct StringResource {
    WORD id;
    const char* text;
};

// One menu item. Items are listed in order, as a resource script lists
// them: an item with MF_POPUP opens a popup whose items follow it; MF_END
// marks the last item of its level (a popup's last item, or the last popup
// of the bar). A separator is {MF_SEPARATOR, 0, nullptr}.
struct MenuItemResource {
    WORD flags;
    WORD id;
    const char* text;
};

struct MenuResource {
    const char* name;
    WORD id;
    const MenuItemResource* items;
    int count;
};

// Accelerator entry flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct AcceleratorEntry {
    BYTE flags;
    WORD key;  // a virtual key when FVIRTKEY is set, else a character
    WORD cmd;
};

struct AcceleratorResource {
    const char* name;
    WORD id;
    const AcceleratorEntry* entries;
    int count;
};

// A control of a dialog template, in dialog units.
struct DialogItemResource {
    const char* className;  // "EDIT", "LISTBOX", "BUTTON", "STATIC"
    const char* text;
    int16_t id;
    DWORD style;
    int16_t x, y, cx, cy;
};

struct DialogResource {
    const char* name;
    WORD id;
    DWORD style;
    int16_t x, y, cx, cy;
    const char* caption;  // nullptr: none
    const DialogItemResource* items;
    int count;
};

// A two-colour icon: AND mask and XOR mask, rows of width/8 bytes, top row
// first, most significant bit leftmost. Where AND is 1 the background shows
// (XOR 0) or is inverted (XOR 1); where AND is 0 XOR gives black (0) or
// white (1).
struct IconResource {
    const char* name;
    WORD id;
    int16_t width, height;
    const BYTE* andMask;
    const BYTE* xorMask;
};

struct ExportResource {
    const char* name;
    WORD ordinal;
};

struct ModuleProperties {
    const char* name;                // module name, e.g. "CUT"
    const char* description;         // module description
    const char* outsideWindowsText;  // printed when started with no display; lines end in '\n'
    WORD heapSize;                   // local heap, bytes
    WORD stackSize;                  // stack, bytes
    const ExportResource* exports;
    int exportCount;
    // What --help prints after the version lines (nullptr: nothing); lines end in '\n'.
    const char* usageText = nullptr;
    // The program's own version line as its About box shows it ("     Version
    // 1.23     "), which --version prints after the description (nullptr:
    // none).
    const char* versionText = nullptr;
};

struct ResourceModule {
    ModuleProperties module;
    const StringResource* strings;
    int stringCount;
    const MenuResource* menus;
    int menuCount;
    const AcceleratorResource* accelerators;
    int acceleratorCount;
    const DialogResource* dialogs;
    int dialogCount;
    const IconResource* icons;
    int iconCount;
};

// Each program defines this table; the platform's start-up registers it.
extern const ResourceModule programResources;

// The program's entry point, called by the platform's start-up.
int16_t PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow);

namespace zplatform {
// The start-up's first step: a first argument --help or --version (or -h,
// -V) is answered on standard output, with no display needed: the package's
// name and version, then the program's own version line (its description
// and the About box's version), and for --help the program's usage text;
// the process ends: status 0, or 1 when the text could not be written. Any
// other command line returns, and the start-up goes on.
void AnswerInfoOptions(int argc, char** argv);
}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_RESOURCES_H
