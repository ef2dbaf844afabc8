// Helpers for end-to-end tests in a real X server; see xdriver.h.
#include "xdriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace xdriver {

namespace {

using Clock = std::chrono::steady_clock;

// The result is clamped at 0 because poll takes a negative timeout as waiting forever. Less than a
// whole millisecond also counts as 0.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The pointers lead into the strings of argv, which must outlive the result unchanged. The null at
// the end is what exec and spawn use to find the end of the list.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// The current environment with `changes` applied.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string s = *e;
        size_t eq = s.find('=');
        if (eq != std::string::npos)
            vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    // A change "A=b" sets or replaces A, and a bare "A" removes it. Only the first '=' splits, so
    // "A=b=c" gives A the value "b=c".
    for (const std::string& c : changes) {
        size_t eq = c.find('=');
        if (eq == std::string::npos)
            vars.erase(c);
        else
            vars[c.substr(0, eq)] = c.substr(eq + 1);
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : vars)
        out.push_back(k + "=" + v);
    return out;
}

// Kills and reaps a child that has not ended.
void KillAndReap(pid_t pid, int* status) {
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end.
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
}

}  // namespace

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

// Runs a program found through PATH to its end and collects its output. One deadline covers both
// the reading and the wait for the exit. When the program cannot be started, err says why; on a
// timeout it is killed and the output read so far is kept.
RunResult Run(const std::vector<std::string>& argv, int timeoutMs, const std::string* input) {
    RunResult r;
    int inPipe[2] = {-1, -1}, outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return r;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    if (pipe(inPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    // The child drops the pipe ends it inherited once they are copied to 0, 1 and 2. If it kept
    // the writing end of its own input, it would never see that input end.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&fa, fd);
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent gives up the child's ends too; while it held a writing end, its reads would never
    // report the end of the output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        r.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }

    // Feed the input (small in every use) and close the pipe.
    signal(SIGPIPE, SIG_IGN);
    if (input != nullptr) {
        size_t done = 0;
        while (done < input->size()) {
            // A write may take only part of the data, so the loop goes on from done. With SIGPIPE
            // ignored, a program that ended without reading causes an error here and the loop
            // stops.
            ssize_t n = write(inPipe[1], input->data() + done, input->size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    // This is the end of input for the program; one that reads to the end would otherwise wait
    // until the timeout.
    close(inPipe[1]);

    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        int left = MillisecondsLeft(deadline);
        if (left == 0) {
            r.timedOut = true;
            break;
        }
        // A wait that ends without data goes back to the top, where the deadline is checked.
        int n = poll(fds, 2, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included: the remaining data is read first,
            // then a result of 0 closes the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the slot can stay and index 0 keeps meaning
                // out and 1 err.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);

    int status = 0;
    if (r.timedOut) {
        KillAndReap(pid, &status);
        return r;
    }
    // Both pipes are closed; the program is ending. Wait for it, bounded.
    for (;;) {
        // A program can close its outputs and still go on running, so this polls instead of
        // blocking, and the deadline holds here as well.
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid)
            break;
        if (MillisecondsLeft(deadline) == 0) {
            r.timedOut = true;
            KillAndReap(pid, &status);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program ended by a signal has no exit code and is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& stdoutFile, const std::string& stderrFile) {
    // Strings and pointer lists are built before the fork, because the child of a process with
    // several threads should not allocate memory. envp points into envStrings, so both have to
    // live until exec.
    std::vector<std::string> envStrings = EnvironmentWith(env);
    std::vector<char*> envp = ArgvOf(envStrings);
    std::vector<char*> args = ArgvOf(argv);
    std::string out = stdoutFile.empty() ? "/dev/null" : stdoutFile;
    std::string err = stderrFile.empty() ? "/dev/null" : stderrFile;
    const pid_t parent = getpid();
    pid_ = fork();
    // The parent returns here, also when fork failed; pid_ is then -1 and Running reports false.
    if (pid_ != 0)
        return;
    // The child: it dies with the test, so a test that crashes leaves no
    // program behind holding the display.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, its death signal would never come; a changed
    // parent id shows that case.
    if (getppid() != parent)
        _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0)
        _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // A descriptor that already is 0, 1 or 2 must stay open, since it is now one of the standard
    // streams.
    for (int fd : {in, o, e})
        if (fd > 2)
            close(fd);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec fails. The caller sees exit code 127, the one shells use for a
    // command not found.
    _exit(127);
}

Process::~Process() {
    Stop();
}

// Asking also reaps: the first call that finds the child ended stores its status and sets reaped_.
// After that the pid is not waited for or signalled again, since the system may give the number to
// another process.
bool Process::Running() {
    if (pid_ <= 0 || reaped_)
        return false;
    int status = 0;
    pid_t w = waitpid(pid_, &status, WNOHANG);
    if (w == pid_) {
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

int Process::Wait(int timeoutMs) {
    WaitUntil([this] { return !Running(); }, timeoutMs);
    // -1 means either that the time ran out or that a signal ended the program; reaped_ tells the
    // two apart.
    return reaped_ ? status_ : -1;
}

void Process::Stop() {
    if (!Running())
        return;
    // The program gets one second to end by itself after SIGTERM. The check of reaped_ keeps a
    // program that SIGTERM ended, whose status is also -1, from being killed a second time.
    kill(pid_, SIGTERM);
    if (Wait(1000) == -1 && !reaped_) {
        int status = 0;
        KillAndReap(pid_, &status);
        reaped_ = true;
    }
}

// Returns the last list seen, even when it is shorter than atLeast, so callers check the size.
// With a timeout of 0 it still searches once, which other functions here use to list the windows
// as they are now.
std::vector<std::string> WaitForWindows(pid_t pid, size_t atLeast, int timeoutMs) {
    std::vector<std::string> ids;
    WaitUntil(
        [&] {
            ids.clear();
            RunResult r =
                Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, 2000);
            std::istringstream in(r.out);
            std::string id;
            while (in >> id)
                ids.push_back(id);
            return ids.size() >= atLeast;
        },
        timeoutMs);
    return ids;
}

std::string WaitForWindow(pid_t pid, const std::string& title, int timeoutMs) {
    std::string found;
    WaitUntil(
        [&] {
            // The inner call looks just once; the waiting is left to the outer WaitUntil, so each
            // round sees a fresh list.
            for (const std::string& id : WaitForWindows(pid, 1, 0)) {
                if (WindowName(id) == title) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string WindowName(const std::string& id) {
    RunResult r = Run({"xdotool", "getwindowname", id}, 2000);
    // The tool ends its line with a newline, which would spoil an exact comparison with a title.
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r'))
        r.out.pop_back();
    return r.out;
}

bool GetGeometry(const std::string& id, Geometry* g) {
    RunResult r = Run({"xdotool", "getwindowgeometry", "--shell", id}, 2000);
    if (r.status != 0)
        return false;
    std::istringstream in(r.out);
    std::string line;
    int found = 0;
    // The tool prints lines such as WIDTH=640. Other keys are passed over, and success needs all
    // four values; on failure g may be partly filled.
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g->x = value, ++found;
        if (key == "Y")
            g->y = value, ++found;
        if (key == "WIDTH")
            g->width = value, ++found;
        if (key == "HEIGHT")
            g->height = value, ++found;
    }
    return found == 4;
}

bool MoveWindow(const std::string& id, int x, int y, int timeoutMs) {
    if (Run({"xdotool", "windowmove", id, std::to_string(x), std::to_string(y)}).status != 0)
        return false;
    // The move counts as done only when the window reports exactly the position asked for.
    return WaitUntil(
        [&] {
            Geometry g;
            return GetGeometry(id, &g) && g.x == x && g.y == y;
        },
        timeoutMs);
}

bool Focus(const std::string& id) {
    // With no window manager windowactivate has no one to ask; set the
    // input focus directly.
    return Run({"xdotool", "windowfocus", "--sync", id}, 5000).status == 0;
}

bool Click(const std::string& id, int x, int y) {
    return Run({"xdotool", "mousemove", "--sync", "--window", id, std::to_string(x),
                std::to_string(y), "click", "1"},
               5000)
               .status == 0;
}

bool Key(const std::string& id, const std::string& keysym) {
    // The key command names no window, so the key goes to whichever one has the input focus.
    if (!Focus(id))
        return false;
    return Run({"xdotool", "key", "--clearmodifiers", keysym}, 5000).status == 0;
}

bool TypeText(const std::string& id, const std::string& text) {
    if (!Focus(id))
        return false;
    // With 20 ms between keys, a text of about 1000 characters would use up the 20 seconds
    // allowed.
    return Run({"xdotool", "type", "--delay", "20", text}, 20000).status == 0;
}

bool Screenshot(const std::string& id, QImage* image) {
    // The picture comes as PNG through the program's standard output, so no file is needed. The
    // caller's image is set only after it has been decoded.
    RunResult r = Run({"import", "-window", id, "png:-"}, 15000);
    if (r.status != 0 || r.out.empty())
        return false;
    QImage shot;
    if (!shot.loadFromData(reinterpret_cast<const uchar*>(r.out.data()),
                           static_cast<int>(r.out.size()), "PNG"))
        return false;
    *image = shot.convertToFormat(QImage::Format_RGB32);
    return true;
}

// The condition is tried before the clock is read, so it is evaluated at least once even with a
// timeout of 0.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ready())
            return true;
        if (MillisecondsLeft(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

namespace {

// Joins marked positions into runs with both ends included. Positions at most gap apart share a
// run: with gap 2, ink at 3, 4, 6 and 10 gives (3, 6) and (10, 10).
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& ink, int gap) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < static_cast<int>(ink.size()); ++i) {
        if (!ink[i])
            continue;
        if (!runs.empty() && i - runs.back().second <= gap)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

// The differences of the three channels are added: 16 in each makes 48 and still counts as equal,
// while 17, 16 and 16 make 49 and differ. Faint shading is thus not taken for ink.
bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           48;
}

}  // namespace

// A column has ink when one pixel between top and bottom, both included, differs from the
// background. Rows outside the image are skipped.
std::vector<std::pair<int, int>> InkColumns(const QImage& image, int top, int bottom,
                                            QRgb background, int gap) {
    std::vector<bool> ink(static_cast<size_t>(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = std::max(top, 0); y <= bottom && y < image.height(); ++y)
            if (Differs(image.pixel(x, y), background))
                ink[static_cast<size_t>(x)] = true;
    return Runs(ink, gap);
}

std::vector<std::pair<int, int>> InkRows(const QImage& image, int left, int right, QRgb background,
                                         int gap) {
    std::vector<bool> ink(static_cast<size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(left, 0); x <= right && x < image.width(); ++x)
            if (Differs(image.pixel(x, y), background))
                ink[static_cast<size_t>(y)] = true;
    return Runs(ink, gap);
}

// command -v is built into the shell, hence the sh; its exit status tells whether the name was
// found.
bool HaveTool(const std::string& name) {
    return Run({"sh", "-c", "command -v " + name}, 5000).status == 0;
}

QRgb CommonColor(const QImage& image, int top, int bottom) {
    if (bottom < 0)
        bottom = image.height() - 1;
    std::map<QRgb, int> counts;
    // Alpha is forced to opaque so that pixels equal in colour are counted together.
    for (int y = std::max(top, 0); y <= bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    // The map is ordered and the comparison strict, so of equally common colours the lowest value
    // wins.
    for (const auto& [c, n] : counts)
        if (n > most)
            most = n, best = c;
    return best;
}

int MenuBarHeight(const QImage& shot) {
    if (shot.isNull())
        return 0;
    // The colour near the bottom centre stands for the client area, so the window has to be blank
    // there. The first row made up of that colour ends the bar: if rows 0 to 19 differ, the height
    // is 20. Every third pixel is enough to tell.
    const QRgb client = shot.pixel(shot.width() / 2, shot.height() - 2) | 0xFF000000u;
    for (int y = 0; y < shot.height(); ++y) {
        bool allClient = true;
        for (int x = 0; x < shot.width() && allClient; x += 3)
            allClient = (shot.pixel(x, y) | 0xFF000000u) == client;
        if (allClient)
            return y;
    }
    return 0;
}

std::vector<std::pair<int, int>> MenuBarEntries(const QImage& shot, int menuHeight) {
    QRgb bar = CommonColor(shot, 1, menuHeight - 2);
    // For a bar 20 high this looks at rows 2 to 17, clear of its edges. The gap of 5 joins the
    // letters of a word while entries further apart stay separate.
    return InkColumns(shot, 2, menuHeight - 3, bar, 5);
}

std::vector<std::pair<int, int>> MenuTextRows(const QImage& popup) {
    std::vector<std::pair<int, int>> rows;
    // Six columns at each side are left out, which keeps a popup's frame from counting as ink.
    // Runs under four pixels tall, such as a separator line, are then dropped.
    for (const auto& r : InkRows(popup, 6, popup.width() - 7, CommonColor(popup), 2))
        if (r.second - r.first >= 3)
            rows.push_back(r);
    return rows;
}

// Takes new screenshots until the popup shows the expected number of rows, since it may not be
// fully drawn at first. After a timeout the last rows seen are returned, so the caller must
// compare the size.
std::vector<std::pair<int, int>> WaitForMenuRows(const std::string& popup, size_t expectedRows,
                                                 QImage* image, int timeoutMs) {
    std::vector<std::pair<int, int>> rows;
    WaitUntil(
        [&] {
            if (!Screenshot(popup, image))
                return false;
            rows = MenuTextRows(*image);
            return rows.size() == expectedRows;
        },
        timeoutMs);
    return rows;
}

std::string WaitForNewWindow(pid_t pid, const std::vector<std::string>& before, int timeoutMs,
                             const std::string& title) {
    std::string found;
    WaitUntil(
        [&] {
            // A window is new when its id is not in before; an empty title accepts any new window.
            for (const std::string& id : WaitForWindows(pid, 1, 0))
                if (std::find(before.begin(), before.end(), id) == before.end() &&
                    (title.empty() || WindowName(id) == title)) {
                    found = id;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

std::string OpenMenuEntry(pid_t pid, const std::string& window,
                          const std::vector<std::pair<int, int>>& entries, size_t entry,
                          int menuHeight, int timeoutMs) {
    if (entry >= entries.size())
        return "";
    // The list is taken before the click, so the popup is the window that was not there yet.
    std::vector<std::string> before = WaitForWindows(pid, 1, 0);
    // The click goes to the middle of the entry: columns 10 to 40 give x 25.
    int x = (entries[entry].first + entries[entry].second) / 2;
    if (!Click(window, x, menuHeight / 2))
        return "";
    return WaitForNewWindow(pid, before, timeoutMs);
}

bool ClickMenuRow(const std::string& popup, size_t row, size_t expectedRows, int timeoutMs) {
    QImage image;
    std::vector<std::pair<int, int>> rows = WaitForMenuRows(popup, expectedRows, &image, timeoutMs);
    // A popup with another number of rows is not clicked, because the index might then name a
    // different command.
    if (rows.size() != expectedRows || row >= rows.size())
        return false;
    return Click(popup, image.width() / 3, (rows[row].first + rows[row].second) / 2);
}

// Opens the popup and clicks the row in it. The result is empty on success and otherwise names the
// step that failed, ready for a test's message.
std::string ChooseMenuRow(pid_t pid, const std::string& window,
                          const std::vector<std::pair<int, int>>& entries, size_t entry,
                          int menuHeight, size_t row, size_t expectedRows, int timeoutMs) {
    if (entry >= entries.size())
        return "the menu bar shows no entry " + std::to_string(entry);
    std::string popup = OpenMenuEntry(pid, window, entries, entry, menuHeight, timeoutMs);
    if (popup.empty())
        return "no popup opened";
    if (!ClickMenuRow(popup, row, expectedRows, timeoutMs))
        return "row " + std::to_string(row) + " of a popup of " + std::to_string(expectedRows) +
               " rows was not clicked";
    return "";
}

std::string WindowProperty(const std::string& id, const std::string& property) {
    RunResult r = Run({"xprop", "-id", id, property}, 5000);
    // A missing property is recognised by the tool's text as well as by its exit status.
    if (r.status != 0 || r.out.find("not found") != std::string::npos ||
        r.out.find("no such atom") != std::string::npos)
        return "";
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r'))
        r.out.pop_back();
    return r.out;
}

bool Iconic(const std::string& id) {
    // A window manager keeps WM_STATE; a window without that property counts as not iconic.
    return WindowProperty(id, "WM_STATE").find("Iconic") != std::string::npos;
}

bool Minimize(const std::string& id) {
    return Run({"xdotool", "windowminimize", id}, 5000).status == 0;
}

// This request goes to the window manager and needs one running, unlike Focus, which sets the
// input focus directly.
bool Activate(const std::string& id) {
    return Run({"xdotool", "windowactivate", id}, 5000).status == 0;
}

WindowManager::WindowManager(const std::vector<std::string>& command) {
    // A manager that ran before may have left its mark on the root window.
    Run({"xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"}, 5000);
    process_ = std::make_unique<Process>(command);
    ready_ = process_->started() &&
             WaitUntil(
                 [this] {
                     // A manager that has ended is not ready, whatever the root window still says.
                     if (!process_->Running())
                         return false;
                     RunResult r = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 2000);
                     return r.status == 0 && r.out.find("window id") != std::string::npos;
                 },
                 15000);
}

std::string MakeTempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the final name into its argument, so it gets a writable copy with a closing
    // zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        return "";
    return buf.data();
}

void RemoveTree(const std::string& path) {
    // MakeTempDir returns an empty name when it fails, and that is passed over here.
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Entries(const std::string& dir, const std::vector<std::string>& except) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (std::find(except.begin(), except.end(), name) == except.end())
            names.push_back(name);
    }
    // A directory is listed in no fixed order; sorting lets tests compare the result with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

}  // namespace xdriver
