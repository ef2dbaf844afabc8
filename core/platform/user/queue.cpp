// The message queue: posted messages, the quit message and synthesised
// paint messages; GetMessage and its friends; the modal loops.
#include "queue.h"

#include <deque>

#include "driver.h"
#include "menu.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

// The platform's queue was small; ours is large, but bounded so a program
// that posts without end fails a post instead of growing without end.
constexpr size_t kQueueLimit = 65536;
// Key messages whose details (modifiers, text) are remembered once taken.
constexpr size_t kKeyMemory = 64;
// PumpPending gives up after this many messages, so a program that posts a
// message for every message it gets cannot hold a test forever.
constexpr int kPumpLimit = 100000;

struct Posted {
    MSG msg{};
    bool key = false;
    KeyInfo info;
};

struct Queue {
    std::deque<Posted> posted;
    bool quit = false;
    int16_t quitCode = 0;
    DWORD clock = 0;
    std::deque<std::pair<DWORD, KeyInfo>> keys;  // taken key messages, newest last
};

Queue& Q() {
    static Queue q;
    return q;
}

bool Post(HWND hwnd, WORD msg, WORD wParam, LONG lParam, const KeyInfo* info, bool front) {
    Queue& q = Q();
    if (q.posted.size() >= kQueueLimit)
        return false;
    Posted p;
    p.msg.hwnd = hwnd;
    p.msg.message = msg;
    p.msg.wParam = wParam;
    p.msg.lParam = lParam;
    p.msg.time = ++q.clock;
    if (info) {
        p.key = true;
        p.info = *info;
    }
    if (front)
        q.posted.push_front(std::move(p));
    else
        q.posted.push_back(std::move(p));
    return true;
}

bool IsKeyMessage(WORD m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

enum class Step { Handled, Quit, Idle };

// One step of a modal loop or of a pump.
Step PumpStep(bool wait) {
    Driver().processEvents(false);
    MSG msg{};
    switch (TakeMessage(&msg)) {
        case Taken::Message:
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            return Step::Handled;
        case Taken::Quit:
            RequeueQuit(static_cast<int16_t>(msg.wParam));
            return Step::Quit;
        case Taken::Nothing:
            break;
    }
    if (wait && Driver().running()) {
        Driver().processEvents(true);
        return Step::Handled;
    }
    return Step::Idle;
}

}  // namespace

Taken TakeMessage(MSG* out) {
    Queue& q = Q();
    while (!q.posted.empty()) {
        Posted p = std::move(q.posted.front());
        q.posted.pop_front();
        // Messages for a window that has gone are dropped with it.
        if (p.msg.hwnd != 0 && WindowOf(p.msg.hwnd) == nullptr)
            continue;
        if (p.key) {
            q.keys.emplace_back(p.msg.time, p.info);
            if (q.keys.size() > kKeyMemory)
                q.keys.pop_front();
        }
        *out = p.msg;
        return Taken::Message;
    }
    if (q.quit) {
        q.quit = false;
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WORD>(q.quitCode);
        out->time = ++q.clock;
        return Taken::Quit;
    }
    if (HWND h = NextWindowToPaint()) {
        *out = MSG{};
        out->hwnd = h;
        out->message = WM_PAINT;
        out->time = ++q.clock;
        return Taken::Message;
    }
    return Taken::Nothing;
}

void RequeueQuit(int16_t exitCode) {
    Q().quit = true;
    Q().quitCode = exitCode;
}

bool PumpOne(bool wait) {
    return PumpStep(wait) != Step::Quit;
}

bool RunModalLoop(const std::function<bool()>& done) {
    while (!done()) {
        switch (PumpStep(true)) {
            case Step::Handled:
                break;
            case Step::Quit:
                return false;
            case Step::Idle:
                // No host, so nothing can ever end the loop.
                return false;
        }
    }
    return true;
}

bool PumpPending() {
    for (int i = 0; i < kPumpLimit; ++i) {
        switch (PumpStep(false)) {
            case Step::Handled:
                break;
            case Step::Quit:
                return false;
            case Step::Idle:
                return true;
        }
    }
    return true;
}

void PostKeyMessage(HWND hwnd, WORD msg, WORD virtualKey, const KeyInfo& info) {
    if (!IsKeyMessage(msg))
        return;
    DWORD lParam = 1;  // repeat count
    if (info.alt)
        lParam |= 1u << 29;
    if (msg == WM_KEYUP || msg == WM_SYSKEYUP)
        lParam |= 3u << 30;
    Post(hwnd, msg, virtualKey, static_cast<LONG>(lParam), &info, false);
}

KeyInfo KeyInfoOf(const MSG* msg) {
    if (msg == nullptr || !IsKeyMessage(msg->message))
        return KeyInfo{};
    for (auto it = Q().keys.rbegin(); it != Q().keys.rend(); ++it) {
        if (it->first == msg->time)
            return it->second;
    }
    return KeyInfo{};
}

void ResetQueue() {
    Q() = Queue{};
}

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL PostMessage(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam) {
    if (hWnd != 0 && WindowOf(hWnd) == nullptr)
        return FALSE;
    return Post(hWnd, wMsg, wParam, lParam, nullptr, false) ? TRUE : FALSE;
}

void FAR PASCAL PostQuitMessage(int16_t nExitCode) {
    RequeueQuit(nExitCode);
}

// Posted messages first, then the quit message, then WM_PAINT for a window
// with something to paint; otherwise waits in the host's event loop. With
// no host at all nothing could ever arrive, so an empty queue ends the
// loop as the quit message would. Every message of the program is returned:
// the window and range filters are not applied.
BOOL FAR PASCAL GetMessage(LPMSG lpMsg, HWND hWnd, WORD wMsgFilterMin, WORD wMsgFilterMax) {
    MSG local{};
    MSG* out = lpMsg ? lpMsg : &local;
    (void)hWnd;
    (void)wMsgFilterMin;
    (void)wMsgFilterMax;
    for (;;) {
        Driver().processEvents(false);
        switch (TakeMessage(out)) {
            case Taken::Message:
                return TRUE;
            case Taken::Quit:
                return FALSE;
            case Taken::Nothing:
                break;
        }
        if (!Driver().running()) {
            *out = MSG{};
            out->message = WM_QUIT;
            return FALSE;
        }
        Driver().processEvents(true);
    }
}

// A key that types a character posts WM_CHAR (WM_SYSCHAR with Alt) to come
// next.
BOOL FAR PASCAL TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr)
        return FALSE;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)
        return FALSE;
    const KeyInfo info = KeyInfoOf(lpMsg);
    if (info.text.size() != 1)
        return FALSE;
    const char16_t c = info.text[0];
    if (c == 0 || c > 0xFF)
        return FALSE;
    const WORD charMsg = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    return Post(lpMsg->hwnd, charMsg, c, lpMsg->lParam, nullptr, true) ? TRUE : FALSE;
}

LONG FAR PASCAL DispatchMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr)
        return 0;
    Window* w = WindowOf(lpMsg->hwnd);
    if (w == nullptr)
        return 0;
    if (lpMsg->message == WM_PAINT) {
        DeliverPaint(lpMsg->hwnd);
        return 0;
    }
    if (MenuModeMessage(lpMsg))
        return 0;
    return CallWindow(w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LONG FAR PASCAL SendMessage(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return 0;
    return CallWindow(w, wMsg, wParam, lParam);
}
