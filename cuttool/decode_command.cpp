// cuttool decode: a CUT file as an 8-bit grey-level image of its pixel
// values as they are.
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <cstring>
#include <string>

#include "commands.h"
#include "cut_io.h"
#include "msgnums.h"
#include "output_file.h"

namespace cuttool {

const char decodeHelp[] =
    "Reads IN.CUT as the programs read it and writes its pixel values, unchanged,\n"
    "as an 8-bit grey-level image of the header's width and height: a row that\n"
    "decodes shorter than the width is filled with 0, a longer one is cut.\n"
    "OUT must end in .png or .pgm, unless --format names the format (for an\n"
    "output such as /dev/stdout).\n"
    "\n"
    "Options:\n"
    "  --format png|pgm   the image format, whatever OUT's name\n";

namespace {

// Images this large are refused rather than allocated.
constexpr long long kMaxImagePixels = 1LL << 28;

// Writes the image to out in the given format; false with *error.
bool WriteImage(const QImage& image, const std::string& out, const char* format,
                std::string* error) {
    OutputFile output;
    if (!output.Begin(out, error))
        return false;
    QFile file(QString::fromStdString(output.WritePath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = SystemText(IDS_FILE_NOT_FOUND) + " (" + file.errorString().toStdString() + ")";
        return false;
    }
    QImageWriter writer(&file, format);
    bool written = writer.write(image);
    QFileDevice::FileError fileError = file.error();
    std::string fileMessage = file.errorString().toStdString();
    file.close();
    if (!written || fileError != QFileDevice::NoError) {
        if (fileError == QFileDevice::ResourceError)
            *error = SystemText(IDS_DISK_FULL);
        else if (fileError != QFileDevice::NoError)
            *error = "cannot write the image (" + fileMessage + ")";
        else
            *error = "cannot write the image (" + writer.errorString().toStdString() + ")";
        return false;
    }
    return output.Commit(error);
}

}  // namespace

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

    CutReader reader;
    int16_t code = reader.Open(in);
    if (code != 0) {
        Complain(in, SystemText(code));
        return kExitFailed;
    }
    int width = reader.Header().width;
    int height = reader.Header().height;
    if (width < 1 || height < 1) {
        Complain(in, "cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels: width and height must be at least 1");
        return kExitFailed;
    }
    if ((long long)width * height > kMaxImagePixels) {
        Complain(in, "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is too large (at most " + std::to_string(kMaxImagePixels) +
                         " pixels)");
        return kExitFailed;
    }

    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull()) {
        Complain(in, SystemText(IDS_NO_MEMORY));
        return kExitFailed;
    }
    image.fill(0);
    for (int y = 0; y < height; y++) {
        code = reader.NextRow();
        if (code != 0) {
            Complain(in, SystemText(code) + " (row " + std::to_string(y + 1) + ": " +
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
