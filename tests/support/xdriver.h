// Helpers for end-to-end tests that drive real programs in a real X server
// with real input events: running tools with a time limit, starting and
// stopping a program, finding its windows, clicking, typing, taking
// screenshots and waiting for a condition. Every wait is bounded, so a
// failing test ends instead of hanging.
//
// The tests that use these share one X server (its clipboard, its keyboard
// focus and its pointer): register them with the CTest property
// RESOURCE_LOCK zendry_x11_display so that they never run at the same time.
#ifndef ZENDRY_TESTS_SUPPORT_XDRIVER_H
#define ZENDRY_TESTS_SUPPORT_XDRIVER_H

#include <sys/types.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xdriver {

// True when DISPLAY names an X server (the tests skip otherwise).
bool HaveDisplay();

struct RunResult {
    int status = -1;  // exit status; -1 when the tool could not run or was killed
    bool timedOut = false;
    std::string out;  // what it wrote on standard output
    std::string err;  // what it wrote on standard error
};

// Runs a program (searched on PATH) and waits at most timeoutMs for it,
// killing it when it takes longer. `input`, when given, is written to its
// standard input.
RunResult Run(const std::vector<std::string>& argv, int timeoutMs = 10000,
              const std::string* input = nullptr);

// A program started in the background, killed (and reaped) when the object
// goes. `env` entries "NAME=value" are added to the environment, "NAME"
// alone removes NAME. Output goes to the files given (or /dev/null).
class Process {
  public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& stdoutFile = "", const std::string& stderrFile = "");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True while the program runs.
    bool Running();
    // Waits at most timeoutMs for the program to end; its exit status, or -1
    // when it did not end (or was killed by a signal).
    int Wait(int timeoutMs);
    // SIGTERM, then SIGKILL when it does not end within a second.
    void Stop();

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The visible windows of a process (xdotool search --onlyvisible --pid),
// waiting at most timeoutMs for at least `atLeast` of them.
std::vector<std::string> WaitForWindows(pid_t pid, size_t atLeast, int timeoutMs);
// The first visible window of the process whose title is `title`.
std::string WaitForWindow(pid_t pid, const std::string& title, int timeoutMs);
std::string WindowName(const std::string& id);
bool GetGeometry(const std::string& id, Geometry* g);
// Moves a window (there being no window manager to ask) and waits at most
// timeoutMs until it stands at (x, y).
bool MoveWindow(const std::string& id, int x, int y, int timeoutMs);

// Input through the XTEST extension, as a person's would arrive.
bool Focus(const std::string& id);
bool Click(const std::string& id, int x, int y);
bool Key(const std::string& id, const std::string& keysym);
bool TypeText(const std::string& id, const std::string& text);

// The window's contents as the X server shows them (ImageMagick import).
bool Screenshot(const std::string& id, QImage* image);

// Calls `ready` every 25 ms until it returns true or timeoutMs has passed;
// true when it became ready.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs);

// Column and row runs of "ink" in part of an image: pixels that differ from
// `background`. Runs closer than `gap` pixels are joined. Returns
// [first, last] pairs.
std::vector<std::pair<int, int>> InkColumns(const QImage& image, int top, int bottom,
                                            QRgb background, int gap);
std::vector<std::pair<int, int>> InkRows(const QImage& image, int left, int right, QRgb background,
                                         int gap);

// True when `name` is a command found on PATH.
bool HaveTool(const std::string& name);

// The colour most of the rows top..bottom of an image have (bottom -1: to
// the last row); alpha is ignored.
QRgb CommonColor(const QImage& image, int top = 0, int bottom = -1);

// The height of the menu bar at the top of a screenshot of a window: the
// band whose colour differs from the client area's (the colour near the
// bottom); 0 when there is none.
int MenuBarHeight(const QImage& shot);

// Menus as the X server shows them. The entries of a menu bar `menuHeight`
// pixels high (its top band of a screenshot of the window): column runs of
// ink along its middle.
std::vector<std::pair<int, int>> MenuBarEntries(const QImage& shot, int menuHeight);
// The rows of text in a screenshot of a popup menu: runs of ink at least 4
// pixels high (the popup's frame draws thinner lines at its edges).
std::vector<std::pair<int, int>> MenuTextRows(const QImage& popup);
// Takes screenshots of a popup until it shows `expectedRows` rows of text
// (it may still be drawing itself), at most timeoutMs; returns the rows of
// the last screenshot, which is left in *image.
std::vector<std::pair<int, int>> WaitForMenuRows(const std::string& popup, size_t expectedRows,
                                                 QImage* image, int timeoutMs);

// Clicks the middle of menu bar entry `entry` (one of `entries`, from
// MenuBarEntries) of window `window` of process `pid`, and returns the
// popup that opens (empty when the entry is missing or none opened within
// timeoutMs).
std::string OpenMenuEntry(pid_t pid, const std::string& window,
                          const std::vector<std::pair<int, int>>& entries, size_t entry,
                          int menuHeight, int timeoutMs);
// Clicks row `row` (0 the first row of text) of an open popup once it shows
// exactly `expectedRows` rows; false when it never did or the click failed.
bool ClickMenuRow(const std::string& popup, size_t row, size_t expectedRows, int timeoutMs);

// Opens menu bar entry `entry` (as OpenMenuEntry) and clicks row `row` of
// its popup once it shows `expectedRows` rows. Empty when both were done,
// else what went wrong.
std::string ChooseMenuRow(pid_t pid, const std::string& window,
                          const std::vector<std::pair<int, int>>& entries, size_t entry,
                          int menuHeight, size_t row, size_t expectedRows, int timeoutMs);

// A visible window of the process that is not in `before` (and, when
// `title` is given, is titled so), waiting at most timeoutMs for one; empty
// when none came.
std::string WaitForNewWindow(pid_t pid, const std::vector<std::string>& before, int timeoutMs,
                             const std::string& title = "");

// What the window manager sees of a window: one property as xprop prints
// it ("NAME(TYPE) = value"), empty when it is not set.
std::string WindowProperty(const std::string& id, const std::string& property);
// True when the window is minimised (its WM_STATE is Iconic).
bool Iconic(const std::string& id);
// Asks the window manager to minimise the window, or to show it again.
bool Minimize(const std::string& id);
bool Activate(const std::string& id);

// A window manager started on the display for the life of the object:
// `command` runs until the object goes. ready() is true once it manages
// the screen (it has set _NET_SUPPORTING_WM_CHECK).
class WindowManager {
  public:
    explicit WindowManager(const std::vector<std::string>& command);
    bool ready() const { return ready_; }

  private:
    std::unique_ptr<Process> process_;
    bool ready_ = false;
};

// A fresh directory under TMPDIR (or /tmp), removed with its files by
// RemoveTree.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& path);
std::string ReadFile(const std::string& path);
// The names in a folder (hidden ones included) but those in `except`, sorted.
std::vector<std::string> Entries(const std::string& dir,
                                 const std::vector<std::string>& except = {});
bool WriteFile(const std::string& path, const std::string& data);

}  // namespace xdriver

#endif  // ZENDRY_TESTS_SUPPORT_XDRIVER_H
