/*
 * Translates one Qt key code into a virtual key, using no state beyond its two arguments. Keypad
 * keys are tried first, then the contiguous ranges (function keys, letters, digits) by offset, and
 * last a switch for single keys; whatever matches nowhere gives 0.
 */
#include "keys.h"

#include <Qt>

namespace zplatform::host {

WORD VirtualKeyFromQt(int key, bool keypad) {
    // Must come before the plain digit range: Qt gives both sets of digits the same codes, so only
    // the flag tells them apart. Key_7 becomes VK_NUMPAD0 + 7 here, but '7' below.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<WORD>(VK_NUMPAD0 + (key - Qt::Key_0));
        switch (key) {
            case Qt::Key_Asterisk:
                return VK_MULTIPLY;
            case Qt::Key_Plus:
                return VK_ADD;
            case Qt::Key_Minus:
                return VK_SUBTRACT;
            case Qt::Key_Period:
            // The decimal key types a comma in some keyboard layouts.
            case Qt::Key_Comma:
                return VK_DECIMAL;
            case Qt::Key_Slash:
                return VK_DIVIDE;
            default:
                // Enter, or Home and the arrows with Num Lock off, go on to the tables below.
                break;  // the keypad's other keys are the ordinary ones
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    // Letter codes ignore case, so Key_C gives 'C' with or without Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>('0' + (key - Qt::Key_0));
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Backtab; the result doesn't carry the Shift.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Clear:
            return VK_CLEAR;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Select:
            return VK_SELECT;
        case Qt::Key_Printer:
            return VK_PRINT;
        case Qt::Key_Execute:
            return VK_EXECUTE;
        case Qt::Key_Print:
            // Qt's Print is the Print Screen key, unlike Printer above.
            return VK_SNAPSHOT;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Help:
            return VK_HELP;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        default:
            return 0;
    }
}

}  // namespace zplatform::host
