// Program-wide state that the shared core routines (file-name dialogs,
// error box, window title, prompts) read. Each program defines these
// variables in its own state file and sets them at start-up; the core only
// reads them, except for the name buffer that a file-name dialog fills.
#ifndef ZENDRY_CORE_APPSTATE_H
#define ZENDRY_CORE_APPSTATE_H

#include "windows.h"

// Sizes of the fixed buffers, in bytes, terminating zero included.
#define FILENAME_SIZE 128  // every file name: at most 127 characters
#define PATTERN_SIZE 128   // file patterns ("*.CUT")
#define EXT_SIZE 10        // default extensions (".CUT")
#define CLASSNAME_SIZE 10  // className
#define ABOUTITEM_SIZE 10  // aboutItemText
#define TITLE_SIZE 50      // titleText
#define MESSAGE_SIZE 128   // a message text (memoryText, the error box text)
#define CAPTION_SIZE 10    // errorCaption, warningCaption

// What a file-name dialog works on: the name buffer that receives the
// chosen name (FILENAME_SIZE bytes), the pattern that selects the listed
// files, and the extension added to a name without a '.'.
typedef struct tagFileDialogBinding {
    LPSTR name;
    LPSTR pattern;
    LPSTR extension;
} FileDialogBinding;

// ---- read by the routines both programs link ------------------------------
extern HANDLE hInstance;  // this instance
extern HWND hwndMain;     // the main window: owner of every dialog and box
extern char className[CLASSNAME_SIZE];
extern char aboutItemText[ABOUTITEM_SIZE];   // the system-menu item of the About box
extern char titleText[TITLE_SIZE];           // rewritten by SetTitle
extern char memoryText[MESSAGE_SIZE];        // text of message 3020, loaded at start-up
extern LPCSTR errorBoxCaption;               // caption of the error box; NULL: the platform's
extern FileDialogBinding fileDialogBinding;  // what the next file-name dialog edits

// ---- read only by the prompts of the clipboard utility (prompts.cpp) --------
extern char currentFileName[FILENAME_SIZE];
extern char warningCaption[CAPTION_SIZE];

#endif  // ZENDRY_CORE_APPSTATE_H
