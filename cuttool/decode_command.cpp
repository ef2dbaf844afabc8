// cuttool decode: a CUT file as an 8-bit grey-level image of its pixel
// values as they are.
#include <unistd.h>

#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <cerrno>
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
    "output such as - or /dev/stdout). A header the converter refuses (a width\n"
    "outside 1 to 2560, a height below 1) is refused here too.\n"
    "\n"
    "Options:\n"
    "  --format png|pgm   the image format, whatever OUT's name\n";

namespace {

// A device that writes straight to a descriptor and keeps the first error,
// so a failed write is reported with its reason.
class DescriptorDevice : public QIODevice {
  public:
    explicit DescriptorDevice(int fd) : fd_(fd) {}
    bool isSequential() const override { return true; }
    int Error() const { return error_; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        qint64 done = 0;
        while (error_ == 0 && done < length) {
            ssize_t put = ::write(fd_, data + done, static_cast<size_t>(length - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                error_ = errno;
            else if (put == 0)
                error_ = ENOSPC;
            else
                done += put;
        }
        return error_ == 0 ? done : -1;
    }

  private:
    int fd_;
    int error_ = 0;
};

// Writes the image to out in the given format; false with *error.
bool WriteImage(const QImage& image, const std::string& out, const char* format,
                std::string* error) {
    OutputFile output;
    if (!output.Begin(out, error))
        return false;
    DescriptorDevice device(output.Descriptor());
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QImageWriter writer(&device, format);
    bool written = writer.write(image);
    device.close();
    if (device.Error() != 0) {
        *error = WriteErrorText(device.Error());
        return false;
    }
    if (!written) {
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
