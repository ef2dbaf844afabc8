// The main window's title: the program's title and the current file's name.
#include "messages.h"

#include "appstate.h"
#include "msgnums.h"

#define TITLESEPARATOR " - "
#define SEPARATORLENGTH 3

void SetTitle(LPCSTR name) {
    int16_t n;
    int16_t bareLength;
    LPCSTR bare;
    LPCSTR p;

    n = LoadString(hInstance, IDS_TITLE, titleText, TITLE_SIZE);
    if (name != NULL) {
        n = (int16_t)(n + SEPARATORLENGTH + 1);
        if (n <= TITLE_SIZE)
            lstrcat(titleText, TITLESEPARATOR);

        // The bare name follows the last separator; '/' separates
        // directories as '\\' does.
        bare = name;
        for (p = name; *p != '\0'; p++) {
            if (*p == '\\' || *p == '/' || *p == ':')
                bare = p + 1;
        }
        bareLength = lstrlen(bare);
        // n + bareLength <= TITLE_SIZE, compared so that the sum cannot overflow.
        if (bareLength >= 0 && bareLength <= TITLE_SIZE - n)
            lstrcat(titleText, bare);
    }
    SetWindowText(hwndMain, titleText);
}
