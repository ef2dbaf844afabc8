// cuttool encode: an image's values written as a CUT file, exactly as the
// clipboard utility writes one.
#include <string>

#include "commands.h"
#include "cut_io.h"
#include "cutcodec.h"
#include "image_file.h"
#include "output_file.h"

namespace cuttool {

// Turns a PNG image or a portable map into a CUT file, one row at a time. encodeCommand checks the
// arguments and both names, opens the image and refuses a size the file cannot hold, all before it
// asks for any output. WriteCutPicture then drives the work: it asks fillRow for a row, which
// takes the next one from the ImageValueReader and, unless --cut-rows is given, makes sure that it
// fits a record. The flag inputFailed, shared with fillRow, decides whether an error is reported
// under the image's name or the output's.
const char encodeHelp[] =
    "Reads IN (a PNG image, or a portable map: PBM, PGM, PPM or PNM; - for\n"
    "standard input) and writes OUT.CUT: the header (width, height, 0), then one\n"
    "record per row, each encoded with the codec's capacity of 2560 bytes.\n"
    "\n"
    "The pixel values are the image's samples as its format defines them: black\n"
    "is 0 and white 255 at any depth (a PBM's 1 is black, a one-bit grey PNG's 1\n"
    "is white), a grey sample of 0 to its maximum is scaled to 0 to 255, and a\n"
    "colour (a palette's too) becomes its ITU-R BT.601 luma, 0.299 R + 0.587 G +\n"
    "0.114 B, rounded; an alpha channel is ignored. Images wider than 2560 pixels\n"
    "or higher than 32767 rows are refused. A row whose record would reach the\n"
    "capacity before its last pixel cannot be stored whole: then nothing is\n"
    "written and the exit status is 1, unless --cut-rows is given.\n"
    "\n"
    "  --raw       keep each pixel's sample as the file holds it: a palette\n"
    "              index, a grey sample unscaled (a two-bit grey PNG gives 0 to\n"
    "              3), a PBM's bit (1 for black); an image of colour or 16-bit\n"
    "              samples has no such value and is refused\n"
    "  --cut-rows  write such rows cut short, as the programs can: each keeps\n"
    "              only the pixels encoded by then (its record ends with 0x80);\n"
    "              the number of such rows is reported\n";

namespace {

// The largest picture a CUT file holds.
constexpr int kMaxRows = 32767;

}  // namespace

int encodeCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {}, {"--cut-rows", "--raw"}, &args))
        return kExitUsage;
    const bool cutRows = args.Option("--cut-rows") != nullptr;
    const ImageValues values =
        args.Option("--raw") != nullptr ? ImageValues::Raw : ImageValues::Scaled;
    if (args.operands.size() != 2)
        return UsageError(call, "needs IN and OUT.CUT");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    bool image = in == "-";
    // Only the name is judged here, and standard input passes without an extension.
    // ImageValueReader::Open tells the format from the first bytes, so a PNG named .pgm is still
    // read as a PNG.
    for (const char* ext : {".png", ".pbm", ".pgm", ".ppm", ".pnm"})
        image = image || HasExtension(in, ext);
    if (!image)
        return UsageError(call,
                          "IN must be a PNG image or a portable map (.png, .pbm, .pgm, .ppm or "
                          ".pnm)");
    // Rows are read while the output is being written, so one file under both names is refused
    // before the reading begins.
    std::string same = SameFileProblem(in, out);
    if (!same.empty()) {
        Complain(out, same);
        return kExitFailed;
    }
    std::string inPath;
    if (!HostPath(InputName(in), &inPath)) {
        Complain(in, "cannot read the image (not a file name)");
        return kExitFailed;
    }

    // Row by row: the reader decodes each row as the writer asks for it.
    ImageValueReader reader;
    std::string error;
    if (!reader.Open(inPath, &error, values)) {
        Complain(in, error);
        return kExitFailed;
    }
    // This check and the next keep both int16_t casts below exact: 32767 rows is the largest value
    // an int16_t holds.
    if (reader.Width() > CUT_ROW_MAX) {
        Complain(in, "the image is " + std::to_string(reader.Width()) +
                         " pixels wide; a CUT row holds at most " + std::to_string(CUT_ROW_MAX));
        return kExitFailed;
    }
    if (reader.Height() > kMaxRows) {
        Complain(in, "the image is " + std::to_string(reader.Height()) +
                         " pixels high; a CUT file holds at most 32767 rows");
        return kExitFailed;
    }

    int rowsCut = 0;
    bool inputFailed = false;
    const int16_t width = (int16_t)reader.Width();
    // Unless cut rows are asked for, each row is tried in the codec before
    // it is handed over: the first that would lose pixels ends the write,
    // and nothing reaches the name.
    static char trial[CUT_RECORD_MAX];
    auto fillRow = [&reader, &inputFailed, cutRows, width](int y, char* row, std::string* problem) {
        inputFailed = !reader.ReadRow(reinterpret_cast<uint8_t*>(row), problem);
        // A failed read ends the write. A row that surely fits skips the cost of a trial encoding,
        // and with --cut-rows no row is tried.
        if (inputFailed || cutRows || CutLineSurelyFits(row, width, CUT_RECORD_MAX))
            return !inputFailed;
        // Only the verdict is wanted, and the record in trial is dropped. EncodedLineIsCut takes
        // no argument and speaks of the latest encoding, so nothing may be encoded between the two
        // calls.
        EncodeCutLine(trial, CUT_RECORD_MAX, row, width);
        if (!EncodedLineIsCut())
            return true;
        // The codec leaves its place in cutLine, taken here as the last pixel encoded: an offset
        // of 99 from the row's start means 100 pixels kept.
        const long kept = static_cast<long>(cutLine.pixelRow - row) + 1;
        *problem = "row " + std::to_string(y + 1) + " does not fit a CUT record: only " +
                   std::to_string(kept) + " of its " + std::to_string(width) +
                   " pixels fit the record's " + std::to_string(CUT_RECORD_MAX) +
                   " bytes; nothing written (--cut-rows writes such rows cut short)";
        // The read succeeded, but the image's row is the cause, so the error goes under the
        // image's name.
        inputFailed = true;
        return false;
    };
    if (!WriteCutPicture(out, width, (int16_t)reader.Height(), fillRow, &rowsCut, &error)) {
        Complain(inputFailed ? in : out, error);
        return kExitFailed;
    }
    if (rowsCut > 0)
        Complain(out, std::to_string(rowsCut) + (rowsCut == 1 ? " row was" : " rows were") +
                          " cut short at the record capacity of 2560 bytes");
    return kExitOk;
}

}  // namespace cuttool
