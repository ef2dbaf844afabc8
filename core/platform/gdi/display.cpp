// The emulated display: its format and palette (chosen by ZENDRY_DISPLAY),
// its capabilities, the metrics of the one system font, and the mapping
// between pixel indices and colours that every bitmap operation shares.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "driver.h"
#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {
namespace {

constexpr Pixel kMonoPalette[2] = {0xFF000000u, 0xFFFFFFFFu};

// The standard 16 colours: bit 0 blue, bit 1 green, bit 2 red, bit 3
// bright; 7 is light grey and 8 dark grey.
constexpr Pixel kEgaPalette[16] = {
    0xFF000000u, 0xFF000080u, 0xFF008000u, 0xFF008080u, 0xFF800000u, 0xFF800080u,
    0xFF808000u, 0xFFC0C0C0u, 0xFF808080u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FFFFu,
    0xFFFF0000u, 0xFFFF00FFu, 0xFFFFFF00u, 0xFFFFFFFFu,
};

const std::array<Pixel, 256>& GreyPalette() {
    static const std::array<Pixel, 256> palette = [] {
        std::array<Pixel, 256> p{};
        for (int i = 0; i < 256; ++i)
            p[i] = MakePixel(i, i, i);
        return p;
    }();
    return palette;
}

const DisplayFormat kMono{1, 1, 2, kMonoPalette};
const DisplayFormat kEga{4, 1, 16, kEgaPalette};

bool IsGreyRamp(const DisplayFormat& d) {
    return d.colors == 256;
}

int Luminance(Pixel c) {
    return PixelLuminance(c);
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

Pixel IndexColor(int planes, int bitsPixel, unsigned index) {
    if (planes == 1 && bitsPixel == 1)
        return kMonoPalette[index & 1];
    const DisplayFormat& d = zplatform::Display();
    return d.palette[index % static_cast<unsigned>(d.colors)];
}

uint8_t NearestIndex(int planes, int bitsPixel, Pixel color) {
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
        long dr = PixelRed(color) - PixelRed(d.palette[i]);
        long dg = PixelGreen(color) - PixelGreen(d.palette[i]);
        long db = PixelBlue(color) - PixelBlue(d.palette[i]);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

Pixel ColorRefToRgb(COLORREF c) {
    return MakePixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace zplatform

using namespace zplatform;

namespace {

// The real screen's size; 640 x 480 when there is none (console mode).
Size ScreenSize() {
    const Size s = Driver().screenSize();
    if (s.width > 0 && s.height > 0)
        return {std::min(s.width, 32767), std::min(s.height, 32767)};
    return {640, 480};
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
            return static_cast<int16_t>(ScreenSize().width);
        case VERTRES:
            return static_cast<int16_t>(ScreenSize().height);
        case HORZSIZE:  // millimetres at 96 pixels per inch
            return static_cast<int16_t>(ScreenSize().width * 254 / 960);
        case VERTSIZE:
            return static_cast<int16_t>(ScreenSize().height * 254 / 960);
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
    // Without fonts (no display) the driver gives fixed figures of the same
    // order.
    const FontFigures f = Driver().fontFigures();
    tm.tmAscent = static_cast<int16_t>(f.ascent);
    tm.tmDescent = static_cast<int16_t>(f.descent);
    tm.tmExternalLeading = static_cast<int16_t>(std::max(0, f.leading));
    tm.tmAveCharWidth = static_cast<int16_t>(std::max(1, f.averageWidth));
    tm.tmMaxCharWidth = static_cast<int16_t>(std::max(1, f.maxWidth));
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
