// What the clipboard utility's fuzz bodies share: the program's start-up
// without its message loop, the display they run under, drawing the
// picture, and the check that nothing is left behind.
#ifndef ZENDRY_TESTS_FUZZ_CUTSUPPORT_H
#define ZENDRY_TESTS_FUZZ_CUTSUPPORT_H

namespace cutfuzz {

// The messages shown since the count was last set to 0.
extern int errorsShown;
// The questions asked since the count was last set to 0; each is answered
// Yes (a save of rows cut short goes on, so the file it writes is read
// back).
extern int questionsAsked;

// The platform under Qt's offscreen platform, the program's instance, its
// fixed texts, class and main window, once.
void Setup();
// 0 mono, 1 ega, 2 vga256; the program reads the display's format again.
void ChooseDisplay(int display);
// The picture's bitmap under the current colour setting, drawn into a
// memory bitmap of the display's format as a paint draws it, and deleted.
void Draw();
// No file open, no global block but the picture buffer, no bitmap or
// device context but what the clipboard keeps.
void CheckNothingLeft();

}  // namespace cutfuzz

#endif  // ZENDRY_TESTS_FUZZ_CUTSUPPORT_H
