// The message queue as the rest of the platform sees it: modal loops
// (message boxes, dialogs) keep delivering messages to every window through
// these, WM_PAINT included, and the host posts what a person does.
#ifndef ZENDRY_PLATFORM_USER_QUEUE_H
#define ZENDRY_PLATFORM_USER_QUEUE_H

#include <functional>
#include <string>

#include "windows.h"
#include "hostcalls.h"

namespace zplatform {

// Handles at most one message: a posted one first, then a WM_PAINT for a
// window that needs painting. With `wait`, waits in the host's event loop
// when there is none. False when the quit message is waiting; it stays
// waiting, for the program's own loop.
bool PumpOne(bool wait);

// A modal loop: handles messages (waiting when there are none) until `done`
// returns true. False when the quit message ended the loop (it stays
// waiting, for the program's own loop).
bool RunModalLoop(const std::function<bool()>& done);

// Delivers every message pending now, without waiting. False when the quit
// message is waiting.
bool PumpPending();

// PostKeyMessage, which the host calls, is in hostcalls.h; KeyInfo in plain.h.

// The key information of a message taken from the queue (by its time
// stamp); the modifiers are all off for a message not taken from the queue.
KeyInfo KeyInfoOf(const MSG* msg);

// Takes the next message as GetMessage does, without waiting: a posted one,
// then the quit message, then a WM_PAINT.
enum class Taken { Message, Quit, Nothing };
Taken TakeMessage(MSG* msg);
// Puts a quit message taken by TakeMessage back, for the program's own loop.
void RequeueQuit(int16_t exitCode);

// Empties the queue and forgets the quit message (Reset).
void ResetQueue();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_QUEUE_H
