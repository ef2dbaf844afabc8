// cuttool decode: a CUT file as an 8-bit grey-level image of its pixel
// values as they are.
#include <QImage>

#include <string>

#include "commands.h"
#include "cut_io.h"
#include "image_file.h"
#include "msgnums.h"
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

    const char* format = nullptr;
    if (const std::string* f = args.Option("--format")) {
        if (*f == "png" || *f == "pgm")
            format = *f == "png" ? "png" : "pgm";
        else
            return UsageError(call, "--format must be png or pgm");
    } else if (HasExtension(out, ".png")) {
        format = "png";
    } else if (HasExtension(out, ".pgm")) {
        format = "pgm";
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

    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull()) {
        Complain(in, SystemText(IDS_NO_MEMORY));
        return kExitFailed;
    }
    image.fill(0);
    for (int y = 0; y < height; y++) {
        code = reader.NextRow();
        if (code != 0) {
            Complain(in, reader.Problem(code) + " (row " + std::to_string(y + 1) + ": " +
                             reader.RecordProblem() + ")");
            return kExitFailed;
        }
        int n = reader.Count() < width ? reader.Count() : width;
        std::memcpy(image.scanLine(y), reader.Pixels(), (size_t)n);
    }

    std::string error;
    if (!WriteImage(image, out, format, &error)) {
        Complain(out, error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cuttool
