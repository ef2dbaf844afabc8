// The emulated display: its format and palette (chosen by ZENDRY_DISPLAY),
// its capabilities, the one system font and its metrics, and the mapping
// between pixel indices and colours that every bitmap operation shares.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "../kernel/charset.h"
#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {
namespace {

constexpr QRgb kMonoPalette[2] = {0xFF000000u, 0xFFFFFFFFu};

// The standard 16 colours: bit 0 blue, bit 1 green, bit 2 red, bit 3
// bright; 7 is light grey and 8 dark grey.
constexpr QRgb kEgaPalette[16] = {
    0xFF000000u, 0xFF000080u, 0xFF008000u, 0xFF008080u, 0xFF800000u, 0xFF800080u,
    0xFF808000u, 0xFFC0C0C0u, 0xFF808080u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FFFFu,
    0xFFFF0000u, 0xFFFF00FFu, 0xFFFFFF00u, 0xFFFFFFFFu,
};

const std::array<QRgb, 256>& GreyPalette() {
    static const std::array<QRgb, 256> palette = [] {
        std::array<QRgb, 256> p{};
        for (int i = 0; i < 256; ++i)
            p[i] = qRgb(i, i, i);
        return p;
    }();
    return palette;
}

const DisplayFormat kMono{1, 1, 2, kMonoPalette};
const DisplayFormat kEga{4, 1, 16, kEgaPalette};

bool IsGreyRamp(const DisplayFormat& d) {
    return d.colors == 256;
}

int Luminance(QRgb c) {
    return qGray(c);
}

}  // namespace

// An unknown ZENDRY_DISPLAY is said once (each time it changes), in one line
// naming the values taken; the display is then the default.
static void WarnUnknownDisplay(const char* name) {
    static std::string warned;
    if (warned == name)
        return;
    warned = name;
    std::fprintf(stderr, "%s: ZENDRY_DISPLAY=%s is not one of ega, mono, vga256; using ega\n",
                 program_invocation_short_name, name);
    std::fflush(stderr);
}

const DisplayFormat& Display() {
    static const DisplayFormat vga256{1, 8, 256, GreyPalette().data()};
    const char* name = std::getenv("ZENDRY_DISPLAY");
    if (name == nullptr || name[0] == '\0' || strcasecmp(name, "ega") == 0)
        return kEga;
    if (strcasecmp(name, "mono") == 0)
        return kMono;
    if (strcasecmp(name, "vga256") == 0)
        return vga256;
    WarnUnknownDisplay(name);
    return kEga;
}

QRgb IndexColor(int planes, int bitsPixel, unsigned index) {
    if (planes == 1 && bitsPixel == 1)
        return kMonoPalette[index & 1];
    const DisplayFormat& d = zplatform::Display();
    return d.palette[index % static_cast<unsigned>(d.colors)];
}

uint8_t NearestIndex(int planes, int bitsPixel, QRgb color) {
    if (planes == 1 && bitsPixel == 1)
        return Luminance(color) >= 128 ? 1 : 0;
    const DisplayFormat& d = zplatform::Display();
    // The indices a pixel of this format can hold, within the palette.
    int bits = planes * bitsPixel;
    int count = bits >= 8 ? 256 : (1 << bits);
    count = std::min(count, d.colors);
    if (IsGreyRamp(d))
        return static_cast<uint8_t>(std::min(Luminance(color), count - 1));
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        long dr = qRed(color) - qRed(d.palette[i]);
        long dg = qGreen(color) - qGreen(d.palette[i]);
        long db = qBlue(color) - qBlue(d.palette[i]);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

QRgb ColorRefToRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

const QFont& SystemFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setStyleHint(QFont::SansSerif);
        f.setWeight(QFont::Normal);
        return f;
    }();
    return font;
}

QString TextFromAnsi(const char* text, int count) {
    if (text == nullptr)
        return QString();
    size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i)
        out.append(
            QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(text[i])))));
    return out;
}

}  // namespace zplatform

using namespace zplatform;

namespace {

// The real screen's size; 640 x 480 when there is none (console mode).
QSize ScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QSize s = screen->size();
            if (s.width() > 0 && s.height() > 0)
                return s.boundedTo(QSize(32767, 32767));
        }
    }
    return QSize(640, 480);
}

bool KnownDC(HDC hDC) {
    return hDC == 0 || FindDC(hDC) != nullptr;
}

}  // namespace

int16_t FAR PASCAL GetDeviceCaps(HDC hDC, int16_t nIndex) {
    if (!KnownDC(hDC))
        return 0;
    const DisplayFormat& d = zplatform::Display();
    switch (nIndex) {
        case DRIVERVERSION:
            return 0x0200;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return static_cast<int16_t>(ScreenSize().width());
        case VERTRES:
            return static_cast<int16_t>(ScreenSize().height());
        case HORZSIZE:  // millimetres at 96 pixels per inch
            return static_cast<int16_t>(ScreenSize().width() * 254 / 960);
        case VERTSIZE:
            return static_cast<int16_t>(ScreenSize().height() * 254 / 960);
        case BITSPIXEL:
            return static_cast<int16_t>(d.bitsPixel);
        case PLANES:
            return static_cast<int16_t>(d.planes);
        case NUMCOLORS:
            return static_cast<int16_t>(d.colors);
        case NUMBRUSHES:
        case NUMPENS:
            return static_cast<int16_t>(d.colors);
        case NUMFONTS:
            return 1;
        case ASPECTX:
        case ASPECTY:
            return 10;
        case ASPECTXY:
            return 14;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

BOOL FAR PASCAL GetTextMetrics(HDC hDC, LPTEXTMETRIC lpMetrics) {
    if (lpMetrics == nullptr || !KnownDC(hDC))
        return FALSE;
    TEXTMETRIC tm{};
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QFontMetrics fm(SystemFont());
        tm.tmAscent = static_cast<int16_t>(fm.ascent());
        tm.tmDescent = static_cast<int16_t>(fm.descent());
        tm.tmExternalLeading = static_cast<int16_t>(std::max(0, fm.leading()));
        tm.tmAveCharWidth = static_cast<int16_t>(std::max(1, fm.averageCharWidth()));
        tm.tmMaxCharWidth = static_cast<int16_t>(std::max(1, fm.maxWidth()));
    } else {
        // No fonts without a display: fixed figures of the same order.
        tm.tmAscent = 12;
        tm.tmDescent = 3;
        tm.tmAveCharWidth = 7;
        tm.tmMaxCharWidth = 14;
    }
    tm.tmHeight = static_cast<int16_t>(tm.tmAscent + tm.tmDescent);
    tm.tmInternalLeading = static_cast<int16_t>(std::max(0, tm.tmHeight - 13));
    tm.tmWeight = 400;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = 0x21;  // variable pitch, sans serif
    tm.tmCharSet = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    *lpMetrics = tm;
    return TRUE;
}
