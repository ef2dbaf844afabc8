// cuttool sample: a grey-level picture of our own making, written as a CUT
// file through the same writing steps as every other CUT file.
#include <cmath>
#include <string>
#include <vector>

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

// The picture of width x height pixels, made a row at a time: what depends
// on the column alone (the gradient and the horizontal distance from the
// centre) is worked out once, and the square root is taken only inside the
// rings.
class SamplePicture {
  public:
    SamplePicture(long width, long height)
        : width_(width),
          height_(height),
          blockW_(width / 8),
          blockH_(height / 6),
          radius_((width < height ? width : height) * 42 / 100),
          gradient_(static_cast<size_t>(width)),
          dx2_(static_cast<size_t>(width)) {
        for (long x = 0; x < width; x++) {
            gradient_[x] = static_cast<char>(16 * (x * 16 / width));  // 16 flat steps
            long dx = x - width / 2;
            dx2_[x] = dx * dx;
        }
    }

    void Row(long y, char* row) const {
        bool top = y < blockH_;
        bool bottom = y >= height_ - blockH_;
        long dy = y - height_ / 2;
        long dy2 = dy * dy;
        long inside = radius_ > 0 ? radius_ * radius_ : 0;  // squared distances in the rings
        for (long x = 0; x < width_; x++) {
            bool left = x < blockW_;
            bool right = x >= width_ - blockW_;
            if ((top || bottom) && (left || right)) {
                // the four flat corner blocks
                row[x] = static_cast<char>(top ? (left ? 255 : 0) : (left ? 128 : 1));
                continue;
            }
            long d2 = dx2_[x] + dy2;
            if (d2 >= inside) {
                row[x] = gradient_[x];
                continue;
            }
            long distance = SquareRoot(d2);
            if (distance < radius_ / 5) {
                row[x] = static_cast<char>(((x * 7) ^ (y * 13)) & 0xFF);  // texture
            } else {
                long ring = distance * 10 / radius_;
                row[x] = static_cast<char>(ring % 2 == 1 ? 201 + ring * 4 : 40 + ring * 9);
            }
        }
    }

  private:
    long width_;
    long height_;
    long blockW_;
    long blockH_;
    long radius_;
    std::vector<char> gradient_;
    std::vector<long> dx2_;
};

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
    SamplePicture picture(width, height);
    auto fillRow = [&picture](int y, char* row, std::string*) {
        picture.Row(y, row);
        return true;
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
