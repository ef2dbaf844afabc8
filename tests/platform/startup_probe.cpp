// A program that prints what the platform's start-up handed to WinMain;
// with PROBE_OPENS set, also what its first argument, upper-cased as the
// programs do, opens.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources.h"

static const StringResource probeStrings[] = {{1, "probe"}};

const ResourceModule programResources = {
    {"PROBE", "Start-up probe", "The probe needs a display.\nSecond line.\n", 1024, 8192, nullptr,
     0},
    probeStrings,
    1,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
};

// The exit status 7 differs from the 1 of a start without a display, so a caller can tell that
// WinMain ran.
int16_t PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpCmdLine, int16_t nCmdShow) {
    char text[16];
    // The instance is shown by loading a string through it: "probe" appears only if the handle
    // leads to this module's resources.
    LoadString(hInstance, 1, text, sizeof text);
    std::printf("instance=%s prev=%d show=%d cmdline=[%s] argc=%d", text, hPrevInstance, nCmdShow,
                lpCmdLine, __argc);
    for (int i = 1; i < __argc; ++i)
        std::printf(" argv%d=[%s]", i, __argv[i]);
    std::printf(" colors=%d\n", GetDeviceCaps(0, NUMCOLORS));
    if (std::getenv("PROBE_OPENS") != nullptr && __argc > 1) {
        std::string name = __argv[1];
        AnsiUpper(name.data());
        OFSTRUCT of;
        char content[256] = {};
        HFILE h = OpenFile(name.c_str(), &of, OF_READ);
        if (h != HFILE_ERROR) {
            // Reads at most 255 bytes into the zeroed buffer, so the text stays terminated; after
            // a failed open it prints as "opens=[]".
            _lread(h, content, sizeof content - 1);
            _lclose(h);
        }
        std::printf("opens=[%s]\n", content);
    }
    return 7;
}
