// Message boxes: shown by the host as a modal box, printed in console mode,
// or answered by the test responder.
#include <cstdio>
#include <functional>
#include <vector>

#include "driver.h"
#include "platform.h"
#include "responder.h"
#include "queue.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

// The caption a box gets when the program gives none, nor is any program
// registered whose module could name it.
constexpr const char* kUnnamedCaption = "Error";

struct MessageBoxState {
    std::function<int16_t(const testing::MessageBoxCall&)> responder;
    std::vector<testing::MessageBoxCall> shown;
    bool open = false;
};

MessageBoxState& M() {
    static MessageBoxState m;
    return m;
}

// The buttons of a box, left to right; empty for a style with no button set.
std::vector<int16_t> ButtonsOf(WORD style) {
    switch (style & 0x000F) {
        case MB_OK:
            return {IDOK};
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {};
    }
}

// MB_DEFBUTTON2 and MB_DEFBUTTON3 name the second and third button; a
// button the box does not have leaves the first as the default.
int16_t DefaultButtonOf(WORD style, const std::vector<int16_t>& buttons) {
    const size_t index = (style >> 8) & 0x000F;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

// Escape (and the close button) answer Cancel where the box has one, OK on
// a box with OK alone, and nothing on the others (Yes/No, Abort/Retry/Ignore).
int16_t EscapeButtonOf(const std::vector<int16_t>& buttons) {
    for (int16_t b : buttons) {
        if (b == IDCANCEL)
            return IDCANCEL;
    }
    return buttons.size() == 1 && buttons.front() == IDOK ? IDOK : 0;
}

// Clears the open flag however the box ends.
struct OpenBox {
    OpenBox() { M().open = true; }
    ~OpenBox() { M().open = false; }
};

}  // namespace

void ResetMessageBoxes() {
    M() = MessageBoxState{};
}

namespace testing {

void SetMessageBoxResponder(std::function<int16_t(const MessageBoxCall&)> responder) {
    M().responder = std::move(responder);
}

std::vector<MessageBoxCall> TakeMessageBoxes() {
    std::vector<MessageBoxCall> shown = std::move(M().shown);
    M().shown.clear();
    return shown;
}

}  // namespace testing
}  // namespace zplatform

using namespace zplatform;

// The button chosen; 0 when no box can be shown: another box is open, the
// owner is not a window, or the style names no button set. While the box
// is up every other window keeps getting its messages, WM_PAINT included.
int16_t FAR PASCAL MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, WORD wType) {
    if (M().open)
        return 0;
    Window* owner = WindowOf(hWndParent);
    if (hWndParent != 0 && owner == nullptr)
        return 0;
    const std::vector<int16_t> buttons = ButtonsOf(wType);
    if (buttons.empty())
        return 0;
    OpenBox open;

    // No caption: the program's module names the box (its owner's, or the
    // program's when it has none).
    const std::string moduleName = ModuleNameOf(hWndParent);
    const std::string defaultCaption = moduleName.empty() ? kUnnamedCaption : moduleName;
    testing::MessageBoxCall call{hWndParent, lpText ? lpText : "",
                                 lpCaption ? lpCaption : defaultCaption, wType};
    if (M().shown.size() < 1024)
        M().shown.push_back(call);  // bounded: a long run asks many questions
    const int16_t defaultButton = DefaultButtonOf(wType, buttons);

    if (M().responder) {
        // The box is up: what waits is delivered, as the box's own loop would.
        PumpPending();
        auto responder = M().responder;  // a copy: the responder may replace itself
        return responder(call);
    }
    if (Mode() == HostMode::Console || !Driver().running()) {
        std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
        std::fflush(stderr);
        return defaultButton;
    }

    const HostDriver& driver = Driver();
    MessageBoxRequest request;
    request.owner = owner != nullptr ? hWndParent : 0;
    request.text = call.text;
    // An empty caption would leave the window system to title the box with
    // the file name the program was started under: the module's name stands
    // in for it.
    request.caption = call.caption.empty() ? defaultCaption : call.caption;
    request.style = wType;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.escapeButton = EscapeButtonOf(buttons);
    HostMessageBox* box = driver.showMessageBox(request);
    if (box == nullptr)
        return 0;
    // The box shows the arrow whatever the program's cursor is.
    CursorShape shape = CursorShape::Arrow;
    CursorShapeOf(CurrentCursorHandle(), &shape);
    driver.showCursorShape(CursorShape::Arrow);
    RunModalLoop([&driver, box] { return driver.messageBoxAnswer(box) != 0; });
    int16_t answer = driver.messageBoxAnswer(box);
    driver.closeMessageBox(box);
    driver.showCursorShape(CurrentCursorHandle() != 0 ? shape : CursorShape::None);
    // The quit message ended the box's loop before anyone answered it.
    if (answer == 0)
        answer = request.escapeButton != 0 ? request.escapeButton : defaultButton;
    return answer;
}

void FAR PASCAL MessageBeep(WORD /*wType*/) {
    if (Mode() == HostMode::Windowed)
        Driver().beep();
}
