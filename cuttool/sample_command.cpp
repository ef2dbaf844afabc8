// cuttool sample: a grey-level picture of our own making, written as a CUT
// file through the same writing steps as every other CUT file.
#include <cmath>
#include <string>

#include "commands.h"
#include "cut_io.h"

namespace cuttool {

const char sampleHelp[] =
    "Writes OUT.CUT, a grey-level test picture: a stepped gradient from left to\n"
    "right, concentric rings with a textured centre, and four flat corner blocks\n"
    "(values 255, 0, 128 and 1). Its values are even and odd, zero and not, so\n"
    "every conversion mode shows something.\n"
    "\n"
    "Options:\n"
    "  --width W    pixels per row, 1 to 2560 (default 320)\n"
    "  --height H   rows, 1 to 32767 (default 200)\n";

namespace {

// The whole square root of n >= 0.
long SquareRoot(long n) {
    long r = static_cast<long>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        r--;
    while ((r + 1) * (r + 1) <= n)
        r++;
    return r;
}

// The pixel value at (x, y) of a width x height picture.
int SamplePixel(long x, long y, long width, long height) {
    long blockW = width / 8;
    long blockH = height / 6;
    bool left = x < blockW;
    bool right = x >= width - blockW;
    bool top = y < blockH;
    bool bottom = y >= height - blockH;
    if (top && left)
        return 255;
    if (top && right)
        return 0;
    if (bottom && left)
        return 128;
    if (bottom && right)
        return 1;

    long radius = (width < height ? width : height) * 42 / 100;
    long dx = x - width / 2;
    long dy = y - height / 2;
    long distance = SquareRoot(dx * dx + dy * dy);
    if (radius > 0 && distance < radius) {
        if (distance < radius / 5)
            return static_cast<int>(((x * 7) ^ (y * 13)) & 0xFF);  // texture
        long ring = distance * 10 / radius;
        return static_cast<int>(ring % 2 == 1 ? 201 + ring * 4 : 40 + ring * 9);
    }
    return static_cast<int>(16 * (x * 16 / width));  // gradient in 16 flat steps
}

}  // namespace

int sampleCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {"--width", "--height"}, &args))
        return kExitUsage;
    if (args.operands.size() != 1)
        return UsageError(call, "needs OUT.CUT");
    long width = 320;
    long height = 200;
    if (const std::string* w = args.Option("--width")) {
        if (!ParseNumber(*w, 1, CUT_ROW_MAX, &width))
            return UsageError(call, "--width must be a number from 1 to 2560");
    }
    if (const std::string* h = args.Option("--height")) {
        if (!ParseNumber(*h, 1, 32767, &height))
            return UsageError(call, "--height must be a number from 1 to 32767");
    }

    const std::string& out = args.operands[0];
    auto fillRow = [width, height](int y, char* row) {
        for (long x = 0; x < width; x++)
            row[x] = static_cast<char>(SamplePixel(x, y, width, height));
    };
    int rowsCut = 0;
    std::string error;
    if (!WriteCutPicture(out, (int16_t)width, (int16_t)height, fillRow, &rowsCut, &error)) {
        Complain(out, error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cuttool
