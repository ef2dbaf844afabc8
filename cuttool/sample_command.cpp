// cuttool sample: a grey-level picture of our own making, written as a CUT
// file through the same writing steps as every other CUT file.
#include <cmath>
#include <string>
#include <vector>

#include "commands.h"
#include "cut_io.h"

namespace cuttool {

const char sampleHelp[] =
    "Writes OUT.CUT, a grey-level test picture of large flat shapes that reads\n"
    "well under every conversion mode: two rings of value 0 (black under modes\n"
    "that test for zero), a diamond of values 128 and more (what a test for 128\n"
    "shows), a four by three board of odd and even squares (what the parity\n"
    "modes show), eight bands of the values' low four bits across (sixteen\n"
    "colours), seven steps of grey down, and four flat corner blocks (values\n"
    "255, 0, 128 and 1).\n"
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

// The picture of width x height pixels, made a row at a time. Each pixel's
// value is put together from independent shapes, one for each question a
// conversion mode asks of it, so that every mode shows large flat shapes:
//   zero or not      two concentric rings of 0, the rest never 0;
//   128 or more      a diamond centred in the picture;
//   odd or even      a board of 4 x 3 squares;
//   the low 4 bits   eight bands across (twice the band, plus the parity);
//   the rest         seven steps down (16 to 112), so no value is 0 by them.
// What depends on the column alone is worked out once, and the square root
// is taken only inside the rings.
class SamplePicture {
  public:
    SamplePicture(long width, long height)
        : width_(width),
          height_(height),
          blockW_(width / 8),
          blockH_(height / 6),
          radius_((width < height ? width : height) * 42 / 100),
          dx2_(static_cast<size_t>(width)),
          column_(static_cast<size_t>(width)) {
        for (long x = 0; x < width; x++) {
            long dx = x - width / 2;
            dx2_[x] = dx * dx;
            column_[x].band = static_cast<int>(x * 8 / width);
            column_[x].square = static_cast<int>(x * 4 / width);
            column_[x].across = (dx < 0 ? -dx : dx) * height;  // |dx| / width, times width x height
        }
    }

    void Row(long y, char* row) const {
        bool top = y < blockH_;
        bool bottom = y >= height_ - blockH_;
        long dy = y - height_ / 2;
        long dy2 = dy * dy;
        long down = (dy < 0 ? -dy : dy) * width_;
        int step = static_cast<int>(1 + y * 7 / height_);  // 1 to 7
        int squareRow = static_cast<int>(y * 3 / height_);
        long inside = radius_ * radius_;  // squared distances in the rings
        for (long x = 0; x < width_; x++) {
            bool left = x < blockW_;
            bool right = x >= width_ - blockW_;
            if ((top || bottom) && (left || right)) {
                // the four flat corner blocks
                row[x] = static_cast<char>(top ? (left ? 255 : 0) : (left ? 128 : 1));
                continue;
            }
            long d2 = dx2_[x] + dy2;
            if (d2 < inside && radius_ > 0) {
                long ring = SquareRoot(d2) * 5 / radius_;  // 0 to 4 from the centre
                if (ring % 2 == 1) {
                    row[x] = 0;
                    continue;
                }
            }
            const Column& c = column_[x];
            bool high = 2 * (c.across + down) < width_ * height_;  // inside the diamond
            int odd = (c.square + squareRow) % 2;
            row[x] = static_cast<char>((high ? 128 : 0) + 16 * step + 2 * c.band + odd);
        }
    }

  private:
    struct Column {
        int band;
        int square;
        long across;
    };
    long width_;
    long height_;
    long blockW_;
    long blockH_;
    long radius_;
    std::vector<long> dx2_;
    std::vector<Column> column_;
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
