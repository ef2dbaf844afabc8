// Device-dependent bitmaps: their bits exactly as the programs give them
// (word-aligned rows, planes one after another), the row routines that turn
// those bits into colour indices and screen colours and back, and the
// conversions between bitmaps and images.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "faults.h"
#include "memory.h"
#include "gdiobjects.h"
#include "surface.h"

// Bitmaps enter the handle table through MakeBitmap, which checks the shape, and hold their bits
// either in `own` or, copy-on-write, in `shared`. The readers unpack one row at a time into one
// byte per pixel or into screen colours, and the writers pack such bytes back. A writer must call
// WritableBits before it takes a row to write, since that call may swap the storage. Copies
// between unlike formats go through colours and NearestIndex. A BitmapBuilder is used in the order
// Begin, Row for each line, Take; a bitmap not taken is deleted with the builder.
static_assert(std::endian::native == std::endian::little,
              "the row routines pack pixels into little-endian words");

namespace zplatform {
namespace {

// spread[b]: the 8 bits of b, most significant first, one per byte of a
// little-endian word (pixel j of the byte in byte j).
const uint64_t* Spread() {
    // Built on the first call and kept. For b = 0xA0 pixels 0 and 2 are set, so the entry is
    // 0x10001. Each byte holds only 0 or 1, so a whole entry can be shifted left by a plane number
    // up to 7 without one pixel spilling into the next.
    static const std::vector<uint64_t> table = [] {
        std::vector<uint64_t> t(256);
        for (unsigned b = 0; b < 256; ++b) {
            uint64_t v = 0;
            for (unsigned j = 0; j < 8; ++j)
                v |= static_cast<uint64_t>((b >> (7 - j)) & 1) << (8 * j);
            t[b] = v;
        }
        return t;
    }();
    return table.data();
}

// Eight pixels of a 1-bit row as screen colours, for every byte value.
struct MonoColors {
    Pixel c[256][8];
};
const MonoColors& MonoLut() {
    // Can be kept for the life of the process although Display() reads its setting anew on each
    // call: IndexColor takes the 1-plane, 1-bit colours from a fixed black and white pair,
    // whatever the display.
    static const std::unique_ptr<MonoColors> lut = [] {
        auto t = std::make_unique<MonoColors>();
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned j = 0; j < 8; ++j)
                t->c[b][j] = IndexColor(1, 1, (b >> (7 - j)) & 1);
        return t;
    }();
    return *lut;
}

// The 8 bits that start bitOffset bits into a row, most significant first;
// bits past the row's end read as 0.
inline unsigned ByteAt(const uint8_t* row, size_t widthBytes, size_t bitOffset) {
    // With the bytes 0x12 0x34 and offset 4, hi << 4 is 0x120 and lo >> 4 is 3, which together
    // give 0x23. Both reads are checked against the row's width, so callers may ask for a full
    // byte near the row's end.
    size_t i = bitOffset >> 3;
    unsigned s = bitOffset & 7;
    unsigned hi = i < widthBytes ? row[i] : 0;
    if (s == 0)
        return hi;
    unsigned lo = i + 1 < widthBytes ? row[i + 1] : 0;
    return ((hi << s) | (lo >> (8 - s))) & 0xFF;
}

// nbits (1 to 8) bits at bitOffset, as a number.
inline unsigned BitsAt(const uint8_t* row, size_t widthBytes, size_t bitOffset, int nbits) {
    // A value may straddle two bytes, as a 3-bit pixel at bit 6 does; ByteAt has already joined
    // them, so the top nbits are the value.
    return ByteAt(row, widthBytes, bitOffset) >> (8 - nbits);
}

// Writes the low nbits of v, most significant first, leaves the neighbouring bits alone and stops
// at the row's end. For v = 5 in 3 bits at offset 6, bit 6 is set, bit 7 cleared and the top bit
// of the next byte set.
inline void PutBits(uint8_t* row, size_t widthBytes, size_t bitOffset, int nbits, unsigned v) {
    for (int k = 0; k < nbits; ++k) {
        size_t bit = bitOffset + static_cast<size_t>(k);
        size_t i = bit >> 3;
        if (i >= widthBytes)
            return;
        unsigned mask = 0x80u >> (bit & 7);
        if ((v >> (nbits - 1 - k)) & 1)
            row[i] = static_cast<uint8_t>(row[i] | mask);
        else
            row[i] = static_cast<uint8_t>(row[i] & ~mask);
    }
}

// How many bytes may be read from (or written to) p: all of wanted, or what
// is left of the global block p lies in.
size_t ReachableBytes(const void* p, size_t wanted) {
    size_t extent = 0;
    if (GlobalBlockExtent(p, &extent))
        return std::min(wanted, extent);
    return wanted;
}

}  // namespace

// The one gate on a bitmap's shape; *bytes is written only on success. The sides are checked
// before they are multiplied, and for the same reason the arguments are long, so a caller's value
// is judged before it is narrowed.
bool BitmapShapeAllowed(long width, long height, long planes, long bitsPixel, size_t* bytes) {
    if (width < 1 || height < 1 || width > kBitmapMaxSide || height > kBitmapMaxSide)
        return false;
    // The row routines rely on these limits: they keep plane pointers in arrays of 8, shift by the
    // plane number within a byte, and read a pixel of one plane as at most 8 bits.
    if (planes < 1 || planes > 8 || bitsPixel < 1 || bitsPixel > 8)
        return false;
    // A 640 by 480 bitmap of 4 planes with 1 bit each has rows of 80 bytes, so it takes 80 * 480 *
    // 4 = 153600 bytes.
    size_t size = BitmapWidthBytes(static_cast<int>(width), static_cast<int>(bitsPixel)) *
                  static_cast<size_t>(height) * static_cast<size_t>(planes);
    if (size > kBitmapCeiling)
        return false;
    if (bytes)
        *bytes = size;
    return true;
}

namespace {

// Fills in the shape only. The caller must give the bitmap its bits, `own` or `shared`, before
// adding it to the table. Null when the shape is refused.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int planes, int bitsPixel) {
    size_t size = 0;
    if (!BitmapShapeAllowed(width, height, planes, bitsPixel, &size))
        return nullptr;
    auto bm = std::make_unique<Bitmap>();
    bm->width = width;
    bm->height = height;
    bm->planes = planes;
    bm->bitsPixel = bitsPixel;
    bm->widthBytes = BitmapWidthBytes(width, bitsPixel);
    bm->size = size;
    return bm;
}

}  // namespace

// Every pixel starts as index 0. A refused shape or a failed allocation gives handle 0 and leaves
// nothing behind.
HBITMAP NewBitmap(int width, int height, int planes, int bitsPixel) {
    std::unique_ptr<Bitmap> bm = MakeBitmap(width, height, planes, bitsPixel);
    if (!bm)
        return 0;
    bm->own.reset(new (std::nothrow) uint8_t[bm->size]);
    if (!bm->own)
        return 0;
    std::memset(bm->own.get(), 0, bm->size);
    return Bitmaps().Add(std::move(bm));
}

// Copy-on-write: the first call on a bitmap with shared bits copies them and lets the share go,
// and later calls return the same private copy. When the allocation fails the bitmap is unchanged
// and still readable. Row pointers taken before the call may point at the storage it let go, so
// take them afterwards.
uint8_t* Bitmap::WritableBits() {
    if (!own) {
        own.reset(new (std::nothrow) uint8_t[size]);
        if (!own)
            return nullptr;
        std::memcpy(own.get(), shared.get(), size);
        shared.reset();
    }
    return own.get();
}

Bitmap* FindBitmap(HANDLE h) {
    return Bitmaps().Find(h);
}

// The n pixels from x must lie within row y: the whole-byte and 8-bit paths copy without checking
// the row's end. Plane p supplies bit p of a 1-bit format's index, so a pixel set in planes 0 and
// 2 reads as 5.
void ReadIndices(const Bitmap& bm, int x, int y, int n, uint8_t* out) {
    const size_t wb = bm.widthBytes;
    if (bm.bitsPixel == 1) {
        const uint64_t* spread = Spread();
        const uint8_t* rows[8];
        for (int p = 0; p < bm.planes; ++p)
            rows[p] = bm.Row(p, y);
        int k = 0;
        if ((x & 7) == 0) {
            // Whole bytes: eight pixels of every plane at a time.
            for (size_t byte = static_cast<size_t>(x) >> 3; n - k >= 8; k += 8, ++byte) {
                uint64_t v = 0;
                for (int p = 0; p < bm.planes; ++p)
                    v |= spread[rows[p][byte]] << p;
                std::memcpy(out + k, &v, 8);
            }
        }
        // Takes the whole run when x is not on a byte boundary, otherwise just the last pixels.
        // From x = 8 with n = 20 the loop above does 16 and this one 4; the shortened copy keeps
        // it from writing past out + n.
        for (; k < n; k += 8) {
            uint64_t v = 0;
            size_t bit = static_cast<size_t>(x) + static_cast<size_t>(k);
            for (int p = 0; p < bm.planes; ++p)
                v |= spread[ByteAt(rows[p], wb, bit)] << p;
            std::memcpy(out + k, &v, static_cast<size_t>(std::min(8, n - k)));
        }
        return;
    }
    if (bm.bitsPixel == 8) {
        // Planes after the first carry bits 8 and up: not part of the index.
        std::memcpy(out, bm.Row(0, y) + x, static_cast<size_t>(n));
        return;
    }
    const int bpp = bm.bitsPixel;
    // Other depths: each plane adds bpp bits above those of the plane before. Two planes of 4 bits
    // holding 3 and 10 give 3 | 10 << 4 = 163. Bits from 8 up do not fit the index and are
    // dropped.
    for (int i = 0; i < n; ++i) {
        size_t bit = static_cast<size_t>(x + i) * static_cast<size_t>(bpp);
        unsigned index = 0;
        for (int p = 0; p < bm.planes && p * bpp < 8; ++p)
            index |= BitsAt(bm.Row(p, y), wb, bit, bpp) << (p * bpp);
        out[i] = static_cast<uint8_t>(index);
    }
}

// The inverse of ReadIndices, with the same need for the pixels to lie within the row. If the bits
// cannot be made writable, nothing is written and the caller is not told.
void WriteIndices(Bitmap& bm, int x, int y, int n, const uint8_t* in) {
    const size_t wb = bm.widthBytes;
    if (bm.WritableBits() == nullptr)
        return;
    if (bm.bitsPixel == 1) {
        for (int p = 0; p < bm.planes; ++p) {
            uint8_t* row = bm.WritableRow(p, y);
            // Single pixels up to a byte boundary, then whole bytes, then single pixels again, so
            // that the bytes at either end keep the pixels outside the run.
            int i = 0;
            for (; i < n && ((x + i) & 7) != 0; ++i)
                PutBits(row, wb, static_cast<size_t>(x + i), 1, (in[i] >> p) & 1);
            for (; n - i >= 8; i += 8) {
                uint64_t v;
                std::memcpy(&v, in + i, 8);
                // Leaves bit p of each index as 0 or 1 in its own byte; the mask removes what the
                // shift brought in from the byte above. With only pixel 0 set, v is 1 and the
                // product's top byte is 0x80, the leftmost pixel.
                v = (v >> p) & 0x0101010101010101ull;
                // Byte j of v lands on bit 7 - j of the top byte.
                row[(x + i) >> 3] = static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
            }
            for (; i < n; ++i)
                PutBits(row, wb, static_cast<size_t>(x + i), 1, (in[i] >> p) & 1);
        }
        return;
    }
    if (bm.bitsPixel == 8) {
        std::memcpy(bm.WritableRow(0, y) + x, in, static_cast<size_t>(n));
        // An index has no bits for these planes, so they are cleared rather than left with what
        // they held.
        for (int p = 1; p < bm.planes; ++p)
            std::memset(bm.WritableRow(p, y) + x, 0, static_cast<size_t>(n));
        return;
    }
    const int bpp = bm.bitsPixel;
    const unsigned mask = (1u << bpp) - 1;
    for (int i = 0; i < n; ++i) {
        size_t bit = static_cast<size_t>(x + i) * static_cast<size_t>(bpp);
        for (int p = 0; p < bm.planes; ++p) {
            // Splits the index as ReadIndices joins it: 163 at 4 bits gives plane 0 the value 3
            // and plane 1 the value 10.
            unsigned v = p * bpp < 8 ? (static_cast<unsigned>(in[i]) >> (p * bpp)) & mask : 0;
            PutBits(bm.WritableRow(p, y), wb, bit, bpp, v);
        }
    }
}

// scratch must have room for n bytes; it holds the indices of pixels that do not go straight to
// colours. Indices beyond the display's palette wrap round, so a bitmap with more planes than the
// display still reads within the palette.
void ReadColors(const Bitmap& bm, int x, int y, int n, Pixel* out, uint8_t* scratch) {
    if (bm.Monochrome()) {
        const MonoColors& lut = MonoLut();
        const uint8_t* row = bm.Row(0, y);
        int k = 0;
        if ((x & 7) == 0) {
            const uint8_t* src = row + (x >> 3);
            for (; n - k >= 8; k += 8)
                std::memcpy(out + k, lut.c[*src++], sizeof(lut.c[0]));
        }
        for (; k < n; k += 8) {
            unsigned b = ByteAt(row, bm.widthBytes, static_cast<size_t>(x + k));
            std::memcpy(out + k, lut.c[b], sizeof(Pixel) * static_cast<size_t>(std::min(8, n - k)));
        }
        return;
    }
    const DisplayFormat& d = zplatform::Display();
    const unsigned colors = static_cast<unsigned>(d.colors);
    if (bm.bitsPixel == 1 && (x & 7) == 0 && (colors & (colors - 1)) == 0) {
        // Planes of one bit from a byte boundary: eight pixels at a time,
        // straight to their colours.
        const uint64_t* spread = Spread();
        // Applies index & (colors - 1) to eight pixels at once: 16 colours give 0x0F in every
        // byte, so index 21 becomes 5. This equals the remainder only for a power of two, hence
        // the test above.
        const uint64_t mask = 0x0101010101010101ull * (colors - 1);
        const uint8_t* rows[8];
        for (int p = 0; p < bm.planes; ++p)
            rows[p] = bm.Row(p, y);
        int k = 0;
        const Pixel* palette = d.palette;
        auto put8 = [palette](Pixel* to, uint64_t v) {
            to[0] = palette[v & 0xFF];
            to[1] = palette[(v >> 8) & 0xFF];
            to[2] = palette[(v >> 16) & 0xFF];
            to[3] = palette[(v >> 24) & 0xFF];
            to[4] = palette[(v >> 32) & 0xFF];
            to[5] = palette[(v >> 40) & 0xFF];
            to[6] = palette[(v >> 48) & 0xFF];
            to[7] = palette[v >> 56];
        };
        size_t byte = static_cast<size_t>(x) >> 3;
        if (bm.planes == 4) {  // the 16-colour display's own format
            for (; n - k >= 8; k += 8, ++byte)
                put8(out + k, (spread[rows[0][byte]] | spread[rows[1][byte]] << 1 |
                               spread[rows[2][byte]] << 2 | spread[rows[3][byte]] << 3) &
                                  mask);
        }
        // Any other number of planes; after the four-plane loop fewer than eight pixels are left
        // and this does nothing.
        for (; n - k >= 8; k += 8, ++byte) {
            uint64_t v = 0;
            for (int p = 0; p < bm.planes; ++p)
                v |= spread[rows[p][byte]] << p;
            put8(out + k, v & mask);
        }
        // Fewer than eight pixels remain; they go through ReadIndices below, with x, n and out
        // moved past those already done.
        x += k;
        n -= k;
        out += k;
    }
    ReadIndices(bm, x, y, n, scratch);
    if ((colors & (colors - 1)) == 0) {
        const unsigned mask = colors - 1;
        for (int i = 0; i < n; ++i)
            out[i] = d.palette[scratch[i] & mask];
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = d.palette[scratch[i] % colors];
    }
}

// The caller keeps both rectangles inside their bitmaps. WritableBits comes before any source row
// is taken, because dst and src may be the same bitmap and the call can replace its storage.
void CopyPixels(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0 || dst.WritableBits() == nullptr)
        return;
    // Moving rows 3 to 6 down to 5 to 8 from the top would overwrite row 5 before it was read;
    // from the bottom, row 6 goes to 8 first.
    const bool upward = &dst == &src && dy > sy;  // overlapping: copy the last row first
    if (dst.planes == src.planes && dst.bitsPixel == src.bitsPixel) {
        const int bpp = src.bitsPixel;
        const size_t nbits = static_cast<size_t>(w) * static_cast<size_t>(bpp);
        // Like formats are copied as bits, with no matching of colours. Each row is read whole
        // into this buffer before it is written, so an overlap within a row does no harm.
        std::vector<uint8_t> row((nbits + 7) / 8);
        for (int r = 0; r < h; ++r) {
            int ry = upward ? h - 1 - r : r;
            for (int p = 0; p < src.planes; ++p) {
                const uint8_t* from = src.Row(p, sy + ry);
                size_t fromBit = static_cast<size_t>(sx) * static_cast<size_t>(bpp);
                for (size_t k = 0; k < row.size(); ++k)
                    row[k] = static_cast<uint8_t>(ByteAt(from, src.widthBytes, fromBit + 8 * k));
                uint8_t* to = dst.WritableRow(p, dy + ry);
                size_t toBit = static_cast<size_t>(dx) * static_cast<size_t>(bpp);
                for (size_t k = 0; k < row.size(); ++k) {
                    // The last piece may be short: 10 pixels of 1 bit go as 8 bits and then 2,
                    // taken from the top of the second byte. Whatever ByteAt read beyond them is
                    // not written.
                    int m = static_cast<int>(std::min<size_t>(8, nbits - 8 * k));
                    PutBits(to, dst.widthBytes, toBit + 8 * k, m, row[k] >> (8 - m));
                }
            }
        }
        return;
    }
    // `indices` serves twice: as scratch for ReadColors, then for the matched indices. The colours
    // are complete before it is overwritten.
    std::vector<uint8_t> indices(static_cast<size_t>(w));
    std::vector<Pixel> colors(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
        int ry = upward ? h - 1 - r : r;
        ReadColors(src, sx, sy + ry, w, colors.data(), indices.data());
        for (int i = 0; i < w; ++i)
            indices[static_cast<size_t>(i)] =
                NearestIndex(dst.planes, dst.bitsPixel, colors[static_cast<size_t>(i)]);
        WriteIndices(dst, dx, dy + ry, w, indices.data());
    }
}

bool BitmapToIndexed(HBITMAP hbm, IndexedImage* out) {
    const Bitmap* bm = FindBitmap(hbm);
    if (bm == nullptr || out == nullptr)
        return false;
    // Built aside and moved into *out at the end, so a false return leaves *out as it was.
    IndexedImage image;
    image.width = bm->width;
    image.height = bm->height;
    try {
        if (bm->Monochrome()) {
            image.bitsPixel = 1;
            image.stride = bm->widthBytes;
            image.palette = {IndexColor(1, 1, 0), IndexColor(1, 1, 1)};
            // Monochrome rows already have the layout the image wants, so they are copied as they
            // stand, padding included.
            image.bits.assign(bm->Bits(), bm->Bits() + bm->widthBytes * size_t(bm->height));
        } else {
            const DisplayFormat& d = zplatform::Display();
            image.bitsPixel = 8;
            image.stride = static_cast<size_t>(bm->width);
            image.palette.assign(d.palette, d.palette + d.colors);
            image.bits.resize(image.stride * static_cast<size_t>(bm->height));
            const unsigned colors = static_cast<unsigned>(d.colors);
            for (int y = 0; y < bm->height; ++y) {
                uint8_t* line = image.Row(y);
                ReadIndices(*bm, 0, y, bm->width, line);
                // Brings each index within the palette just copied, by the same wrapping that
                // ReadColors uses.
                for (int x = 0; x < bm->width; ++x)
                    line[x] = static_cast<uint8_t>(line[x] % colors);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    *out = std::move(image);
    return true;
}

// Discards an earlier bitmap that was not taken. The handle returned still belongs to the builder
// until Take.
HBITMAP BitmapBuilder::Begin(int width, int height) {
    if (hbm_ != 0)
        DeleteObject(hbm_);
    hbm_ = 0;
    // The remembered index belongs to the format in use when it was found, and the display may
    // have changed since.
    haveLast_ = false;
    const DisplayFormat& d = zplatform::Display();
    if (!BitmapShapeAllowed(width, height, d.planes, d.bitsPixel, nullptr))
        return 0;
    hbm_ = NewBitmap(width, height, d.planes, d.bitsPixel);
    if (hbm_ == 0)
        return 0;
    width_ = width;
    indices_.assign(static_cast<size_t>(width), 0);
    return hbm_;
}

// Turns a row into colour indices of the display's format, composing
// transparent pixels over white.
void BitmapBuilder::Row(int y, const Pixel* pixels, bool opaque) {
    // Looked up for each row, so a bitmap that no longer exists makes the call do nothing.
    // `pixels` must hold width_ entries.
    Bitmap* bm = FindBitmap(hbm_);
    if (bm == nullptr || y < 0 || y >= bm->height || pixels == nullptr)
        return;
    for (int x = 0; x < width_; ++x) {
        Pixel c = pixels[x];
        if (opaque) {
            c |= 0xFF000000u;
        } else if (PixelAlpha(c) != 255) {
            int a = PixelAlpha(c);
            // Colours are taken as not premultiplied by alpha; adding 127 rounds to nearest. Black
            // at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
            auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            c = MakePixel(over(PixelRed(c)), over(PixelGreen(c)), over(PixelBlue(c)));
        }
        // NearestIndex may search the whole palette, so a run of one colour is matched once; the
        // memory carries over from row to row.
        if (!haveLast_ || c != last_) {
            haveLast_ = true;
            last_ = c;
            lastIndex_ = NearestIndex(bm->planes, bm->bitsPixel, c);
        }
        indices_[static_cast<size_t>(x)] = lastIndex_;
    }
    WriteIndices(*bm, 0, y, width_, indices_.data());
}

// The check Begin makes, without allocating. The answer depends on the display: 640 by 480 needs
// 38400 bytes on mono, 153600 on ega and 307200 on vga256.
bool PictureSizeAllowed(int width, int height) {
    const DisplayFormat& d = zplatform::Display();
    return BitmapShapeAllowed(width, height, d.planes, d.bitsPixel, nullptr);
}

// Passes ownership to the caller; clearing hbm_ keeps the destructor and the next Begin from
// deleting the bitmap.
HBITMAP BitmapBuilder::Take() {
    HBITMAP h = hbm_;
    hbm_ = 0;
    return h;
}

BitmapBuilder::~BitmapBuilder() {
    if (hbm_ != 0)
        DeleteObject(hbm_);
}

}  // namespace zplatform

using namespace zplatform;

// Negative or zero sides are refused by the shape check and give 0. Without lpBits the bitmap
// starts with all bits zero.
HBITMAP FAR PASCAL CreateBitmap(int16_t nWidth, int16_t nHeight, BYTE nPlanes, BYTE nBitCount,
                                LPCSTR lpBits) {
    if (FaultHere(FaultPoint::CreateBitmap))
        return 0;
    std::unique_ptr<Bitmap> bm = MakeBitmap(nWidth, nHeight, nPlanes, nBitCount);
    if (!bm)
        return 0;
    // Bits that lie whole in a locked global block (a picture buffer) are
    // shared, not copied: the block moves to a copy before it can change.
    if (lpBits != nullptr)
        bm->shared = ShareGlobalBytes(lpBits, bm->size);
    // Reached with no lpBits, or when its bytes could not be shared.
    if (!bm->shared) {
        bm->own.reset(new (std::nothrow) uint8_t[bm->size]);
        if (!bm->own)
            return 0;
        size_t copied = 0;
        if (lpBits != nullptr) {
            copied = ReachableBytes(lpBits, bm->size);
            std::memcpy(bm->own.get(), lpBits, copied);
        }
        // A source shorter than the bitmap is filled out with zeros: with 150 bytes reachable of
        // 200, the last 50 are cleared.
        if (copied < bm->size)
            std::memset(bm->own.get() + copied, 0, bm->size - copied);
    }
    return Bitmaps().Add(std::move(bm));
}

// A context with a bitmap selected decides the format, so one holding a monochrome bitmap yields
// monochrome even on a colour display. With no context or no selected bitmap it is the display's;
// an unknown context gives 0.
HBITMAP FAR PASCAL CreateCompatibleBitmap(HDC hDC, int16_t nWidth, int16_t nHeight) {
    int planes, bitsPixel;
    if (hDC == 0) {
        planes = zplatform::Display().planes;
        bitsPixel = zplatform::Display().bitsPixel;
    } else {
        DeviceContext* dc = FindDC(hDC);
        if (dc == nullptr)
            return 0;
        if (Bitmap* selected = SelectedBitmap(*dc)) {
            planes = selected->planes;
            bitsPixel = selected->bitsPixel;
        } else {
            planes = zplatform::Display().planes;
            bitsPixel = zplatform::Display().bitsPixel;
        }
    }
    return NewBitmap(nWidth, nHeight, planes, bitsPixel);
}

// Answers for bitmaps only; any other handle gives 0. A small nCount or a short global block gets
// just the front part of the record, and the return value is the number of bytes copied.
int16_t FAR PASCAL GetObject(HANDLE hObject, int16_t nCount, LPSTR lpObject) {
    const Bitmap* bm = FindBitmap(hObject);
    if (bm == nullptr || lpObject == nullptr || nCount <= 0)
        return 0;
    BITMAP record{};
    record.bmType = 0;
    record.bmWidth = static_cast<int16_t>(bm->width);
    record.bmHeight = static_cast<int16_t>(bm->height);
    record.bmWidthBytes = static_cast<int16_t>(bm->widthBytes);
    record.bmPlanes = static_cast<BYTE>(bm->planes);
    record.bmBitsPixel = static_cast<BYTE>(bm->bitsPixel);
    record.bmBits = 0;
    size_t n = std::min(static_cast<size_t>(nCount), sizeof(record));
    n = ReachableBytes(lpObject, n);
    std::memcpy(lpObject, &record, n);
    return static_cast<int16_t>(n);
}

// Copies from the start of plane 0, one whole plane after another, stopping at the bitmap's size:
// asking for 1000000 bytes of a 153600-byte bitmap returns 153600.
LONG FAR PASCAL GetBitmapBits(HBITMAP hBitmap, LONG dwCount, LPSTR lpBits) {
    const Bitmap* bm = FindBitmap(hBitmap);
    if (bm == nullptr || lpBits == nullptr || dwCount <= 0)
        return 0;
    size_t n = std::min(static_cast<size_t>(dwCount), bm->size);
    n = ReachableBytes(lpBits, n);
    std::memcpy(lpBits, bm->Bits(), n);
    return static_cast<LONG>(n);
}

// Bytes beyond the count keep what they held, since WritableBits copies shared bits in full before
// they are overwritten. If that copy cannot be made, the result is 0 and the bitmap is unchanged.
LONG FAR PASCAL SetBitmapBits(HBITMAP hBitmap, DWORD dwCount, LPCSTR lpBits) {
    Bitmap* bm = FindBitmap(hBitmap);
    if (bm == nullptr || lpBits == nullptr || dwCount == 0)
        return 0;
    size_t n = std::min(static_cast<size_t>(dwCount), bm->size);
    n = ReachableBytes(lpBits, n);
    uint8_t* bits = bm->WritableBits();
    if (bits == nullptr)
        return 0;
    std::memcpy(bits, lpBits, n);
    return static_cast<LONG>(n);
}
