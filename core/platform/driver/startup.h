// What every start-up of the platform does, whichever driver it runs on:
// the Start of the Qt host and that of the console host share it.
#ifndef ZENDRY_PLATFORM_STARTUP_H
#define ZENDRY_PLATFORM_STARTUP_H

#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace zplatform {

// An argument list as main receives one, kept while it is in use: the
// strings, and the null-terminated vector of pointers to them.
struct ArgumentList {
    std::vector<std::string> strings;
    std::vector<char*> pointers;

    // The first argc entries of argv (at most 32767; a missing entry is
    // empty, and an empty list gets one empty string), each through
    // `convert` when one is given.
    void Assign(int argc, char** argv, std::string (*convert)(std::string_view) = nullptr);
    // Adds an argument at the end.
    void Append(std::string argument);
    int Count() const { return static_cast<int>(strings.size()); }
    char** Vector() { return pointers.data(); }

  private:
    // Points the vector at the strings.
    void Point();
};

// Takes the argument list (__argc, __argv) and the way names are read for
// this mode, and chooses the emulated display, so a ZENDRY_DISPLAY it does
// not know is reported at start-up.
void BeginStart(int argc, char** argv, HostMode mode);
// The mode the host now runs in (Mode() reports it).
void SetMode(HostMode mode);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_STARTUP_H
