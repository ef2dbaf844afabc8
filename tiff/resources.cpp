// Resources of the converter: string table, menu, dialog templates, icon
// and module properties.
#include "resources.h"

#include "about.h"
#include "cmdids.h"
#include "filedlgres.h"
#include "iconart.h"
#include "msgnums.h"

namespace {

// Constant tables describe the program's texts, menu, dialogs, icon and exported procedures, and
// programResources at the end ties them into one record that other code, such as iconpng, reads.
// Each table is reached through a pointer and a length taken by Count from the array itself, so
// adding a row changes no number elsewhere. Texts are fetched by their IDS_ number, as
// LoadFixedTexts does with LoadString.
const StringResource kStrings[] = {
    {IDS_CLASSNAME, "Tiff"},
    {IDS_ABOUTITEM, "About..."},
    {IDS_TITLE, "Zendry TIFF File Utility"},
    {IDS_FILEOPEN_DLG, "FileOpen"},
    {IDS_FILEWRITE_DLG, "FileWrite"},
    {IDS_NOT_CUT_FILE, "Not A Valid Cut File"},
    {IDS_FILE_NOT_FOUND, "File Not Found"},
    {IDS_NO_MEMORY, "Insufficient Memory"},
    {IDS_DISK_FULL, "Disk Is Full"},
    {IDS_ERROR_READING, "Error Reading File"},
    {IDS_INTERNAL_ERROR, "Internal Error - Contact Tessaline Technical Support"},
    {IDS_SAME_FILE, "Source And Target Are The Same File"},
    {IDS_CUT_DEFAULT_NAME, "CUT.CUT"},
    {IDS_CUT_PATTERN, "*.CUT"},
    {IDS_CUT_EXT, ".CUT"},
    {IDS_TIF_DEFAULT_NAME, "CUT.TIF"},
    {IDS_TIF_PATTERN, "*.TIF"},
    {IDS_TIF_EXT, ".TIF"},
};

// MENU "TIFF"
const MenuItemResource kMenuItems[] = {
    {MF_POPUP, 0, "File"},
    {MF_END, IDM_CONVERT, "Convert..."},
    {MF_POPUP | MF_END, 0, "Conversion Mode"},
    {0, IDM_MODEA, "Mode A"},
    {0, IDM_MODEB, "Mode B"},
    {MF_END, IDM_MODEC, "Mode C"},
};

// The item list is flat, and MF_END gives it its levels. File opens a popup that ends at
// Convert...; Conversion Mode, itself marked MF_END, closes the menu bar, and its own items run to
// Mode C. It stands at position 1 of the bar, counted from 0, which MODEPOPUP must match.
const MenuResource kMenus[] = {
    {"TIFF", 0, kMenuItems, Count(kMenuItems)},
};

#define CONTROL (WS_CHILD | WS_VISIBLE | WS_GROUP)

// The About box's version line, which --version prints too.
const char kVersionLine[] = "     Version 1.04     ";

// DIALOG 500: the About box.
const DialogItemResource kAboutItems[] = {
    {"STATIC", "Zendry TIFF File Utility ", -1, CONTROL | SS_CENTER, 18, 5, 108, 10},
    {"STATIC", kVersionLine, -1, CONTROL | SS_CENTER, 20, 18, 104, 8},
    {"STATIC", "This Application reads Zendry  ", -1, CONTROL | SS_LEFT, 5, 35, 132, 8},
    {"STATIC", "Cut Files and converts them to the", -1, CONTROL | SS_LEFT, 5, 45, 136, 8},
    {"STATIC", "TIFF format for page layout.", -1, CONTROL | SS_LEFT, 5, 55, 136, 8},
    {"STATIC", ABOUT_NOTICE, -1, CONTROL | SS_CENTER, 40, 70, 64, 10},
    {"STATIC", ABOUT_MAKER, -1, CONTROL | SS_CENTER, 28, 82, 88, 10},
    {"BUTTON", "Ok", IDOK, CONTROL | WS_TABSTOP | BS_DEFPUSHBUTTON, 56, 97, 32, 14},
};

// DIALOG FILEOPEN, DIALOG FILEWRITE
const DialogItemResource kFileOpenItems[] = {FILEOPEN_ITEMS("File Name:", 2)};
const DialogItemResource kFileWriteItems[] = {NAMEENTRY_ITEMS("Write file as:", "Convert")};

// The About box has no name and is found by its number IDD_ABOUT. Its centred controls share the
// middle of its width of 144: the Ok button starts at 56 and is 32 wide, so its centre is 56 + 16
// = 72.
const DialogResource kDialogs[] = {
    {nullptr, IDD_ABOUT, WS_POPUP | WS_DLGFRAME, 22, 17, 144, 118, nullptr, kAboutItems,
     Count(kAboutItems)},
    FILEOPEN_DIALOG(kFileOpenItems),
    NAMEENTRY_DIALOG("FILEWRITE", kFileWriteItems),
};

// ICON "TIFF": the open scissors with a large T at the lower right.
constexpr IconMasks kIconMasks = MakeIconMasks(kScissorsArt, &kTeeArt);

// iconpng takes the first entry as the program's icon, so the order matters if another is added. A
// set AND bit leaves the background visible; elsewhere the XOR bit picks white or black.
const IconResource kIcons[] = {
    {"TIFF", 0, ICON_SIZE, ICON_SIZE, kIconMasks.andMask, kIconMasks.xorMask},
};

// InitFirstInstance registers TIFFWNDPROC for the window class, and WinMain passes the other three
// to MakeProcInstance.
const ExportResource kExports[] = {
    {"TIFFWNDPROC", 1},
    {"ABOUT", 2},
    {"FILEOPEN", 3},
    {"FILEWRITE", 4},
};

// What --help prints.
const char kUsage[] =
    "Usage: zendry-tiff\n"
    "Converts CUT files into bilevel TIFF files: File > Convert... asks for the CUT\n"
    "file and the TIFF file's name, Conversion Mode chooses how a pixel value\n"
    "becomes a bit. Other arguments are ignored; cuttool tiff converts from a shell.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the versions of the package and the program and exit\n"
    "\n"
    "ZENDRY_DISPLAY chooses the emulated display: ega (the default), mono or vga256.\n";

}  // namespace

// Fields are filled by position, so each pointer must stay next to its own count. The nullptr and
// 0 pair is a table with no entries.
const ResourceModule programResources = {
    {"TIFF", "Zendry TIFF File Utility",
     "The Zendry TIFF File Utility can only run when Windows is loaded.\n", 2048, 8192, kExports,
     Count(kExports), kUsage, kVersionLine},
    kStrings,
    Count(kStrings),
    kMenus,
    Count(kMenus),
    nullptr,
    0,
    kDialogs,
    Count(kDialogs),
    kIcons,
    Count(kIcons),
};
