// The clipboard through Qt's in-process clipboard (offscreen platform): a
// bitmap handed over and taken back, another program's image turned into a
// bitmap of the display's format, ownership, and images refused.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "host/qt.h"
#include "gditest.h"
#include "windows.h"

using gditest::ExpectedColor;
using gditest::PatternBits;
using gditest::RefIndex;

namespace {

class ClipboardTest : public gditest::GdiTest {
  protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override {
        CloseClipboard();
        gditest::GdiTest::TearDown();
    }
};

BITMAP RecordOf(HANDLE h) {
    BITMAP bm{};
    EXPECT_EQ(GetObject(h, 14, reinterpret_cast<LPSTR>(&bm)), 14);
    return bm;
}

bool Alive(HANDLE h) {
    BITMAP bm{};
    return GetObject(h, 14, reinterpret_cast<LPSTR>(&bm)) == 14;
}

std::vector<uint8_t> BitsOf(HBITMAP h) {
    BITMAP bm = RecordOf(h);
    std::vector<uint8_t> bits(size_t(bm.bmWidthBytes) * bm.bmHeight * bm.bmPlanes);
    EXPECT_EQ(GetBitmapBits(h, LONG(bits.size()), reinterpret_cast<LPSTR>(bits.data())),
              LONG(bits.size()));
    return bits;
}

// Puts an image on the clipboard the way another program would: encoded
// bytes under a MIME type.
void OfferFromOutside(const QByteArray& bytes, const char* mime = "image/png") {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mime), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose header claims a size; its data is not a picture.
QByteArray PngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& payload) {
        be32(uint32_t(payload.size()));
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), payload.begin(), payload.end());
        be32(Crc32(out.data() + start, out.size() - start));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1-bit grey
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00});
    chunk("IEND", {});
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

TEST_F(ClipboardTest, OpensOnceAndWorksOnlyWhileOpen) {
    HBITMAP hbm = CreateBitmap(8, 8, 1, 1, nullptr);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, hbm), 0);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
    EXPECT_EQ(EnumClipboardFormats(0), 0);
    ASSERT_TRUE(OpenClipboard(5));
    EXPECT_FALSE(OpenClipboard(5));  // already held open by this process
    EXPECT_FALSE(OpenClipboard(6));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(EnumClipboardFormats(0), 0);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
    // Only bitmaps, only as CF_BITMAP.
    EXPECT_EQ(SetClipboardData(CF_TEXT, hbm), 0);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, 0), 0);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, CreateSolidBrush(0)), 0);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, 31111), 0);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(0));
}

class ClipboardDisplayTest : public ClipboardTest,
                             public ::testing::WithParamInterface<const char*> {};

// Copy then paste within the process: the clipboard gives back the very
// bitmap it took, with its bits, and frees it at the next EmptyClipboard.
// Other programs are offered PNG and BMP with the colours the display shows.
TEST_P(ClipboardDisplayTest, ABitmapHandedOverComesBackAndIsOfferedAsAnImage) {
    const std::string display = GetParam();
    gditest::DisplayScope scope(GetParam());
    const int planes = GetDeviceCaps(0, PLANES), bpp = GetDeviceCaps(0, BITSPIXEL);
    for (auto [p, b] : {std::pair{planes, bpp}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << p << "x" << b);
        const int w = 50, h = 7;
        std::vector<uint8_t> bits = PatternBits(w, h, p, b, 9);
        HBITMAP hbm = CreateBitmap(w, h, BYTE(p), BYTE(b), reinterpret_cast<LPCSTR>(bits.data()));
        ASSERT_TRUE(OpenClipboard(1));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_EQ(SetClipboardData(CF_BITMAP, hbm), hbm);
        EXPECT_EQ(EnumClipboardFormats(0), CF_BITMAP);
        EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), 0);
        ASSERT_TRUE(CloseClipboard());
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

        ASSERT_TRUE(OpenClipboard(1));
        HANDLE got = GetClipboardData(CF_BITMAP);
        ASSERT_EQ(got, hbm);
        BITMAP bm = RecordOf(got);
        EXPECT_EQ(bm.bmPlanes, p);
        EXPECT_EQ(bm.bmBitsPixel, b);
        EXPECT_EQ(BitsOf(got), bits);
        ASSERT_TRUE(CloseClipboard());

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        for (const char* mime : {"image/png", "image/bmp"}) {
            SCOPED_TRACE(mime);
            QByteArray bytes = data->data(QString::fromLatin1(mime));
            QImage image = QImage::fromData(bytes, mime + 6);
            ASSERT_EQ(image.size(), QSize(w, h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(image.pixel(x, y),
                              ExpectedColor(display, p, b, RefIndex(bits, w, h, p, b, x, y)))
                        << x << "," << y;
        }

        ASSERT_TRUE(OpenClipboard(1));
        ASSERT_TRUE(EmptyClipboard());
        EXPECT_FALSE(Alive(hbm));  // freed
        EXPECT_EQ(EnumClipboardFormats(0), 0);
        ASSERT_TRUE(CloseClipboard());
    }
}

// Another program's image becomes a bitmap of the display's format, kept
// by the clipboard until the content changes or the clipboard is emptied.
TEST_P(ClipboardDisplayTest, AnotherProgramsImageBecomesABitmapOfTheDisplaysFormat) {
    const std::string display = GetParam();
    gditest::DisplayScope scope(GetParam());
    const int planes = GetDeviceCaps(0, PLANES), bpp = GetDeviceCaps(0, BITSPIXEL);
    const int colors = GetDeviceCaps(0, NUMCOLORS);
    // Each pixel in a colour of the display's own palette: the bitmap must
    // hold exactly its index.
    const int w = 37, h = 5;
    QImage image(w, h, QImage::Format_RGB32);
    std::vector<unsigned> want(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned index = unsigned(x * 7 + y * 3) % unsigned(colors);
            want[size_t(y) * w + x] = index;
            image.setPixel(x, y, ExpectedColor(display, planes, bpp, index));
        }
    for (const char* format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        OfferFromOutside(Encode(image, format), format[0] == 'P' ? "image/png" : "image/bmp");
        ASSERT_TRUE(OpenClipboard(1));
        EXPECT_EQ(EnumClipboardFormats(0), CF_BITMAP);
        HANDLE got = GetClipboardData(CF_BITMAP);
        ASSERT_NE(got, 0);
        BITMAP bm = RecordOf(got);
        EXPECT_EQ(bm.bmWidth, w);
        EXPECT_EQ(bm.bmHeight, h);
        EXPECT_EQ(bm.bmPlanes, planes);
        EXPECT_EQ(bm.bmBitsPixel, bpp);
        std::vector<uint8_t> bits = BitsOf(got);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(RefIndex(bits, w, h, planes, bpp, x, y), want[size_t(y) * w + x])
                    << x << "," << y;
        EXPECT_EQ(GetClipboardData(CF_BITMAP), got);  // kept: the same bitmap
        ASSERT_TRUE(CloseClipboard());

        // New content: the kept bitmap goes, a new one comes.
        OfferFromOutside(Encode(image.copy(0, 0, 3, 2), format),
                         format[0] == 'P' ? "image/png" : "image/bmp");
        ASSERT_TRUE(OpenClipboard(1));
        HANDLE next = GetClipboardData(CF_BITMAP);
        ASSERT_NE(next, 0);
        EXPECT_EQ(RecordOf(next).bmWidth, 3);
        EXPECT_FALSE(Alive(got));
        ASSERT_TRUE(EmptyClipboard());
        EXPECT_FALSE(Alive(next));
        ASSERT_TRUE(CloseClipboard());
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, ClipboardDisplayTest,
                         ::testing::Values("ega", "mono", "vga256"));

TEST_F(ClipboardTest, ABitmapTakenAndHandedBackIsFreedOnce) {
    QImage image(10, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    OfferFromOutside(Encode(image, "PNG"));
    ASSERT_TRUE(OpenClipboard(1));
    HANDLE got = GetClipboardData(CF_BITMAP);
    ASSERT_NE(got, 0);
    ASSERT_EQ(SetClipboardData(CF_BITMAP, got), got);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), got);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(Alive(got));
    // A handed-over bitmap the program deleted after all: the clipboard
    // still offers its image and makes a new bitmap of it.
    HBITMAP hbm = CreateBitmap(6, 2, 1, 1, nullptr);
    ASSERT_EQ(SetClipboardData(CF_BITMAP, hbm), hbm);
    ASSERT_TRUE(DeleteObject(hbm));
    HANDLE again = GetClipboardData(CF_BITMAP);
    ASSERT_NE(again, 0);
    EXPECT_EQ(RecordOf(again).bmWidth, 6);
    // A bitmap the clipboard keeps that the program deleted all the same:
    // the clipboard makes a new one rather than give out a stale handle.
    ASSERT_TRUE(DeleteObject(again));
    HANDLE remade = GetClipboardData(CF_BITMAP);
    ASSERT_NE(remade, 0);
    EXPECT_TRUE(Alive(remade));
    // Handing over a second bitmap frees the first one.
    HBITMAP first = CreateBitmap(4, 4, 1, 1, nullptr), second = CreateBitmap(5, 5, 1, 1, nullptr);
    SetClipboardData(CF_BITMAP, first);
    SetClipboardData(CF_BITMAP, second);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), second);
}

TEST_F(ClipboardTest, AbsurdOrBrokenImagesAreRefused) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* mime;
    } cases[] = {
        {"wider than any picture", Encode(QImage(40000, 1, QImage::Format_Mono), "PNG"),
         "image/png"},
        {"taller than any picture", Encode(QImage(1, 33000, QImage::Format_Mono), "PNG"),
         "image/png"},
        {"a header claiming 60000 x 60000", PngClaiming(60000, 60000), "image/png"},
        {"a header claiming 4 billion rows", PngClaiming(1, 0x7FFFFFFF), "image/png"},
        {"not an image at all", QByteArray("this is no picture"), "image/png"},
        {"an empty image", QByteArray(), "image/png"},
        {"text only", QByteArray("hello"), "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfferFromOutside(c.bytes, c.mime);
        ASSERT_TRUE(OpenClipboard(1));
        EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
        ASSERT_TRUE(CloseClipboard());
    }
    OfferFromOutside("hello", "text/plain");
    ASSERT_TRUE(OpenClipboard(1));
    EXPECT_EQ(EnumClipboardFormats(0), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

}  // namespace
