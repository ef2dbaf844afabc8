// Resources of the converter: string table and module properties. Menus,
// dialog templates and the icon join them here.
#include "platform/resources.h"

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
    {5000, "CUT.CUT"},
    {5010, "*.CUT"},
    {5020, ".CUT"},
    {5500, "CUT.TIF"},
    {5510, "*.TIF"},
    {5520, ".TIF"},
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
     static_cast<int>(sizeof kExports / sizeof kExports[0])},
    kStrings,
    static_cast<int>(sizeof kStrings / sizeof kStrings[0]),
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
};
