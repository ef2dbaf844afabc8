// Resources of the clipboard utility: string table, menu, accelerators,
// dialog templates, icon and module properties.
#include "resources.h"

#include "about.h"
#include "cmdids.h"
#include "filedlgres.h"
#include "iconart.h"
#include "msgnums.h"

namespace {

// Each text is fetched by its number: LoadFixedTexts and other callers pass the number to
// LoadString along with the size of the receiving buffer, so a longer text here may also need a
// larger size constant. The default extension carries its dot, and TakeCommandLineName counts all
// four characters of ".CUT" when it checks whether a name fits. A %s in a prompt stands for text
// filled in later, so a rewording has to keep it.
const StringResource kStrings[] = {
    {IDS_CLASSNAME, "Cut"},
    {IDS_ABOUTITEM, "About..."},
    {IDS_TITLE, "Zendry Cut File Utility"},
    {IDS_FILEOPEN_DLG, "FileOpen"},
    {IDS_FILESAVEAS_DLG, "FileSaveAs"},
    {IDS_NOT_CUT_FILE, "Not A Valid Cut File"},
    {IDS_ERROR_CAPTION, "Error"},
    {IDS_FILE_NOT_FOUND, "File Not Found"},
    {IDS_NO_MEMORY, "Not Enough Memory"},
    {IDS_DISK_FULL, "Not Enough Disk Space to Save File"},
    {IDS_ERROR_READING, "Error Reading File"},
    {IDS_INTERNAL_ERROR, "Internal Error - Contact Tessaline Technical Support"},
    {IDS_CANNOT_LOCK, "Cannot Lock Data"},
    {IDS_NO_BITMAP_MEMORY, "Not Enough Memory to Create a Bitmap"},
    {IDS_NO_CLIPBOARD_PICTURE, "No Picture in the Clipboard"},
    {IDS_INVALID_FILENAME, "Invalid Filename"},
    {IDS_TOO_WIDE, "Picture Too Wide for a Cut File"},
    {IDS_CUT_DEFAULT_NAME, "CUT.CUT"},
    {IDS_CUT_PATTERN, "*.CUT"},
    {IDS_CUT_EXT, ".CUT"},
    {IDS_WARNING_CAPTION, "Warning"},
    {IDS_REPLACE_PROMPT, "Replace Existing %s ?"},
    {IDS_SAVE_PROMPT, "Save %s ?"},
    {IDS_REOPEN_PROMPT, "Open %s Again ?"},
    {IDS_CUT_ROWS_PROMPT, "Some Rows Do Not Fit - Save Without Their Last Pixels ?"},
};

// MENU "CUT"
const MenuItemResource kMenuItems[] = {
    {MF_POPUP, 0, "File"},
    {0, IDM_NEW, "New"},
    {0, IDM_OPEN, "Open..."},
    {0, IDM_SAVE, "Save"},
    {MF_END, IDM_SAVEAS, "Save As..."},
    {MF_POPUP, 0, "Edit"},
    {0, IDM_COPY, "Copy\tF2"},
    {MF_END, IDM_PASTE, "Paste\tIns"},
    {MF_POPUP | MF_END, 0, "Mode"},
    {0, IDM_MODEA, "Mode A"},
    {0, IDM_MODEB, "Mode B"},
    {0, IDM_MODEC, "Mode C"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_MONOCHROME, "Monochrome"},
    {MF_END, IDM_COLOR, "Color"},
};

// The item list is flat, and its flags give it shape: an MF_POPUP entry opens a popup, the entries
// after it belong to that popup, and MF_END closes it. MF_END on the Mode popup itself marks the
// last popup of the bar, so a popup added after it must take that flag over.
const MenuResource kMenus[] = {
    {"CUT", 0, kMenuItems, Count(kMenuItems)},
};

// ACCELERATORS "MainAcc"
const AcceleratorEntry kMainAcc[] = {
    {FVIRTKEY, VK_F2, IDM_COPY},
    {FVIRTKEY, VK_INSERT, IDM_PASTE},
};

// The name must match the one InitFirstInstance passes to LoadAccelerators; when that load gives
// 0, WinMain returns before any window is made. The key names after the tab in the Copy and Paste
// menu texts are only display, so changing a key means changing both places.
const AcceleratorResource kAccelerators[] = {
    {"MainAcc", 0, kMainAcc, Count(kMainAcc)},
};

// WS_GROUP makes each control that uses this a group of its own. The parentheses keep the styles
// together when a use adds more with |.
#define CONTROL (WS_CHILD | WS_VISIBLE | WS_GROUP)

// The About box's version line, which --version prints too.
const char kVersionLine[] = "     Version 1.23     ";

// DIALOG 500: the About box.
const DialogItemResource kAboutItems[] = {
    {"STATIC", "Zendry Cut File Utility  ", -1, CONTROL | SS_CENTER, 0, 5, 144, 10},
    {"STATIC", kVersionLine, -1, CONTROL | SS_CENTER, 0, 18, 144, 9},
    {"STATIC", "This Application reads and writes", -1, CONTROL | SS_LEFT, 5, 35, 132, 9},
    {"STATIC", "Zendry Cut Files from and to the", -1, CONTROL | SS_LEFT, 5, 45, 136, 9},
    {"STATIC", "Clipboard. ", -1, CONTROL | SS_LEFT, 5, 55, 44, 8},
    {"STATIC", ABOUT_NOTICE, -1, CONTROL | SS_CENTER, 0, 68, 144, 12},
    {"STATIC", ABOUT_MAKER, -1, CONTROL | SS_CENTER, 0, 81, 144, 10},
    {"BUTTON", "Ok", IDOK, CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 56, 93, 32, 14},
};

// DIALOG FILEOPEN, DIALOG FILESAVEAS
const DialogItemResource kFileOpenItems[] = {FILEOPEN_ITEMS("Filename:", 3)};
const DialogItemResource kFileSaveAsItems[] = {NAMEENTRY_ITEMS("Save file as:", "Save")};

// The About box is found by number and so has a null name. Its centred lines start at 0 and are
// 144 wide, the full width of the box, and the button is centred by its position: 56 + 32 / 2 =
// 72, half of 144. A change of width must adjust these too.
const DialogResource kDialogs[] = {
    {nullptr, IDD_ABOUT, WS_POPUP | WS_DLGFRAME, 22, 18, 144, 110, nullptr, kAboutItems,
     Count(kAboutItems)},
    FILEOPEN_DIALOG(kFileOpenItems),
    NAMEENTRY_DIALOG("FILESAVEAS", kFileSaveAsItems),
};

// ICON "CUT": a pair of open scissors.
constexpr IconMasks kIconMasks = MakeIconMasks(kScissorsArt);

// Windows draws an icon by ANDing the screen with the first mask and then XORing the second, so a
// pixel with AND 1 and XOR 0 lets the background show through.
const IconResource kIcons[] = {
    {"CUT", 0, ICON_SIZE, ICON_SIZE, kIconMasks.andMask, kIconMasks.xorMask},
};

// These are the procedures Windows calls back: the window procedure given to RegisterMainClass and
// the three dialog procedures WinMain passes to MakeProcInstance.
const ExportResource kExports[] = {
    {"CUTWNDPROC", 1},
    {"ABOUT", 2},
    {"FILEOPEN", 3},
    {"FILESAVEAS", 4},
};

// What --help prints.
const char kUsage[] =
    "Usage: zendry-cut [FILE.CUT]\n"
    "Shows a CUT picture and moves pictures between CUT files and the clipboard.\n"
    "FILE.CUT, when given, is opened at start-up (\".CUT\" is added to a name\n"
    "without a dot). Names are DOS-style: \\ or / separates directories, C: is the\n"
    "root, and a name matches an existing file without regard to case.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the versions of the package and the program and exit\n"
    "\n"
    "ZENDRY_DISPLAY chooses the emulated display: ega (the default), mono or vga256.\n";

}  // namespace

// This stands outside the unnamed namespace, whose tables it reaches by pointer. The initialiser
// goes by position, each table followed by its count, and Count takes that from the array, so a
// new entry needs no change here.
const ResourceModule programResources = {
    {"CUT", "Zendry Cut File Utility",
     "The Zendry Cut File Utility Version 1.20\nThis Utility requires Microsoft Windows.\n", 3072,
     8192, kExports, Count(kExports), kUsage, kVersionLine},
    kStrings,
    Count(kStrings),
    kMenus,
    Count(kMenus),
    kAccelerators,
    Count(kAccelerators),
    kDialogs,
    Count(kDialogs),
    kIcons,
    Count(kIcons),
};
