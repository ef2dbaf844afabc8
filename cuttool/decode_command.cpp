// cuttool decode: a CUT file as an 8-bit grey-level image of its pixel
// values as they are.
#include <algorithm>
#include <cstring>
#include <string>

#include "commands.h"
#include "cut_io.h"
#include "image_file.h"
#include "output_file.h"

namespace cuttool {

const char decodeHelp[] =
    "Reads IN.CUT as the programs read it and writes its pixel values, unchanged,\n"
    "as an 8-bit grey-level image of the header's width and height: a row that\n"
    "decodes shorter than the width is filled with 0, a longer one is cut.\n"
    "OUT must end in .png or .pgm, unless --format names the format (for an\n"
    "output such as - or /dev/stdout). A header the converter refuses (a width\n"
    "outside 1 to 2560, a height below 1) is refused here too.\n"
    "\n"
    "Options:\n"
    "  --format png|pgm   the image format, whatever OUT's name\n";

int decodeCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {"--format"}, &args))
        return kExitUsage;
    if (args.operands.size() != 2)
        return UsageError(call, "needs IN.CUT and OUT");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];

    ImageFormat format = ImageFormat::Png;
    if (const std::string* f = args.Option("--format")) {
        if (*f == "png" || *f == "pgm")
            format = *f == "png" ? ImageFormat::Png : ImageFormat::Pgm;
        else
            return UsageError(call, "--format must be png or pgm");
    } else if (HasExtension(out, ".png")) {
        format = ImageFormat::Png;
    } else if (HasExtension(out, ".pgm")) {
        format = ImageFormat::Pgm;
    } else {
        return UsageError(call, "OUT must end in .png or .pgm (or give --format)");
    }

    std::string same = SameFileProblem(in, out);
    if (!same.empty()) {
        Complain(out, same);
        return kExitFailed;
    }

    CutReader reader;
    int16_t code = reader.Open(in);
    if (code != 0) {
        Complain(in, reader.Problem(code));
        return kExitFailed;
    }
    std::string headerProblem = reader.HeaderProblem();
    if (!headerProblem.empty()) {
        Complain(in, headerProblem);
        return kExitFailed;
    }
    int width = reader.Header().width;
    int height = reader.Header().height;

    // Row by row: each decoded row is written at once, and only a whole
    // image reaches the name.
    auto nextRow = [&reader, &code, width](int y, uint8_t* row, std::string* problem) {
        code = reader.NextRow();
        if (code != 0) {
            *problem = reader.Problem(code) + " (row " + std::to_string(y + 1) + ": " +
                       reader.RecordProblem() + ")";
            return false;
        }
        const int n = std::min(reader.Count(), width);
        std::memcpy(row, reader.Pixels(), static_cast<size_t>(n));
        std::memset(row + n, 0, static_cast<size_t>(width - n));
        return true;
    };
    std::string error;
    switch (WriteGreyImage(out, format, width, height, nextRow, &error)) {
        case ImageWrite::Written:
            break;
        case ImageWrite::SourceFailed:
            Complain(in, error);
            return kExitFailed;
        case ImageWrite::OutputFailed:
            Complain(out, error);
            return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cuttool
