// cuttool thumbnail: a small PNG picture of a CUT file, for file managers.
// It runs unattended on every CUT file a user browses, so a hostile file
// fails fast and cleanly: the header is checked before any row is read, the
// rows are read one at a time, and memory stays within the thumbnail's own
// size whatever the picture's.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "cut_io.h"
#include "image_file.h"
#include "output_file.h"

namespace cuttool {

const char thumbnailHelp[] =
    "Reads IN.CUT as the programs read it and writes OUT.PNG, a grey-level picture\n"
    "of its pixel values (as decode writes them) that fits SIZE x SIZE pixels with\n"
    "the aspect kept: each pixel of the thumbnail is the mean of the pixels it\n"
    "covers. A picture that fits already keeps its size.\n"
    "\n"
    "A header out of range (a width other than 1 to 2560, a height below 1) is\n"
    "refused before any row is read; a row that cannot be read fails the command,\n"
    "and OUT.PNG is then left as it was. File managers run this command through\n"
    "the thumbnailer entry installed with the programs. OUT.PNG is written beside\n"
    "its name and renamed into place, except when it exists as an empty file: that\n"
    "one is written in place, for a host that made it and reads it back through\n"
    "its own open file (it is emptied again when the command fails). An OUT.PNG\n"
    "that is IN.CUT, by whatever name, is refused.\n"
    "\n"
    "Options:\n"
    "  -s, --size SIZE   the largest width and height, 1 to 1024 (default 128)\n";

namespace {

constexpr long kDefaultSize = 128;
constexpr long kMaxSize = 1024;

// The thumbnail's width and height for a picture of width x height that
// must fit size x size: the picture's own when it fits, else scaled down
// with the aspect kept (rounded, at least 1).
void FitSize(int width, int height, int size, int* outWidth, int* outHeight) {
    if (width <= size && height <= size) {
        *outWidth = width;
        *outHeight = height;
    } else if (width >= height) {
        *outWidth = size;
        *outHeight = (int)(((long long)height * size + width / 2) / width);
    } else {
        *outHeight = size;
        *outWidth = (int)(((long long)width * size + height / 2) / height);
    }
    if (*outWidth < 1)
        *outWidth = 1;
    if (*outHeight < 1)
        *outHeight = 1;
}

}  // namespace

int thumbnailCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {"-s", "--size"}, &args))
        return kExitUsage;
    if (args.operands.size() != 2)
        return UsageError(call, "needs IN.CUT and OUT.PNG");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    long size = kDefaultSize;
    for (const auto& option : args.options) {
        if (!ParseNumber(option.second, 1, kMaxSize, &size))
            return UsageError(call, option.first + " must be a whole number from 1 to " +
                                        std::to_string(kMaxSize));
    }

    // Never over the picture itself, by whatever name.
    std::string same = SameFileProblem(in, out);
    if (!same.empty()) {
        Complain(out, same);
        return kExitFailed;
    }

    CutReader reader;
    int16_t code = reader.Open(in);
    if (code != 0) {
        Complain(in, SystemText(code));
        return kExitFailed;
    }
    int width = reader.Header().width;
    int height = reader.Header().height;
    code = reader.HeaderCheck();
    if (code != 0) {
        Complain(in, SystemText(code) + " (a picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels)");
        return kExitFailed;
    }

    int outWidth, outHeight;
    FitSize(width, height, (int)size, &outWidth, &outHeight);
    // At most 1024 x 1024 bytes, whatever the picture's size.
    std::vector<uint8_t> image((size_t)outWidth * (size_t)outHeight, 0);

    // Column x of the picture falls into column columnOf[x] of the thumbnail,
    // row y into row y * outHeight / height; a thumbnail pixel is the mean of
    // its cell.
    std::vector<uint16_t> columnOf((size_t)width);
    std::vector<uint32_t> columnsIn((size_t)outWidth, 0);
    for (int x = 0; x < width; x++) {
        columnOf[(size_t)x] = (uint16_t)((long long)x * outWidth / width);
        columnsIn[columnOf[(size_t)x]]++;
    }
    std::vector<uint64_t> sums((size_t)outWidth, 0);
    int rowsIn = 0;
    int outRow = 0;
    auto putRow = [&] {
        uint8_t* line = image.data() + (size_t)outRow * (size_t)outWidth;
        for (int i = 0; i < outWidth; i++) {
            uint64_t cell = (uint64_t)columnsIn[(size_t)i] * (uint64_t)rowsIn;
            line[i] = (uint8_t)((sums[(size_t)i] + cell / 2) / cell);
            sums[(size_t)i] = 0;
        }
        rowsIn = 0;
    };

    for (int y = 0; y < height; y++) {
        code = reader.NextRow();
        if (code != 0) {
            Complain(in, reader.RowProblem(y + 1));
            return kExitFailed;
        }
        int row = (int)((long long)y * outHeight / height);
        if (row != outRow) {
            putRow();
            outRow = row;
        }
        // A row that decodes shorter than the width is 0 beyond its end.
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(reader.Pixels());
        int n = reader.Count() < width ? reader.Count() : width;
        for (int x = 0; x < n; x++)
            sums[columnOf[(size_t)x]] += pixels[x];
        rowsIn++;
    }
    putRow();

    // A file manager's host may have made the output an empty file that it
    // reads back through its own descriptor: that file is written in place.
    WriteEmptyOutputsInPlace(true);
    std::string error;
    auto nextRow = [&image, outWidth](int y, uint8_t* row, std::string*) {
        std::memcpy(row, image.data() + (size_t)y * (size_t)outWidth, (size_t)outWidth);
        return true;
    };
    if (WriteGreyImage(out, ImageFormat::Png, outWidth, outHeight, nextRow, &error) !=
        ImageWrite::Written) {
        Complain(out, error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cuttool
