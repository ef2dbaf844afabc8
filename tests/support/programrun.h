// Runs a program's WinMain under the platform and drives it from inside its
// own message loop: each step runs once the main window exists, the
// messages it caused are delivered, then the next step runs.
#ifndef ZENDRY_TESTS_SUPPORT_PROGRAMRUN_H
#define ZENDRY_TESTS_SUPPORT_PROGRAMRUN_H

#include <functional>
#include <vector>

#include "windows.h"

namespace ztest {

using WinMainProc = int16_t (*)(HANDLE, HANDLE, LPSTR, int16_t);
using ProgramStep = std::function<void()>;

// Runs winMain(hInstance, hPrevInstance, "", SW_SHOWNORMAL). The steps run
// in turn from its loop once *mainWindow names a window; after the last one
// `finish` runs (by default the window is destroyed, so the program quits
// without asking anything). A step after which the program has quit ends the
// script. Returns WinMain's result.
int16_t RunProgram(WinMainProc winMain, HANDLE hInstance, HANDLE hPrevInstance,
                   const HWND* mainWindow, std::vector<ProgramStep> steps,
                   ProgramStep finish = nullptr);

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_PROGRAMRUN_H
