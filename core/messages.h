// The error box (messages.cpp) and the window title (title.cpp), shared by
// both programs.
#ifndef ZENDRY_CORE_MESSAGES_H
#define ZENDRY_CORE_MESSAGES_H

#include "windows.h"

// Shows the string-table text of message `code` (memoryText for 3020, which
// is never loaded now) in a modal box owned by hwndMain, with an OK button
// and the exclamation icon, captioned errorBoxCaption.
void ShowError(int16_t code);

// When set, ShowError hands the message number and its text to this routine
// instead of showing a box. A program that has no window (the command-line
// tool) reports its errors this way.
typedef void (*ERRORREPORTPROC)(int16_t code, LPCSTR text);
extern ERRORREPORTPROC lpfnErrorReport;

// The message of a file that could not take its name at _lcommit:
// "File Not Found" (3010) when the name could not be given the new file,
// as when it cannot be created; else the disk's message (3030), the last
// bytes having failed to reach the file.
int16_t CommitErrorCode(void);

// Rewrites titleText as the program title (string 300) followed, when it
// fits in the title buffer, by " - " and the bare file name (the part after
// the last '\', '/' or ':'), and makes it the text of hwndMain. name may be NULL:
// the program title alone.
void SetTitle(LPCSTR name);

#endif  // ZENDRY_CORE_MESSAGES_H
