/*
 * Scripts a WinMain with a chain of Qt single-shot timers, each one queuing the next. The chain
 * polls until the main window exists, then runs a step, pumps its messages and moves on; after the
 * last step it calls finish.
 */
#include "programrun.h"

#include <QTimer>
#include <memory>

#include "testing.h"

namespace ztest {

int16_t RunProgram(WinMainProc winMain, HANDLE hInstance, HANDLE hPrevInstance,
                   const HWND* mainWindow, std::vector<ProgramStep> steps, ProgramStep finish) {
    if (!finish)
        finish = [mainWindow] { DestroyWindow(*mainWindow); };
    auto shared = std::make_shared<std::vector<ProgramStep>>(std::move(steps));
    // The function stored here captures next itself, a cycle of shared pointers; replacing it
    // after winMain returns breaks the cycle.
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [shared, next, mainWindow, finish](size_t index) {
        if (*mainWindow == 0 || !IsWindow(*mainWindow)) {
            QTimer::singleShot(1, [next, index] { (*next)(index); });
            return;
        }
        if (index >= shared->size()) {
            finish();
            return;
        }
        (*shared)[index]();
        int16_t code = 0;
        // PumpMessages has taken the quit message, so it is posted again for winMain to end with
        // the same code.
        if (!zplatform::testing::PumpMessages(&code)) {
            // The quit message belongs to the program's own loop.
            PostQuitMessage(code);
            return;
        }
        if (!IsWindow(*mainWindow)) {
            return;
        }
        QTimer::singleShot(0, [next, index] { (*next)(index + 1); });
    };
    QTimer::singleShot(0, [next] { (*next)(0); });
    int16_t result = winMain(hInstance, hPrevInstance, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    // A step still queued finds nothing left to do.
    *next = [](size_t) {};
    return result;
}

}  // namespace ztest
