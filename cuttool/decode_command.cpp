// cuttool decode: a CUT file as a grey-level image of its pixel values as
// they are (a PNG at the fewest bits a sample that hold them all); many
// files into a directory through the batch runner.
#include <algorithm>
#include <cstring>
#include <string>

#include "batch.h"
#include "commands.h"
#include "cpu_count.h"
#include "cut_io.h"
#include "cut_values.h"
#include "image_file.h"
#include "output_file.h"

namespace cuttool {

const char decodeHelp[] =
    "Reads IN.CUT as the programs read it and writes its pixel values, unchanged,\n"
    "as a grey-level image of the header's width and height: a row that decodes\n"
    "shorter than the width is filled with 0, a longer one is cut. A PGM has 8\n"
    "bits a sample; a PNG the fewest bits (1, 2, 4 or 8) that hold every value of\n"
    "the picture exactly (1 bit for only 0 and 255, 2 bits for multiples of 85, 4\n"
    "for multiples of 17), so that encode gives the same values back; an IN.CUT\n"
    "that cannot be read twice (standard input, a pipe) gives 8 bits.\n"
    "OUT must end in .png or .pgm, unless --format names the format (for an\n"
    "output such as - or /dev/stdout). A header the converter refuses (a width\n"
    "outside 1 to 2560, a height below 1) is refused here too.\n"
    "\n"
    "Options:\n"
    "  --format png|pgm   the image format, whatever OUT's name (with\n"
    "                     --output-dir: png unless pgm is given)\n"
    "  --level N          how hard a PNG is compressed, 0 to 9 (default 4): 0\n"
    "                     stores it uncompressed (the fastest, the largest), 1\n"
    "                     compresses runs of pixels only, each level above tries\n"
    "                     harder, 9 makes the smallest file and is the slowest;\n"
    "                     every level gives the same pixels\n"
    "  --output-dir DIR   decode every IN.CUT into DIR under its own name with\n"
    "                     its extension replaced (PIC.CUT becomes PIC.png), many\n"
    "                     files in parallel, with a progress line and at the\n"
    "                     end a summary when standard error is a terminal\n" CUTTOOL_BATCH_HELP;

namespace {

// Decodes the CUT file in into the image file out.
BatchOutcome DecodeOne(const std::string& in, const std::string& out, ImageFormat format,
                       const PngSettings& png) {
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
    reader.ReadAhead();

    // Row by row: each decoded row is written at once, and only a whole
    // image reaches the name.
    auto nextRow = [&reader, &code, width](int y, uint8_t* row, std::string* problem) {
        code = reader.NextRow();
        if (code != 0) {
            *problem = reader.RowProblem(y + 1);
            return false;
        }
        const int n = std::min(reader.Count(), width);
        std::memcpy(row, reader.Pixels(), static_cast<size_t>(n));
        std::memset(row + n, 0, static_cast<size_t>(width - n));
        return true;
    };
    // A PNG at the fewest bits a sample that hold every value.
    PngSettings settings = png;
    if (format == ImageFormat::Png)
        settings.bitDepth = CutGreyDepth(in, width);
    // A large file's rows read ahead go to a PGM a band at a time, as the
    // band threads give them.
    GreyRowsWriter writeRows = nullptr;
    if (format == ImageFormat::Pgm && reader.ReadsAhead()) {
        writeRows = [&reader](const GreyBytesSink& put, std::string* problem) {
            long failedRow = 0;
            switch (reader.HandRowsTo(
                [&](const BYTE* bytes, size_t size) { return put(bytes, size, problem); },
                &failedRow)) {
                case CutReader::AheadWrite::Written:
                    return ImageWrite::Written;
                case CutReader::AheadWrite::RowFailed:
                    *problem = reader.RowProblem(failedRow);
                    return ImageWrite::SourceFailed;
                case CutReader::AheadWrite::WriteFailed:
                    break;
            }
            return ImageWrite::OutputFailed;
        };
    }
    switch (WriteGreyImage(out, format, width, height, nextRow, &outcome.message, settings,
                           writeRows)) {
        case ImageWrite::Written:
            break;
        case ImageWrite::SourceFailed:
            return outcome;
        case ImageWrite::OutputFailed:
            outcome.targetAtFault = true;
            return outcome;
    }
    outcome.status = BatchOutcome::kConverted;
    return outcome;
}

// The name of a source's image in an output directory: its last component
// with its own extension (if any) replaced; "" for standard input.
std::string ImageName(const std::string& source, ImageFormat format) {
    if (source == "-")
        return "";
    std::string name = LastComponent(source);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name.empty() ? name : name + (format == ImageFormat::Png ? ".png" : ".pgm");
}

}  // namespace

int decodeCommand(const Invocation& call) {
    Arguments args;
    if (!ParseBatchArguments(call, {"--format", "--level"}, &args))
        return kExitUsage;
    const std::string* formatOption = args.Option("--format");
    ImageFormat format = ImageFormat::Png;
    if (formatOption != nullptr) {
        if (*formatOption == "png" || *formatOption == "pgm")
            format = *formatOption == "png" ? ImageFormat::Png : ImageFormat::Pgm;
        else
            return UsageError(call, "--format must be png or pgm");
    }
    PngSettings png;
    const std::string* levelOption = args.Option("--level");
    if (levelOption != nullptr) {
        long level = 0;
        if (!ParseNumber(*levelOption, 0, kPngLevelMax, &level))
            return UsageError(call, "--level takes a number from 0 to " +
                                        std::to_string(kPngLevelMax) + ", not '" + *levelOption +
                                        "'");
        png.level = static_cast<int>(level);
    }
    BatchInputs in;
    int status = ReadBatchInputs(call, args, &in);
    if (status != kExitOk)
        return status;

    std::vector<BatchItem> items;
    if (in.outputDir == nullptr) {
        if (in.names.size() != 2)
            return UsageError(call, "needs IN.CUT and OUT");
        const std::string& out = in.names[1];
        if (formatOption == nullptr && HasExtension(out, ".pgm"))
            format = ImageFormat::Pgm;
        else if (formatOption == nullptr && !HasExtension(out, ".png"))
            return UsageError(call, "OUT must end in .png or .pgm (or give --format)");
        items.push_back({in.names[0], out});
    }
    if (levelOption != nullptr && format != ImageFormat::Png)
        return UsageError(call, "--level is for PNG images only");
    if (in.settings.verify && format != ImageFormat::Png)
        return UsageError(call, "--verify reads PNG images back, not grey maps");
    if (in.outputDir != nullptr) {
        auto name = [format](const std::string& source) { return ImageName(source, format); };
        status = OutputDirItems(call, in, name, &items);
        if (status != kExitOk)
            return status;
    }
    // The CPUs are shared among the files converted at once: a large
    // picture alone has them all, a batch that fills them one each.
    const size_t workers = std::max<size_t>(1, BatchWorkers(in.settings, items.size()));
    png.threads = static_cast<int>(std::max<long>(1, UsableCpus() / static_cast<long>(workers)));
    SetBandThreads(static_cast<int16_t>(std::min(png.threads, 0x7FFF)));
    return RunBatch(call, items, in.settings, [format, png](const BatchItem& item) {
        return DecodeOne(item.source, item.target, format, png);
    });
}

}  // namespace cuttool
