// The questions of the clipboard utility: the save prompt, the open-again
// prompt and the replace prompt, each of which formats its string-table
// text with currentFileName, and the question before rows are saved cut
// short. Each asks in a modal box owned by hwndMain.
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

// "Some Rows Do Not Fit - Save Without Their Last Pixels ?", captioned
// warningCaption, Yes/No with No as the default button: asked before a
// save that would store rows cut short at the record's capacity. 1 only
// when the user chose Yes.
int16_t ConfirmCutRows(void);

#endif  // ZENDRY_CORE_PROMPTS_H
