// Records decoded straight into packed bits: the fast path of DecodeCutLine
// followed by packing.
#include "cutlinebits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cutpacket.h"

// Each byte with its bits in the opposite order.
static BYTE reversedBits[256];
static BOOL reversedBitsMade = 0;

const BYTE* ReversedBits(void) {
    int v;

    if (reversedBitsMade)
        return reversedBits;
    for (v = 0; v < 256; v++) {
        BYTE r = 0;
        for (int bit = 0; bit < 8; bit++)
            if (v & (1 << bit))
                r = (BYTE)(r | (0x80 >> bit));
        reversedBits[v] = r;
    }
    reversedBitsMade = 1;
    return reversedBits;
}

// The packed row being built: whole bytes at out, and the bits not yet
// stored (fewer than 32) in bits, the earliest pixel in the lowest bit. A
// byte's bits are put in the file's order, the first pixel highest, as the
// byte is stored.
typedef struct tagBitWriter {
    LPBYTE out;
    uint64_t bits;
    int16_t count;
} BitWriter;

// Appends the low n bits of value (n at most 32), the lowest first; every
// 32 bits complete are stored as four bytes.
static inline void PutBits(BitWriter* w, uint32_t value, int16_t n) {
    w->bits |= (uint64_t)value << w->count;
    w->count = (int16_t)(w->count + n);
    if (w->count >= 32) {
        w->out[0] = reversedBits[w->bits & 0xFF];
        w->out[1] = reversedBits[(w->bits >> 8) & 0xFF];
        w->out[2] = reversedBits[(w->bits >> 16) & 0xFF];
        w->out[3] = reversedBits[(w->bits >> 24) & 0xFF];
        w->out += 4;
        w->bits >>= 32;
        w->count = (int16_t)(w->count - 32);
    }
}

// The low n bits set (n from 0 to 32).
static inline uint32_t LowBits(int32_t n) {
    return (uint32_t)((UINT64_C(1) << n) - 1);
}

// Appends n bits (n at most a packet) all equal to bit, 32 at a time.
static inline void PutRun(BitWriter* w, BYTE bit, int32_t n) {
    uint32_t ones = bit ? 0xFFFFFFFFu : 0;

    while (n > 32) {
        PutBits(w, ones, 32);
        n -= 32;
    }
    PutBits(w, ones & LowBits(n), (int16_t)n);
}

// The bits of eight pixels under the table, the first lowest.
static inline uint32_t EightBits(const BYTE* s, const BYTE* bits) {
    return (uint32_t)(bits[s[0]] | bits[s[1]] << 1 | bits[s[2]] << 2 | bits[s[3]] << 3 |
                      bits[s[4]] << 4 | bits[s[5]] << 5 | bits[s[6]] << 6 | bits[s[7]] << 7);
}

#if defined(__SSE2__)
// The test of 16 pixels at once (see CutBitMap): a pixel's bit is 1 where
// (pixel AND mask) == 0, flipped by flip.
typedef struct tagSixteenTest {
    __m128i mask;
    int flip;
} SixteenTest;

// The bits of 16 pixels, the first lowest.
static inline uint32_t SixteenBits(const char* s, const SixteenTest* t) {
    __m128i pixels = _mm_and_si128(_mm_loadu_si128((const __m128i*)s), t->mask);
    return (uint32_t)(_mm_movemask_epi8(_mm_cmpeq_epi8(pixels, _mm_setzero_si128())) ^ t->flip);
}
#endif

// The bits of the packets, appended to a writer.
typedef struct tagBitPut {
    BitWriter w;
    const BYTE* bits;
#if defined(__SSE2__)
    BOOL sixteens;  // whether the 16-pixel test applies
    SixteenTest test;
#endif

    inline void Run(BYTE value, int32_t m) {
        PutRun(&w, bits[value], m);
    }

    // The bits of m literal pixels at s; `readable` bytes may be read from s
    // on (m or more), so a short literal may be mapped from a load of 16
    // bytes of which it keeps its own.
    inline void Literal(const char* s, int32_t m, int32_t readable) {
        const BYTE* p = (const BYTE*)s;
        int32_t i = 0;

#if defined(__SSE2__)
        if (sixteens) {
            for (; m - i >= 32; i += 32)
                PutBits(&w, SixteenBits(s + i, &test) | SixteenBits(s + i + 16, &test) << 16, 32);
            if (m - i >= 16) {
                PutBits(&w, SixteenBits(s + i, &test), 16);
                i += 16;
            }
            if (i < m && readable - i >= 16) {
                PutBits(&w, SixteenBits(s + i, &test) & LowBits(m - i), (int16_t)(m - i));
                return;
            }
        }
#endif
        (void)readable;
        for (; m - i >= 8; i += 8)
            PutBits(&w, EightBits(p + i, bits), 8);
        for (; i < m; i++)
            PutBits(&w, bits[p[i]], 1);
    }
} BitPut;

int16_t DecodeCutLineBits(LPBYTE destination, WORD pixelsSize, const BYTE* record,
                          WORD recordLength, const CutBitMap* map) {
    CutPacketReader r = {(const char*)record, (int32_t)recordLength, (int32_t)pixelsSize, -1};
    BitPut put;
    int16_t byteCount;

    ReversedBits();
    put.w = BitWriter{destination, 0, 0};
    put.bits = map->bitOf;
#if defined(__SSE2__)
    put.sixteens = map->mask != 0;
    put.test.mask = _mm_set1_epi8((char)map->mask);
    put.test.flip = map->invert ? 0xFFFF : 0;
#endif
    while (r.left > 0) {
        BYTE header = (BYTE)*r.in++;

        r.left--;
#if defined(__SSE2__)
        // A packet of 1 to 16 pixels well inside both bounds, run or
        // literal, without a branch between the two: both bit patterns are
        // made from one load and the header chooses.
        int32_t n = CutPacketPixels(header);
        if (put.sixteens && (uint32_t)(n - 1) < 16 && r.left > 16 && r.room >= 16) {
            uint32_t literal = SixteenBits(r.in, &put.test);
            uint32_t run = 0 - (uint32_t)put.bits[(BYTE)*r.in];
            uint32_t isRun = 0 - (uint32_t)CutPacketIsRun(header);  // all ones for a run
            int32_t consumed = CutPacketBytes(header);

            PutBits(&put.w, ((run & isRun) | (literal & ~isRun)) & LowBits(n), (int16_t)n);
            r.in += consumed;
            r.left -= consumed;
            r.room -= n;
            continue;
        }
#endif
        if (!PutCutPacket(&r, header, put))
            break;
    }
    // The bits of the last word; the bits after the last pixel are 0.
    for (; put.w.count > 0; put.w.count = (int16_t)(put.w.count - 8)) {
        *put.w.out++ = reversedBits[put.w.bits & 0xFF];
        put.w.bits >>= 8;
    }
    byteCount = (int16_t)(put.w.out - destination);
    if (byteCount == 0)
        destination[byteCount++] = 0;
    return byteCount;
}
