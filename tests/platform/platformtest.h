// The fixture of the window manager's program tests: a test module with a
// menu, accelerators and an icon, and a window procedure that records every
// message it gets and can be told what to do with one.
#ifndef ZENDRY_TESTS_PLATFORM_PLATFORMTEST_H
#define ZENDRY_TESTS_PLATFORM_PLATFORMTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform.h"
#include "testing.h"
#include "windows.h"
#include "ztest.h"

namespace platformtest {

// Command ids of the test menu.
enum : WORD {
    kNew = 1005,
    kOpen = 1000,
    kCopy = 1040,
    kPaste = 1030,
    kModeA = 1050,
    kModeB = 1060,
    kMono = 1110,
    kColor = 1100,
    kShiftF5 = 1200,
    kCharAccel = 1210,
};

struct Event {
    HWND hwnd;
    WORD msg;
    WORD wParam;
    LONG lParam;
};

extern std::vector<Event> events;
// Called for every message before it is recorded as handled; returning a
// value handles it, std::nullopt leaves it to DefWindowProc.
extern std::function<std::optional<LONG>(HWND, WORD, WORD, LONG)> behaviour;

LONG FAR PASCAL TestWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam);

// The messages recorded, only those named (all when empty).
std::vector<WORD> Messages(std::initializer_list<WORD> only = {});
std::vector<Event> EventsOf(WORD msg);

class PlatformTest : public ztest::PlatformTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the test class (CS_HREDRAW | CS_VREDRAW, the "Main" menu,
    // the test icon, the arrow; `brush` the class background).
    void RegisterTestClass(HBRUSH brush = 0, WORD style = CS_HREDRAW | CS_VREDRAW);
    // Creates and shows a main window of the test class, as the programs do.
    HWND MakeMainWindow();

    HANDLE instance = 0;
};

QRgb Pixel(HWND hwnd, int x, int y);

}  // namespace platformtest

#endif  // ZENDRY_TESTS_PLATFORM_PLATFORMTEST_H
