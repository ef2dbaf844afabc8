// The error box.
#include "messages.h"

#include "appstate.h"
#include "msgnums.h"

// Picks the text for an error number and passes it to the report routine if one is set, otherwise
// to a message box.
ERRORREPORTPROC lpfnErrorReport = NULL;

void ShowError(int16_t code) {
    char text[MESSAGE_SIZE];
    LPCSTR message;

    if (code == IDS_NO_MEMORY) {
        message = memoryText;
    } else {
        LoadString(hInstance, (WORD)code, text, MESSAGE_SIZE);
        message = text;
    }
    // message may point into the local text buffer, so a report routine must copy it to keep it.
    if (lpfnErrorReport != NULL) {
        lpfnErrorReport(code, message);
        return;
    }
    MessageBox(hwndMain, message, errorBoxCaption, MB_OK | MB_ICONEXCLAMATION);
}

int16_t CommitErrorCode(void) {
    return GetLastError() == ERROR_ACCESS_DENIED ? IDS_FILE_NOT_FOUND : IDS_DISK_FULL;
}
