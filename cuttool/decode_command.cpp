// cuttool decode: a CUT file as an 8-bit grey-level image of its pixel
// values as they are; many files into a directory through the batch runner.
#include <QImage>

#include <string>

#include "batch.h"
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
    "  --format png|pgm   the image format, whatever OUT's name (with\n"
    "                     --output-dir: png unless pgm is given)\n"
    "  --output-dir DIR   decode every IN.CUT into DIR under its own name with\n"
    "                     its extension replaced (PIC.CUT becomes PIC.png), many\n"
    "                     files in parallel, with a progress line when standard\n"
    "                     error is a terminal\n" CUTTOOL_BATCH_HELP;

namespace {

// Decodes the CUT file in into the image file out.
BatchOutcome DecodeOne(const std::string& in, const std::string& out, const char* format) {
    BatchOutcome outcome;
    std::string same = SameFileProblem(in, out);
    if (!same.empty()) {
        outcome.targetAtFault = true;
        outcome.message = same;
        return outcome;
    }

    CutReader reader;
    int16_t code = reader.Open(in);
    if (code != 0) {
        outcome.message = reader.Problem(code);
        return outcome;
    }
    std::string headerProblem = reader.HeaderProblem();
    if (!headerProblem.empty()) {
        outcome.message = headerProblem;
        return outcome;
    }
    int width = reader.Header().width;
    int height = reader.Header().height;
    outcome.width = width;
    outcome.height = height;

    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull()) {
        outcome.message = SystemText(IDS_NO_MEMORY);
        return outcome;
    }
    image.fill(0);
    for (int y = 0; y < height; y++) {
        code = reader.NextRow();
        if (code != 0) {
            outcome.message = reader.Problem(code) + " (row " + std::to_string(y + 1) + ": " +
                              reader.RecordProblem() + ")";
            return outcome;
        }
        int n = reader.Count() < width ? reader.Count() : width;
        std::memcpy(image.scanLine(y), reader.Pixels(), (size_t)n);
    }

    std::string error;
    if (!WriteImage(image, out, format, &error)) {
        outcome.targetAtFault = true;
        outcome.message = error;
        return outcome;
    }
    outcome.status = BatchOutcome::kConverted;
    return outcome;
}

// The name of a source's image in an output directory: its last component
// with its own extension (if any) replaced; "" for standard input.
std::string ImageName(const std::string& source, const char* format) {
    if (source == "-")
        return "";
    std::string name = LastComponent(source);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name.empty() ? name : name + "." + format;
}

}  // namespace

int decodeCommand(const Invocation& call) {
    Arguments args;
    if (!ParseBatchArguments(call, {"--format"}, &args))
        return kExitUsage;
    const char* format = nullptr;
    if (const std::string* f = args.Option("--format")) {
        if (*f == "png" || *f == "pgm")
            format = *f == "png" ? "png" : "pgm";
        else
            return UsageError(call, "--format must be png or pgm");
    }
    BatchInputs in;
    int status = ReadBatchInputs(call, args, &in);
    if (status != kExitOk)
        return status;

    std::vector<BatchItem> items;
    if (in.outputDir != nullptr) {
        if (format == nullptr)
            format = "png";
        auto name = [format](const std::string& source) { return ImageName(source, format); };
        if (!OutputDirItems(call, in, name, &items))
            return kExitUsage;
    } else {
        if (in.names.size() != 2)
            return UsageError(call, "needs IN.CUT and OUT");
        const std::string& out = in.names[1];
        if (format == nullptr && HasExtension(out, ".png"))
            format = "png";
        else if (format == nullptr && HasExtension(out, ".pgm"))
            format = "pgm";
        if (format == nullptr)
            return UsageError(call, "OUT must end in .png or .pgm (or give --format)");
        items.push_back({in.names[0], out});
    }
    return RunBatch(call, items, in.settings, [format](const BatchItem& item) {
        return DecodeOne(item.source, item.target, format);
    });
}

}  // namespace cuttool
