// The questions of the clipboard utility.
#include "prompts.h"

#include "appstate.h"
#include "msgnums.h"

#define FORMAT_SIZE 30  // the longest format text has 21 characters

// Loads the format text `stringId`, puts currentFileName in place of its %s
// and asks. The text buffer holds 127 characters: a file name that would
// not fit is shortened at its start and shown with "..." in front of the
// part that fits, so the end of the name (the file itself) stays readable.
static int16_t AskAboutCurrentFile(WORD stringId, LPCSTR caption, WORD style) {
    char format[FORMAT_SIZE];
    char text[MESSAGE_SIZE];
    int16_t used;
    int16_t nameLength;
    int16_t room;
    LPCSTR f;
    LPCSTR name;

    LoadString(hInstance, stringId, format, FORMAT_SIZE);
    used = 0;
    for (f = format; *f != '\0'; f++) {
        if (f[0] == '%' && f[1] == 's') {
            // What the rest of the format still needs.
            room = (int16_t)(MESSAGE_SIZE - 1 - used - lstrlen(f + 2));
            name = currentFileName;
            nameLength = lstrlen(name);
            if (nameLength > room && room > 3) {
                name += nameLength - (room - 3);
                nameLength = (int16_t)(room - 3);
                lstrcpy(text + used, "...");
                used = (int16_t)(used + 3);
            } else if (nameLength > room) {
                nameLength = room > 0 ? room : 0;
            }
            for (int16_t i = 0; i < nameLength; i++)
                text[used++] = name[i];
            f++;
            continue;
        }
        if (used < MESSAGE_SIZE - 1)
            text[used++] = *f;
    }
    text[used] = '\0';
    return MessageBox(hwndMain, text, caption, style);
}

int16_t AskSaveFile(void) {
    return AskAboutCurrentFile(IDS_SAVE_PROMPT, className, MB_YESNOCANCEL | MB_ICONQUESTION);
}

int16_t AskOpenAgain(void) {
    return AskAboutCurrentFile(IDS_REOPEN_PROMPT, className, MB_YESNO | MB_ICONQUESTION);
}

int16_t ConfirmCutRows(void) {
    char text[MESSAGE_SIZE];

    LoadString(hInstance, IDS_CUT_ROWS_PROMPT, text, MESSAGE_SIZE);
    if (MessageBox(hwndMain, text, warningCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return 0;
    return 1;
}

int16_t ConfirmReplace(void) {
    if (AskAboutCurrentFile(IDS_REPLACE_PROMPT, warningCaption,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return 0;
    return 1;
}
