// Resources of the converter: string table, menu, dialog templates, icon
// and module properties.
#include "resources.h"

namespace {

const StringResource kStrings[] = {
    {100, "Tiff"},
    {200, "About..."},
    {300, "Zendry TIFF File Utility"},
    {1000, "FileOpen"},
    {1010, "FileWrite"},
    {3000, "Not A Valid Cut File"},
    {3010, "File Not Found"},
    {3020, "Insufficient Memory"},
    {3030, "Disk Is Full"},
    {3050, "Error Reading File"},
    {3060, "Internal Error - Contact Tessaline Technical Support"},
    {3110, "Source And Target Are The Same File"},
    {5000, "CUT.CUT"},
    {5010, "*.CUT"},
    {5020, ".CUT"},
    {5500, "CUT.TIF"},
    {5510, "*.TIF"},
    {5520, ".TIF"},
};

// MENU "TIFF"
const MenuItemResource kMenuItems[] = {
    {MF_POPUP, 0, "File"}, {MF_END, 1000, "Convert..."}, {MF_POPUP | MF_END, 0, "Conversion Mode"},
    {0, 1050, "Mode A"},   {0, 1060, "Mode B"},          {MF_END, 1070, "Mode C"},
};

const MenuResource kMenus[] = {
    {"TIFF", 0, kMenuItems, static_cast<int>(sizeof kMenuItems / sizeof kMenuItems[0])},
};

#define CONTROL (WS_CHILD | WS_VISIBLE | WS_GROUP)

// DIALOG 500: the About box.
const DialogItemResource kAboutItems[] = {
    {"STATIC", "Zendry TIFF File Utility ", -1, CONTROL | SS_CENTER, 18, 5, 108, 10},
    {"STATIC", "     Version 1.04     ", -1, CONTROL | SS_CENTER, 20, 18, 104, 8},
    {"STATIC", "This Application reads Zendry  ", -1, CONTROL | SS_LEFT, 5, 35, 132, 8},
    {"STATIC", "Cut Files and converts them to the", -1, CONTROL | SS_LEFT, 5, 45, 136, 8},
    {"STATIC", "TIFF format for page layout.", -1, CONTROL | SS_LEFT, 5, 55, 136, 8},
    {"STATIC", "Copyright 1988", -1, CONTROL | SS_CENTER, 40, 70, 64, 10},
    {"STATIC", "Tessaline Software", -1, CONTROL | SS_CENTER, 28, 82, 88, 10},
    {"BUTTON", "Ok", 1, CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 56, 97, 32, 14},
};

// DIALOG FILEOPEN
const DialogItemResource kFileOpenItems[] = {
    {"EDIT", "", 2000, CONTROL | WS_BORDER | WS_TABSTOP | ES_LEFT, 46, 2, 100, 12},
    {"LISTBOX", "", 2020, CONTROL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 4,
     20, 70, 58},
    {"BUTTON", "Open", 1, CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 87, 40, 50, 14},
    {"BUTTON", "Cancel", 2, CONTROL | WS_TABSTOP | BS_PUSHBUTTON, 87, 58, 50, 14},
    {"STATIC", "", 2010, CONTROL | SS_LEFT, 78, 20, 60, 12},
    {"STATIC", "File Name:", -1, CONTROL | SS_RIGHT, 2, 2, 40, 12},
};

// DIALOG FILEWRITE
const DialogItemResource kFileWriteItems[] = {
    {"EDIT", "", 2000, CONTROL | WS_BORDER | WS_TABSTOP | ES_LEFT, 12, 15, 104, 12},
    {"STATIC", "Write file as:", -1, CONTROL | SS_LEFT, 12, 3, 60, 12},
    {"STATIC", "", 2010, CONTROL | SS_RIGHT, 80, 3, 72, 12},
    {"BUTTON", "Convert", 1, CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 14, 35, 14},
    {"BUTTON", "Cancel", 2, CONTROL | WS_TABSTOP | BS_PUSHBUTTON, 120, 32, 35, 14},
};

#define COUNT(a) static_cast<int>(sizeof a / sizeof a[0])

const DialogResource kDialogs[] = {
    {nullptr, 500, WS_POPUP | WS_DLGFRAME, 22, 17, 144, 118, nullptr, kAboutItems,
     COUNT(kAboutItems)},
    {"FILEOPEN", 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 10, 10, 150, 86, nullptr, kFileOpenItems,
     COUNT(kFileOpenItems)},
    {"FILEWRITE", 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 25, 25, 166, 47, nullptr, kFileWriteItems,
     COUNT(kFileWriteItems)},
};

// ICON "TIFF": open scissors with a large T at the lower right.
// '#' black, '.' white, ' ' the background shows through.
#define ICON_SIZE 64
#define ICON_BYTES (ICON_SIZE * ICON_SIZE / 8)

constexpr const char* kIconArt[ICON_SIZE] = {
    "                                                                ",
    "                            ....                                ",
    "                            .##.                                ",
    "                            .##.                                ",
    "                            .##.                                ",
    "                            .##.                                ",
    "                           ..##.                                ",
    "                           .###.                   ....         ",
    "                           .###.                  ..##.         ",
    "                           .###.                ...###.         ",
    "                           .###.               ..####..         ",
    "                          ..###.             ...###...          ",
    "                          .####.           ...####..            ",
    "                          .####.          ..#####..             ",
    "                          .####.        ...#####..              ",
    "                          .####.       ..######..               ",
    "                         ..####.     ...#####...                ",
    "                         .#####.   ...######..                  ",
    "                         .#####.  ..#######..                   ",
    "                         .#####....#######..                    ",
    "                         .#####..########..                     ",
    "                        ..#############...                      ",
    "                        .#############..                        ",
    "                        .############..                         ",
    "                        .###########..                          ",
    "                        .##########..                           ",
    "                       ..#...####...                            ",
    "                      ..##...###..                              ",
    "                    ...###...##..                               ",
    "                   ..#########..                                ",
    "                  ..#########..                                 ",
    "        ...     ...##########.                                  ",
    "     ....#.... ..#######.####.                                  ",
    "   ...#######...#######..####.                                  ",
    "  ..#################....####.     .............................",
    "  .#################..  .####.     .###########################.",
    " ..####.....######...  ..####.     .###########################.",
    " .####..   ..####..    .####..     .###########################.",
    " .###..     ..###.     .####.      .###########################.",
    "..###.       .###..    .####.      .###########################.",
    ".####.       .####.    .####.      .###########################.",
    "..###.       .###..    .####.      .###########################.",
    " .###..     ..###.     .####.      .###.......#######.......###.",
    " .####..   ..####.     .####.      .###.     .#######.     .###.",
    " ..####.....####..     .####.      .###.     .#######.     .###.",
    "  .#############.      .####.      .....     .#######.     .....",
    "  ..###########..     ..####.                .#######.          ",
    "   ...#######...      .####..                .#######.          ",
    "     ....#....      ...####..                .#######.          ",
    "        ...       ...#######...              .#######.          ",
    "                 ..###########..             .#######.          ",
    "                 .#############.             .#######.          ",
    "                ..####.....####..            .#######.          ",
    "                .####..   ..####.            .#######.          ",
    "                .###..     ..###.            .#######.          ",
    "               ..###.       .###..           .#######.          ",
    "               .####.       .####.           .#######.          ",
    "               ..###.       .###..           .#######.          ",
    "                .###..     ..###.            .#######.          ",
    "                .####..   ..####.        .....#######.....      ",
    "                ..####.....####..        .###############.      ",
    "                 .#############.         .###############.      ",
    "                 ..###########..         .###############.      ",
    "                  ...#######...          .................      ",
};

struct IconMasks {
    BYTE andMask[ICON_BYTES];
    BYTE xorMask[ICON_BYTES];
};

constexpr IconMasks MakeIconMasks() {
    IconMasks m{};
    for (int y = 0; y < ICON_SIZE; ++y) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            char c = kIconArt[y][x];
            int i = y * (ICON_SIZE / 8) + x / 8;
            BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (c == ' ')
                m.andMask[i] |= bit;
            if (c == '.')
                m.xorMask[i] |= bit;
        }
    }
    return m;
}

constexpr IconMasks kIconMasks = MakeIconMasks();

const IconResource kIcons[] = {
    {"TIFF", 0, ICON_SIZE, ICON_SIZE, kIconMasks.andMask, kIconMasks.xorMask},
};

const ExportResource kExports[] = {
    {"TIFFWNDPROC", 1},
    {"ABOUT", 2},
    {"FILEOPEN", 3},
    {"FILEWRITE", 4},
};

}  // namespace

const ResourceModule programResources = {
    {"TIFF", "Zendry TIFF File Utility",
     "The Zendry TIFF File Utility can only run when Windows is loaded.\n", 2048, 8192, kExports,
     COUNT(kExports)},
    kStrings,
    COUNT(kStrings),
    kMenus,
    COUNT(kMenus),
    nullptr,
    0,
    kDialogs,
    COUNT(kDialogs),
    kIcons,
    COUNT(kIcons),
};
