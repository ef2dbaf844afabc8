// The system clipboard through Qt, and the Qt forms of images that it (and
// the Qt views of testing.cpp) use.
#include "clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "qt.h"

namespace zplatform {

QImage IndexedToImage(IndexedImage image) {
    const QImage::Format format =
        image.bitsPixel == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    QImage out(image.width, image.height, format);
    if (out.isNull())
        return out;
    QList<QRgb> table(image.palette.begin(), image.palette.end());
    out.setColorTable(table);
    const size_t bytes = std::min(image.stride, static_cast<size_t>(out.bytesPerLine()));
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.Row(y), bytes);
    return out;
}

bool ImageToSink(const QImage& image, ImageRowSink& sink) {
    if (image.isNull())
        return false;
    const int w = image.width();
    const int h = image.height();
    if (!sink.Allowed(w, h) || !sink.Begin(w, h))
        return false;
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const bool opaque = image.format() == QImage::Format_RGB32;
    // Other formats are converted a band of rows at a time, so memory stays
    // bounded whatever the image's size.
    const int band = std::max(1, static_cast<int>((size_t{8} << 20) / (size_t(w) * 4)));
    QImage strip;
    int stripTop = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line;
        if (direct) {
            line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        } else {
            if (strip.isNull() || y >= stripTop + strip.height()) {
                stripTop = y;
                strip = image.copy(0, y, w, std::min(band, h - y))
                            .convertToFormat(QImage::Format_ARGB32);
                if (strip.isNull())
                    return false;
            }
            line = reinterpret_cast<const QRgb*>(strip.constScanLine(y - stripTop));
        }
        sink.Row(y, line, opaque);
    }
    return true;
}

namespace {

bool IsImageFormat(const QString& format) {
    return format.startsWith(QLatin1String("image/"));
}

}  // namespace

// Decodes one encoding of an image. The size is read from the encoded
// header before anything is decoded, so an absurd image is refused without
// allocating it.
ImageResult DecodeClipboardImage(const QByteArray& bytes, const QString& mimeType,
                                 const std::function<bool(int, int)>& allowed, QImage* out) {
    if (bytes.isEmpty() || !IsImageFormat(mimeType))
        return ImageResult::None;
    QByteArray encoded = bytes;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, mimeType.mid(6).toLatin1());
    QSize size = reader.size();
    if (!size.isValid())
        return ImageResult::None;
    if (!allowed(size.width(), size.height()))
        return ImageResult::Refused;
    // The size is checked; Qt's own decoding limit is set to the memory
    // ceiling for this read, so a legitimate large picture is decoded and a
    // decoded form beyond the ceiling is still refused.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int(kBitmapCeiling >> 20));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    if (image.isNull())
        return ImageResult::None;
    // A decoder may give more than the header declared (an animation's
    // frame beyond its screen): the decoded size is held to the same rule.
    if (!allowed(image.width(), image.height()))
        return ImageResult::Refused;
    *out = std::move(image);
    return ImageResult::Found;
}

namespace host {
namespace {

// Counts changes of the system clipboard's content.
uint64_t& Generation() {
    static uint64_t generation = 0;
    return generation;
}

QClipboard* SystemClipboard() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    QClipboard* cb = QGuiApplication::clipboard();
    static QPointer<QClipboard> watched;
    if (cb != nullptr && watched != cb) {
        watched = cb;
        QObject::connect(cb, &QClipboard::dataChanged, cb, [] { ++Generation(); });
    }
    return cb;
}

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

// A bitmap's image on the clipboard, offered as PNG and BMP. Each encoding
// is made when someone first asks for it, so a copy costs nothing until a
// program pastes.
class BitmapMimeData : public QMimeData {
  public:
    explicit BitmapMimeData(QImage image) : image_(std::move(image)) {}

    QStringList formats() const override {
        return {QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType == QLatin1String("image/png"))
            return Encoded(png_, "PNG");
        if (mimeType == QLatin1String("image/bmp"))
            return Encoded(bmp_, "BMP");
        if (mimeType == QLatin1String("application/x-qt-image"))
            return QVariant(image_);
        return QMimeData::retrieveData(mimeType, type);
    }

  private:
    QVariant Encoded(QByteArray& cache, const char* format) const {
        if (cache.isEmpty())
            cache = Encode(image_, format);
        return QVariant(cache);
    }

    QImage image_;
    mutable QByteArray png_;
    mutable QByteArray bmp_;
};

}  // namespace

bool ClipboardReachable() {
    return SystemClipboard() != nullptr;
}

ClipboardContent ClipboardContentNow() {
    QClipboard* cb = SystemClipboard();
    if (cb == nullptr)
        return ClipboardContent{};
    return ClipboardContent{cb->mimeData(), Generation()};
}

void ClipboardClear() {
    if (QClipboard* cb = SystemClipboard())
        cb->clear();
}

void ClipboardPutImage(IndexedImage image) {
    QClipboard* cb = SystemClipboard();
    if (cb == nullptr)
        return;
    cb->setMimeData(
        new BitmapMimeData(IndexedToImage(std::move(image))));  // the clipboard takes it
}

bool ClipboardOffersImage() {
    QClipboard* cb = SystemClipboard();
    const QMimeData* data = cb != nullptr ? cb->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    // The formats alone tell: an image Qt holds is listed as
    // application/x-qt-image, and one another program offers as an image/
    // type (Qt lists x-qt-image as well when it reads one of them). Asking
    // hasImage() would load every image plugin to list what Qt reads, a
    // cost the first UpdateMenus paid before the window showed.
    for (const QString& f : data->formats())
        if (IsImageFormat(f) || f == QLatin1String("application/x-qt-image"))
            return true;
    return false;
}

// Decodes the clipboard's image, PNG first, into the sink.
ClipboardImageResult ClipboardReadImage(ImageRowSink& sink) {
    QClipboard* cb = SystemClipboard();
    const QMimeData* data = cb != nullptr ? cb->mimeData() : nullptr;
    if (data == nullptr)
        return ClipboardImageResult::None;
    QStringList formats;
    for (const char* preferred : {"image/png", "image/bmp"})
        if (data->hasFormat(QLatin1String(preferred)))
            formats << QLatin1String(preferred);
    for (const QString& f : data->formats())
        if (IsImageFormat(f) && !formats.contains(f))
            formats << f;
    const auto allowed = [&sink](int width, int height) { return sink.Allowed(width, height); };
    QImage image;
    for (const QString& f : formats) {
        const ImageResult result = DecodeClipboardImage(data->data(f), f, allowed, &image);
        if (result == ImageResult::Refused)
            return ClipboardImageResult::Refused;
        if (result == ImageResult::Found)
            break;
    }
    if (image.isNull() && data->hasImage()) {
        image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull() && !allowed(image.width(), image.height()))
            return ClipboardImageResult::Refused;
    }
    if (image.isNull())
        return ClipboardImageResult::None;
    return ImageToSink(image, sink) ? ClipboardImageResult::Found : ClipboardImageResult::None;
}

}  // namespace host
}  // namespace zplatform
