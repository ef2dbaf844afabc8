// cuttool encode: an image's 8-bit values written as a CUT file, exactly as
// the clipboard utility writes one.
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <string>

#include "commands.h"
#include "cut_io.h"
#include "msgnums.h"
#include "output_file.h"

namespace cuttool {

const char encodeHelp[] =
    "Reads IN (a .png or .pgm image) and writes OUT.CUT: the header (width,\n"
    "height, 0), then one record per row, each encoded with the codec's capacity\n"
    "of 2560 bytes. The pixel values are the palette indices of an indexed image\n"
    "(a one-bit image gives 0 and 1), the grey levels of a grey one, and the\n"
    "luminance of any other. Images wider than 2560 pixels or higher than 32767\n"
    "rows are refused. A row whose record reaches the capacity keeps only the\n"
    "pixels encoded by then, as in the programs; the number of such rows is\n"
    "reported.\n";

namespace {

// The image as one byte per pixel, the values a CUT file stores.
QImage PixelValues(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            return image;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return image.convertToFormat(QImage::Format_Indexed8);
        case QImage::Format_Grayscale16:
            return image.convertToFormat(QImage::Format_Grayscale8);
        default:
            break;
    }
    QImage colour = image.convertToFormat(QImage::Format_ARGB32);
    QImage values(colour.width(), colour.height(), QImage::Format_Grayscale8);
    if (values.isNull())
        return values;
    for (int y = 0; y < colour.height(); y++) {
        const QRgb* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        uchar* to = values.scanLine(y);
        for (int x = 0; x < colour.width(); x++)
            to[x] = static_cast<uchar>(qGray(from[x]));
    }
    return values;
}

// The largest picture a CUT file holds.
constexpr int kMaxRows = 32767;
// What the image reader may allocate, in MiB: a picture of the largest CUT
// size in the widest pixel format a reader produces (8 bytes a pixel).
constexpr int kReadLimitMiB =
    static_cast<int>((static_cast<long long>(CUT_ROW_MAX) * kMaxRows * 8 + (1 << 20) - 1) >> 20);

}  // namespace

int encodeCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {}, &args))
        return kExitUsage;
    if (args.operands.size() != 2)
        return UsageError(call, "needs IN and OUT.CUT");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (!HasExtension(in, ".png") && !HasExtension(in, ".pgm") && in != "-")
        return UsageError(call, "IN must be a .png or .pgm image");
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

    QImageReader reader(QString::fromStdString(inPath));
    reader.setAutoTransform(false);
    // Qt's own default limit is below the largest picture a CUT file holds.
    reader.setAllocationLimit(kReadLimitMiB);
    QSize size = reader.size();
    if (size.isValid() && size.width() > CUT_ROW_MAX) {
        Complain(in, "the image is " + std::to_string(size.width()) +
                         " pixels wide; a CUT row holds at most " + std::to_string(CUT_ROW_MAX));
        return kExitFailed;
    }
    if (size.isValid() && size.height() > kMaxRows) {
        Complain(in, "the image is " + std::to_string(size.height()) +
                         " pixels high; a CUT file holds at most 32767 rows");
        return kExitFailed;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        Complain(in, "cannot read the image (" + reader.errorString().toStdString() + ")");
        return kExitFailed;
    }
    if (image.width() > CUT_ROW_MAX) {
        Complain(in, "the image is " + std::to_string(image.width()) +
                         " pixels wide; a CUT row holds at most " + std::to_string(CUT_ROW_MAX));
        return kExitFailed;
    }
    if (image.height() > kMaxRows) {
        Complain(in, "the image is " + std::to_string(image.height()) +
                         " pixels high; a CUT file holds at most 32767 rows");
        return kExitFailed;
    }
    QImage values = PixelValues(image);
    if (values.isNull()) {
        Complain(in, SystemText(IDS_NO_MEMORY));
        return kExitFailed;
    }

    int rowsCut = 0;
    std::string error;
    auto fillRow = [&values](int y, char* row) {
        std::memcpy(row, values.constScanLine(y), (size_t)values.width());
    };
    if (!WriteCutPicture(out, (int16_t)values.width(), (int16_t)values.height(), fillRow, &rowsCut,
                         &error)) {
        Complain(out, error);
        return kExitFailed;
    }
    if (rowsCut > 0)
        Complain(out, std::to_string(rowsCut) + (rowsCut == 1 ? " row was" : " rows were") +
                          " cut short at the record capacity of 2560 bytes");
    return kExitOk;
}

}  // namespace cuttool
