// String-table numbers of both programs. The texts live in each program's
// string table (cut/resources.cpp, tiff/resources.cpp); the comment with
// each number gives its text, and the program's own wording where the two
// differ.
#ifndef ZENDRY_CORE_MSGNUMS_H
#define ZENDRY_CORE_MSGNUMS_H

// Names and title.
#define IDS_CLASSNAME 100  // "Cut" / "Tiff": class, menu and icon name
#define IDS_ABOUTITEM 200  // "About...": the system-menu item
#define IDS_TITLE 300      // "Zendry Cut File Utility" / "Zendry TIFF File Utility"

// Dialog template names.
#define IDS_FILEOPEN_DLG 1000    // "FileOpen"
#define IDS_FILEWRITE_DLG 1010   // "FileWrite" (tiff)
#define IDS_FILESAVEAS_DLG 1020  // "FileSaveAs" (cut)

// Error texts and the error caption.
#define IDS_NOT_CUT_FILE 3000          // "Not A Valid Cut File"
#define IDS_ERROR_CAPTION 3005         // "Error" (cut)
#define IDS_FILE_NOT_FOUND 3010        // "File Not Found"
#define IDS_NO_MEMORY 3020             // "Not Enough Memory" / "Insufficient Memory"
#define IDS_DISK_FULL 3030             // "Not Enough Disk Space to Save File" / "Disk Is Full"
#define IDS_ERROR_READING 3050         // "Error Reading File"
#define IDS_INTERNAL_ERROR 3060        // "Internal Error - Contact Tessaline Technical Support"
#define IDS_CANNOT_LOCK 3070           // "Cannot Lock Data" (cut)
#define IDS_NO_BITMAP_MEMORY 3080      // "Not Enough Memory to Create a Bitmap" (cut)
#define IDS_NO_CLIPBOARD_PICTURE 3090  // "No Picture in the Clipboard" (cut)
#define IDS_INVALID_FILENAME 3100      // "Invalid Filename" (cut)
#define IDS_SAME_FILE 3110             // "Source And Target Are The Same File" (tiff)
#define IDS_TOO_WIDE 3120              // "Picture Too Wide for a Cut File" (cut)

// Default names, patterns and extensions.
#define IDS_CUT_DEFAULT_NAME 5000  // "CUT.CUT"
#define IDS_CUT_PATTERN 5010       // "*.CUT"
#define IDS_CUT_EXT 5020           // ".CUT"
#define IDS_TIF_DEFAULT_NAME 5500  // "CUT.TIF" (tiff)
#define IDS_TIF_PATTERN 5510       // "*.TIF" (tiff)
#define IDS_TIF_EXT 5520           // ".TIF" (tiff)

// Prompts and their caption (cut).
#define IDS_WARNING_CAPTION 6000  // "Warning"
#define IDS_REPLACE_PROMPT 6010   // "Replace Existing %s ?"
#define IDS_SAVE_PROMPT 6020      // "Save %s ?"
#define IDS_REOPEN_PROMPT 6030    // "Open %s Again ?"
#define IDS_CUT_ROWS_PROMPT 6040  // "Some Rows Do Not Fit - Save Without Their Last Pixels ?"

#endif
