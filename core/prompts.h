// The questions of the clipboard utility that name the current file: the
// save prompt, the open-again prompt and the replace prompt. Each formats
// its string-table text with currentFileName and asks in a modal box owned
// by hwndMain.
#ifndef ZENDRY_CORE_PROMPTS_H
#define ZENDRY_CORE_PROMPTS_H

#include "windows.h"

// "Save %s ?", captioned className, Yes/No/Cancel; the button chosen
// (IDYES, IDNO, IDCANCEL).
int16_t AskSaveFile(void);

// "Open %s Again ?", captioned className, Yes/No; the button chosen.
int16_t AskOpenAgain(void);

// "Replace Existing %s ?", captioned warningCaption, Yes/No with No as the
// default button. 0 when the user declined (IDNO), 1 for any other answer.
int16_t ConfirmReplace(void);

#endif  // ZENDRY_CORE_PROMPTS_H
