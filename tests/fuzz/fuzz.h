// The fuzz targets: one body for each reader of outside input, compiled
// into every build. The replay test runs each body on its committed corpus
// (corpus/NAME/) and on the inputs of past findings (regressions/NAME/);
// with clang and -DZENDRY_FUZZ=ON each body is also a libFuzzer program,
// fuzz_NAME, that scripts/fuzz.sh runs. A body returns 0, and aborts when a
// property it checks does not hold; the sanitizers watch every access.
#ifndef ZENDRY_TESTS_FUZZ_FUZZ_H
#define ZENDRY_TESTS_FUZZ_FUZZ_H

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>

// CUT files through the reading steps, the codec and `cuttool info`.
int FuzzCutFile(const uint8_t* data, size_t size);
// A CUT file converted to TIFF under a mode (the first byte).
int FuzzConvert(const uint8_t* data, size_t size);
// Another program's image bytes pasted under a display and a type.
int FuzzPaste(const uint8_t* data, size_t size);
// DOS-style names parsed, resolved and matched.
int FuzzDosNames(const uint8_t* data, size_t size);
// `cuttool encode` of PNG or PGM bytes.
int FuzzEncode(const uint8_t* data, size_t size);
// A batch's --files-from list, with and without -0, and its report lines.
int FuzzLists(const uint8_t* data, size_t size);
// (The bodies above are linked with the converter, the ones below with the
// clipboard utility: each group is its own programs and replay test.)
// A CUT file loaded by cut under a display, a mode and a colour setting,
// drawn and saved.
int FuzzCutLoad(const uint8_t* data, size_t size);
// Another program's image bytes pasted by cut, drawn and copied back.
int FuzzCutPaste(const uint8_t* data, size_t size);

namespace zfuzz {

struct Target {
    const char* name;  // the folder of its inputs and the program's fuzz_NAME
    int (*body)(const uint8_t* data, size_t size);
};
// Every target of the group this program links, ended by a row with name
// nullptr.
extern const Target kTargets[];
const Target* FindTarget(const std::string& name);

// Aborts when the condition does not hold: a finding.
void Check(bool condition);

// This process's scratch directory (made at first use, on /dev/shm when
// there is one, removed at exit) and a file in it holding the bytes.
const std::string& ScratchDirectory();
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);

// True when the bytes declare an image of more than a million pixels in
// their header (format as Qt names it, or nullptr to tell by the bytes).
// Larger images are refused or allocated by rules that the refusal tests
// cover; fuzzing them would only slow the campaigns down.
bool DeclaresLargeImage(const uint8_t* data, size_t size, const char* format);
// The same for the image the bytes decode to (a header may declare less).
bool IsLargeImage(const QSize& size);

// Starts the platform once: without a display, or with windows under Qt's
// offscreen platform (the clipboard and drawing need it).
void StartPlatform();
void StartWindowedPlatform();

// While it lives, what the process writes to a standard stream goes
// nowhere (the tools' messages would drown the fuzzer's own).
class Silenced {
  public:
    explicit Silenced(int fd);
    ~Silenced();
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

  private:
    int fd_;
    int saved_;
};

}  // namespace zfuzz

#endif  // ZENDRY_TESTS_FUZZ_FUZZ_H
