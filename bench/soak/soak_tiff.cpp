// Soak of the converter: 10 000 conversions in one process through
// ConvertFile, as one run of tiff makes them one after another: sound
// files under each mode, a file cut short, a file too short for its
// header, a target that cannot be made. Memory, descriptors, open files
// and memory blocks are measured before the first conversion, after a
// warm-up and at the end; the run fails when the end differs from the
// warm-up.
//
//   soak_tiff [CONVERSIONS]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "platform.h"
#include "soak.h"
#include "tiff.h"

namespace {

long failures = 0;

void CountError(int16_t, LPCSTR) {
    failures++;
}

// The first bytes of a file as a new file.
bool CopyPrefix(const char* from, const char* to, long bytes) {
    std::FILE* in = std::fopen(from, "rb");
    std::FILE* out = std::fopen(to, "wb");
    bool ok = in != nullptr && out != nullptr;
    for (long i = 0; ok && i < bytes; i++) {
        int c = std::fgetc(in);
        ok = c != EOF && std::fputc(c, out) != EOF;
    }
    if (in)
        std::fclose(in);
    if (out)
        ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const long conversions = argc > 1 ? std::atol(argv[1]) : 10000;
    if (!zplatform::Start(argc, argv, zplatform::HostMode::Console)) {
        std::fputs("soak_tiff: the platform cannot start\n", stderr);
        return 2;
    }
    soak::ScratchDir dir;
    hInstance = zplatform::RegisterModule(&programResources);
    LoadConversionTexts(hInstance);
    hWaitCursor = LoadCursor(0, IDC_WAIT);
    modeBModulus = 2;
    bitsPerPixel = 1;
    pixelsPerByte = 8;
    lpfnErrorReport = CountError;
    if (!soak::WritePicture("GOOD.CUT", 640, 200) || !CopyPrefix("GOOD.CUT", "SHORT.CUT", 3000) ||
        !CopyPrefix("GOOD.CUT", "BAD.CUT", 5)) {
        std::fputs("soak_tiff: cannot write the pictures\n", stderr);
        return 2;
    }

    static const int16_t modes[3] = {IDM_MODEA, IDM_MODEB, IDM_MODEC};
    const long warmUp = conversions < 100 ? conversions : 100;
    soak::Usage start = soak::Measure();
    soak::Usage warm = start;
    long converted = 0;
    long expected = 0;  // the sound files with a target that can be made
    for (long i = 0; i < conversions; i++) {
        if (i == warmUp)
            warm = soak::Measure();
        const char* source = "GOOD.CUT";
        const char* target = "OUT.TIF";
        switch (i % 10) {
            case 7:
                source = "SHORT.CUT";
                break;
            case 8:
                source = "BAD.CUT";
                break;
            case 9:
                target = "NODIR\\OUT.TIF";
                break;
        }
        expected += i % 10 < 7 ? 1 : 0;
        convMode = modes[i % 3];
        std::strcpy(sourceFileName, source);
        std::strcpy(targetFileName, target);
        converted += ConvertFile(sourceFileName, targetFileName);
    }
    soak::Usage end = soak::Measure();

    std::printf("soak_tiff: %ld conversions, %ld converted, %ld failed as expected\n", conversions,
                converted, failures);
    soak::Print("before the first:", start);
    soak::Print(("after " + std::to_string(warmUp) + ":").c_str(), warm);
    soak::Print(("after " + std::to_string(conversions) + ":").c_str(), end);
    bool flat = soak::Flat(warm, end, 256);
    bool counted = converted == expected && converted + failures == conversions;
    if (!counted)
        std::printf("soak_tiff: the conversions did not end as expected\n");
    return flat && counted ? 0 : 1;
}
