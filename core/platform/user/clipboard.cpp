// The clipboard: CF_BITMAP is the system clipboard's image, through Qt.
//
// A bitmap handed over with SetClipboardData is rendered to an image that
// any program can paste (PNG and BMP are offered); the clipboard owns the
// handle and frees it at the next EmptyClipboard, or once another program
// has replaced the content. While the content is still the one this process
// put there, GetClipboardData gives back that same bitmap. Another
// program's image becomes a bitmap of the emulated display's format, which
// the clipboard keeps until the next EmptyClipboard or the next change of
// content. Every call but IsClipboardFormatAvailable needs the clipboard
// open; without a display nothing can open it.
#include "clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>

#include "../gdi/gdiobjects.h"
#include "../gdi/surface.h"
#include "../kernel/faults.h"
#include "../windows.h"

namespace zplatform {
namespace {

struct ClipboardState {
    bool open = false;
    HWND owner = 0;
    // The bitmap a program handed over, and the content made of it.
    HBITMAP owned = 0;
    const QMimeData* ownedData = nullptr;
    uint64_t ownedGeneration = 0;
    // The bitmap made from another program's image.
    HBITMAP kept = 0;
    const QMimeData* keptData = nullptr;
    uint64_t keptGeneration = 0;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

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

void FreeBitmap(HBITMAP& h) {
    if (h != 0)
        DeleteObject(h);
    h = 0;
}

// True while the system clipboard still shows what this process put there.
bool ContentIsOurs(QClipboard* cb) {
    const ClipboardState& s = State();
    return s.owned != 0 && FindBitmap(s.owned) != nullptr && cb != nullptr &&
           cb->mimeData() == s.ownedData && Generation() == s.ownedGeneration;
}

// Frees what belongs to a content that is no longer on the clipboard.
void ForgetStaleContent(QClipboard* cb) {
    ClipboardState& s = State();
    // A program may have deleted a bitmap the clipboard holds after all.
    if (s.owned != 0 && FindBitmap(s.owned) == nullptr)
        s.owned = 0;
    if (s.kept != 0 && FindBitmap(s.kept) == nullptr)
        s.kept = 0;
    if (s.owned != 0 && !ContentIsOurs(cb))
        FreeBitmap(s.owned);
    if (s.kept != 0 &&
        (cb == nullptr || cb->mimeData() != s.keptData || Generation() != s.keptGeneration))
        FreeBitmap(s.kept);
}

bool IsImageFormat(const QString& format) {
    return format.startsWith(QLatin1String("image/"));
}

bool OffersImage(const QMimeData* data) {
    if (data == nullptr)
        return false;
    if (data->hasImage())
        return true;
    for (const QString& f : data->formats())
        if (IsImageFormat(f))
            return true;
    return false;
}

bool SizeAllowed(const QSize& size) {
    const DisplayFormat& d = zplatform::Display();
    return BitmapShapeAllowed(size.width(), size.height(), d.planes, d.bitsPixel, nullptr);
}

}  // namespace

// Decodes one encoding of an image. The size is read from the encoded
// header before anything is decoded, so an absurd image is refused without
// allocating it.
ImageResult DecodeClipboardImage(const QByteArray& bytes, const QString& mimeType, QImage* out) {
    if (bytes.isEmpty() || !IsImageFormat(mimeType))
        return ImageResult::None;
    QByteArray encoded = bytes;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, mimeType.mid(6).toLatin1());
    QSize size = reader.size();
    if (!size.isValid())
        return ImageResult::None;
    if (!SizeAllowed(size))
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
    if (!SizeAllowed(image.size()))
        return ImageResult::Refused;
    *out = std::move(image);
    return ImageResult::Found;
}

namespace {

// Decodes the clipboard's image, PNG first.
ImageResult ReadClipboardImage(const QMimeData* data, QImage* out) {
    if (data == nullptr)
        return ImageResult::None;
    QStringList formats;
    for (const char* preferred : {"image/png", "image/bmp"})
        if (data->hasFormat(QLatin1String(preferred)))
            formats << QLatin1String(preferred);
    for (const QString& f : data->formats())
        if (IsImageFormat(f) && !formats.contains(f))
            formats << f;
    for (const QString& f : formats) {
        ImageResult result = DecodeClipboardImage(data->data(f), f, out);
        if (result != ImageResult::None)
            return result;
    }
    if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            if (!SizeAllowed(image.size()))
                return ImageResult::Refused;
            *out = std::move(image);
            return ImageResult::Found;
        }
    }
    return ImageResult::None;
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

void ResetClipboard() {
    ClipboardState& s = State();
    FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    s = ClipboardState{};
}

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL OpenClipboard(HWND hWnd) {
    if (FaultHere(FaultPoint::OpenClipboard))
        return FALSE;
    ClipboardState& s = State();
    if (SystemClipboard() == nullptr || s.open)
        return FALSE;
    s.open = true;
    s.owner = hWnd;
    return TRUE;
}

BOOL FAR PASCAL CloseClipboard(void) {
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.owner = 0;
    return TRUE;
}

BOOL FAR PASCAL EmptyClipboard(void) {
    ClipboardState& s = State();
    QClipboard* cb = SystemClipboard();
    if (!s.open || cb == nullptr)
        return FALSE;
    FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    s.ownedData = nullptr;
    s.keptData = nullptr;
    cb->clear();
    return TRUE;
}

HANDLE FAR PASCAL SetClipboardData(WORD wFormat, HANDLE hMem) {
    if (FaultHere(FaultPoint::SetClipboardData))
        return 0;
    ClipboardState& s = State();
    QClipboard* cb = SystemClipboard();
    if (!s.open || cb == nullptr || wFormat != CF_BITMAP)
        return 0;
    QImage image;
    if (!BitmapToImage(hMem, &image))
        return 0;
    auto* data = new BitmapMimeData(std::move(image));
    if (s.kept == hMem)
        s.kept = 0;  // the program hands back the bitmap it was given
    if (s.owned != hMem)
        FreeBitmap(s.owned);
    FreeBitmap(s.kept);
    cb->setMimeData(data);  // the clipboard takes the data
    s.owned = hMem;
    s.ownedData = data;
    s.ownedGeneration = Generation();
    return hMem;
}

HANDLE FAR PASCAL GetClipboardData(WORD wFormat) {
    if (FaultHere(FaultPoint::GetClipboardData))
        return 0;
    ClipboardState& s = State();
    QClipboard* cb = SystemClipboard();
    if (!s.open || cb == nullptr || wFormat != CF_BITMAP)
        return 0;
    ForgetStaleContent(cb);
    if (s.owned != 0)
        return s.owned;
    if (s.kept != 0)
        return s.kept;
    const QMimeData* data = cb->mimeData();
    QImage image;
    if (ReadClipboardImage(data, &image) != ImageResult::Found)
        return 0;
    s.kept = BitmapFromImage(image);
    s.keptData = data;
    s.keptGeneration = Generation();
    return s.kept;
}

WORD FAR PASCAL EnumClipboardFormats(WORD wFormat) {
    ClipboardState& s = State();
    QClipboard* cb = SystemClipboard();
    if (!s.open || cb == nullptr || wFormat != 0)
        return 0;
    return ContentIsOurs(cb) || OffersImage(cb->mimeData()) ? CF_BITMAP : 0;
}

BOOL FAR PASCAL IsClipboardFormatAvailable(WORD wFormat) {
    QClipboard* cb = SystemClipboard();
    if (cb == nullptr || wFormat != CF_BITMAP)
        return FALSE;
    return ContentIsOurs(cb) || OffersImage(cb->mimeData()) ? TRUE : FALSE;
}
