// The run-length line codec: DecodeCutLine and EncodeCutLine set the shared
// descriptor and call their core, which makes one pass over the data.
#include "cutcodec.h"

#include <cstring>

#include "cutpacket.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CutLineDescriptor cutLine;
int16_t cutLineEnd = -1;

// Packet states of the encoder.
#define PACKET_START 0    // one pixel stored
#define PACKET_RUN 1      // equal pixels; only the first is stored
#define PACKET_LITERAL 2  // different pixels, every one stored

// Addresses a byte `delta` away from p, and the distance between two
// addresses, in plain integer arithmetic: the descriptor's positions may
// stand one byte before a buffer (the last pixel of an empty row).
static LPSTR Offset(LPSTR p, int32_t delta) {
    return (LPSTR)((uintptr_t)p + (uintptr_t)(intptr_t)delta);
}

static int32_t Distance(LPSTR from, LPSTR to) {
    return (int32_t)(intptr_t)((uintptr_t)to - (uintptr_t)from);
}

// Moves of a fixed size, which the compiler turns into single loads and
// stores.
template <int kSize>
static inline void MoveFixed(LPSTR to, const char* from) {
    char bytes[kSize];
    std::memcpy(bytes, from, kSize);
    std::memcpy(to, bytes, kSize);
}

// Copies n bytes (1 to 32) with two fixed-size moves that overlap in the
// middle: every byte read lies in [from, from + n) and every byte written
// in [to, to + n).
static inline void CopyShort(LPSTR to, const char* from, int32_t n) {
    if (n >= 8) {
        if (n >= 16) {
            MoveFixed<16>(to, from);
            MoveFixed<16>(to + n - 16, from + n - 16);
        } else {
            MoveFixed<8>(to, from);
            MoveFixed<8>(to + n - 8, from + n - 8);
        }
    } else if (n >= 4) {
        MoveFixed<4>(to, from);
        MoveFixed<4>(to + n - 4, from + n - 4);
    } else if (n >= 2) {
        MoveFixed<2>(to, from);
        MoveFixed<2>(to + n - 2, from + n - 2);
    } else {
        *to = *from;
    }
}

// Stores the low kSize bytes of a value whose bytes are all alike.
template <int kSize>
static inline void StoreFixed(LPSTR to, uint64_t splat) {
    std::memcpy(to, &splat, kSize);
}

// Writes n copies of value (1 to 32) in the same way, straight from a
// register, within [to, to + n).
static inline void FillShort(LPSTR to, BYTE value, int32_t n) {
    uint64_t splat = value * UINT64_C(0x0101010101010101);

    if (n >= 8) {
        if (n >= 16) {
            StoreFixed<8>(to, splat);
            StoreFixed<8>(to + 8, splat);
            StoreFixed<8>(to + n - 16, splat);
        }
        StoreFixed<8>(to, splat);
        StoreFixed<8>(to + n - 8, splat);
    } else if (n >= 4) {
        StoreFixed<4>(to, splat);
        StoreFixed<4>(to + n - 4, splat);
    } else if (n >= 2) {
        StoreFixed<2>(to, splat);
        StoreFixed<2>(to + n - 2, splat);
    } else {
        *to = (char)value;
    }
}

// Copies n bytes (more than 16, at most a packet) in moves of 16 bytes, the
// last one ending at the last byte.
static inline void CopyLong(LPSTR to, const char* from, int32_t n) {
    int32_t i;

    for (i = 0; i + 16 < n; i += 16)
        MoveFixed<16>(to + i, from + i);
    MoveFixed<16>(to + n - 16, from + n - 16);
}

// Writes n copies of value (more than 16, at most a packet) in the same way.
static inline void FillLong(LPSTR to, BYTE value, int32_t n) {
    uint64_t splat = value * UINT64_C(0x0101010101010101);
    int32_t i;

    for (i = 0; i + 16 < n; i += 16) {
        StoreFixed<8>(to + i, splat);
        StoreFixed<8>(to + i + 8, splat);
    }
    StoreFixed<8>(to + n - 16, splat);
    StoreFixed<8>(to + n - 8, splat);
}

static inline uint64_t Splat(BYTE value) {
    return value * UINT64_C(0x0101010101010101);
}

// Eight bytes from p as a number, the first in the low byte.
static inline uint64_t Load8(const char* p) {
    BYTE b[8];
    std::memcpy(b, p, 8);
    return (uint64_t)b[0] | (uint64_t)b[1] << 8 | (uint64_t)b[2] << 16 | (uint64_t)b[3] << 24 |
           (uint64_t)b[4] << 32 | (uint64_t)b[5] << 40 | (uint64_t)b[6] << 48 |
           (uint64_t)b[7] << 56;
}

// Stores value's eight bytes at p, the low byte first.
static inline void Store8(LPSTR p, uint64_t value) {
    BYTE b[8];
    for (int i = 0; i < 8; i++)
        b[i] = (BYTE)(value >> (8 * i));
    std::memcpy(p, b, 8);
}

// Packets up to this length are copied or filled by CopyShort and FillShort.
#define SHORT_PACKET 32

// The pixels of the packets, written from out on.
typedef struct tagPixelPut {
    LPSTR out;

    inline void Run(BYTE value, int32_t m) {
        if (m <= SHORT_PACKET)
            FillShort(out, value, m);
        else
            FillLong(out, value, m);
        out += m;
    }

    inline void Literal(const char* at, int32_t m, int32_t) {
        if (m <= SHORT_PACKET)
            CopyShort(out, at, m);
        else
            CopyLong(out, at, m);
        out += m;
    }
} PixelPut;

// Expands the record at cutLine.record (cutLine.recordSize bytes) into the
// row from cutLine.pixelRow to cutLine.lastPixel. A run is one block fill,
// a literal one block copy; a short one is done by moves of fixed size that
// stay within the packet's own pixels and record bytes. Stops at an end
// byte, at the record's end or at the row's end, whichever comes first; a
// packet that crosses either bound delivers what lies within it
// (ReadCutPacket). Leaves pixelRow at the last pixel written and record
// just past the last byte read.
static void DecodeCore(void) {
    CutPacketReader r;
    PixelPut put = {cutLine.pixelRow};
    LPSTR start = put.out;
    const char* in = cutLine.record;
    int32_t room = Distance(put.out, cutLine.lastPixel) + 1;  // pixels that may still be written
    int32_t left = cutLine.recordSize;                        // record bytes not yet read
    int32_t n;
    int32_t consumed;
    uint64_t window;  // the last eight pixels written, the latest in the high byte
    uint64_t bytes;
    BYTE header;
    BOOL more;

    cutLineEnd = -1;
    // While a whole packet of the largest size and the next header fit in
    // both the record and the row, no packet can be cut by either bound.
    // Once eight pixels are written, a packet of up to eight pixels is
    // written as the row's last eight bytes: the packet's pixels after the
    // earlier pixels they follow, which are written again with the values
    // they hold. No byte after the packet's last pixel is touched.
fast:
    if (Distance(start, put.out) >= 8 && left > CUT_PACKET_MAX + 1 && room >= CUT_PACKET_MAX) {
        LPSTR out = put.out;

        window = Load8(out - 8);
        do {
            header = (BYTE)*in++;
            n = CutPacketPixels(header);
            if (n == 0) {
                cutLineEnd = header;
                put.out = out;
                goto done;
            }
            if (n <= 8) {
                bytes = CutPacketIsRun(header) ? Splat((BYTE)*in) : Load8(in);
                window = ((window >> (4 * n)) >> (4 * n)) | (bytes << (64 - 8 * n));
                Store8(out + n - 8, window);
                consumed = CutPacketBytes(header);
            } else if (CutPacketIsRun(header)) {
                if (n <= SHORT_PACKET)
                    FillShort(out, (BYTE)*in, n);
                else
                    FillLong(out, (BYTE)*in, n);
                window = Splat((BYTE)*in);
                consumed = 1;
            } else {
                if (n <= SHORT_PACKET)
                    CopyShort(out, in, n);
                else
                    CopyLong(out, in, n);
                window = Load8(in + n - 8);
                consumed = n;
            }
            in += consumed;
            left -= consumed + 1;
            out += n;
            room -= n;
        } while (left > CUT_PACKET_MAX + 1 && room >= CUT_PACKET_MAX);
        put.out = out;
    }
    while (left > 0) {
        r = CutPacketReader{in, left, room, -1};
        more = ReadCutPacket(&r, put);
        in = r.in;
        left = r.left;
        room = r.room;
        if (!more) {
            cutLineEnd = r.end;
            break;
        }
        if (Distance(start, put.out) >= 8 && left > CUT_PACKET_MAX + 1 && room >= CUT_PACKET_MAX)
            goto fast;
    }
done:
    cutLine.pixelRow = Offset(put.out, -1);
    cutLine.record = (LPSTR)in;
}

// Sets the shared descriptor for one call: the pixel row of pixelCount
// pixels, and the record with its capacity (encoding) or length (decoding).
static void SetCutLine(LPSTR pixels, int32_t pixelCount, WORD recordSize, LPSTR record) {
    cutLine.pixelRow = pixels;
    cutLine.lastPixel = Offset(pixels, pixelCount - 1);
    cutLine.recordSize = recordSize;
    cutLine.record = record;
}

int16_t DecodeCutLine(LPSTR pixels, WORD pixelsSize, LPSTR record, WORD recordLength) {
    SetCutLine(pixels, (int32_t)pixelsSize, recordLength, record);
    DecodeCore();
    return (int16_t)Distance(pixels, cutLine.pixelRow);
}

// ---- the fast decoder -------------------------------------------------------

// A row being decoded by the fast decoder: its next record byte, the record
// bytes not yet read, its next pixel and the pixels that may still be
// written.
typedef struct tagRowLane {
    const BYTE* in;
    int32_t left;
    LPBYTE out;
    int32_t room;
} RowLane;

// Decodes the next packet when it holds 1 to 16 pixels and the 16 bytes
// after its header are in the record and 16 pixels fit the row: the
// packet's pixels are the first of one 16-byte store, of the literal's
// bytes or of the run's value, whichever the header's top bit chooses, and
// the record moves on by 2 or n + 1 bytes, found by arithmetic. FALSE,
// with nothing done, for any other packet. The positions are the caller's
// local copies, which the stores of pixels cannot reach, so that they stay
// in registers.
__attribute__((always_inline)) static inline BOOL StepShort(const BYTE*& in, int32_t& left,
                                                            LPBYTE& out, int32_t& room) {
    uint32_t header;
    uint32_t n;
    uint32_t isRun;

    if (left <= 16 || room < 16)
        return FALSE;
    header = in[0];
    n = header & CUT_PACKET_MAX;
    if (n - 1 >= 16)
        return FALSE;
    isRun = 0 - (header >> 7);  // all ones for a run
#if defined(__SSE2__)
    {
        __m128i literal = _mm_loadu_si128((const __m128i*)(in + 1));
        __m128i first = _mm_unpacklo_epi8(literal, literal);
        __m128i run = _mm_shuffle_epi32(_mm_shufflelo_epi16(first, 0), 0);
        __m128i runMask = _mm_set1_epi32((int)isRun);
        _mm_storeu_si128((__m128i*)out, _mm_or_si128(_mm_and_si128(runMask, run),
                                                     _mm_andnot_si128(runMask, literal)));
    }
#else
    {
        uint64_t runMask = 0 - (uint64_t)(header >> 7);
        uint64_t run = Splat(in[1]) & runMask;
        Store8((LPSTR)out, run | (Load8((const char*)in + 1) & ~runMask));
        Store8((LPSTR)out + 8, run | (Load8((const char*)in + 9) & ~runMask));
    }
#endif
    // A run takes its header and one byte, a literal its header and n.
    in += n + 1 - ((n - 1) & isRun);
    left -= (int32_t)(n + 1 - ((n - 1) & isRun));
    out += n;
    room -= (int32_t)n;
    return TRUE;
}

static inline BOOL StepShort(RowLane* lane) {
    return StepShort(lane->in, lane->left, lane->out, lane->room);
}

// Decodes a packet that StepShort does not take: a longer one whole, as a
// block fill or copy, when both bounds hold all of it; otherwise (an end
// byte, the record's end, the row's end, a packet either bound cuts) what
// lies within the bounds, as ReadCutPacket reads it, and the row is done.
// TRUE while the row goes on.
static BOOL StepLong(RowLane* lane) {
    PixelPut put = {(LPSTR)lane->out};
    CutPacketReader r;
    BYTE header;
    int32_t n;
    int32_t bytes;

    if (lane->left <= 0)
        return FALSE;
    header = lane->in[0];
    n = CutPacketPixels(header);
    bytes = CutPacketBytes(header);
    if (n != 0 && lane->left > bytes && lane->room >= n) {
        if (CutPacketIsRun(header))
            put.Run(lane->in[1], n);
        else
            put.Literal((const char*)lane->in + 1, n, bytes);
        lane->in += 1 + bytes;
        lane->left -= 1 + bytes;
        lane->out += n;
        lane->room -= n;
        return TRUE;
    }
    r = CutPacketReader{(const char*)lane->in + 1, lane->left - 1, lane->room, -1};
    PutCutPacket(&r, header, put);
    lane->out = (LPBYTE)put.out;
    return FALSE;
}

// The short packets of a lane, as long as StepShort takes them, with its
// positions in registers.
static inline void ShortPackets(RowLane* lane) {
    const BYTE* in = lane->in;
    int32_t left = lane->left;
    LPBYTE out = lane->out;
    int32_t room = lane->room;

    while (StepShort(in, left, out, room)) {
    }
    *lane = RowLane{in, left, out, room};
}

static void DecodeLane(RowLane* lane) {
    do
        ShortPackets(lane);
    while (StepLong(lane));
}

int16_t DecodeCutRow(LPBYTE pixels, WORD pixelsSize, const BYTE* record, WORD recordLength) {
    RowLane lane = {record, (int32_t)recordLength, pixels, (int32_t)pixelsSize};

    DecodeLane(&lane);
    return (int16_t)(lane.out - pixels - 1);
}

// Two rows in one loop: each step of the one is independent of the
// other's, so the processor works on both at once.
static void DecodeTwo(RowLane* a, RowLane* b) {
    BOOL aGoes = TRUE;
    BOOL bGoes = TRUE;

    while (aGoes && bGoes) {
        {
            const BYTE* in0 = a->in;
            int32_t left0 = a->left;
            LPBYTE out0 = a->out;
            int32_t room0 = a->room;
            const BYTE* in1 = b->in;
            int32_t left1 = b->left;
            LPBYTE out1 = b->out;
            int32_t room1 = b->room;

            while (StepShort(in0, left0, out0, room0) & StepShort(in1, left1, out1, room1)) {
            }
            *a = RowLane{in0, left0, out0, room0};
            *b = RowLane{in1, left1, out1, room1};
        }
        if (!StepShort(a))
            aGoes = StepLong(a);
        if (!StepShort(b))
            bGoes = StepLong(b);
    }
    if (aGoes)
        DecodeLane(a);
    if (bGoes)
        DecodeLane(b);
}

void DecodeCutRows(int16_t count, LPBYTE const* pixels, WORD pixelsSize, const BYTE* const* records,
                   const WORD* lengths, int16_t* lastIndex) {
    RowLane lanes[2];
    int16_t k;

    for (k = 0; k + 1 < count; k = (int16_t)(k + 2)) {
        lanes[0] = RowLane{records[k], (int32_t)lengths[k], pixels[k], (int32_t)pixelsSize};
        lanes[1] =
            RowLane{records[k + 1], (int32_t)lengths[k + 1], pixels[k + 1], (int32_t)pixelsSize};
        DecodeTwo(&lanes[0], &lanes[1]);
        lastIndex[k] = (int16_t)(lanes[0].out - pixels[k] - 1);
        lastIndex[k + 1] = (int16_t)(lanes[1].out - pixels[k + 1] - 1);
    }
    if (k < count)
        lastIndex[k] = DecodeCutRow(pixels[k], pixelsSize, records[k], lengths[k]);
}

// The last pixel of the run of q that goes on from `from` (which holds q),
// looking no further than stop.
static inline LPSTR RunEnd(LPSTR from, LPSTR stop, char q) {
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(q);
    int differ;

    while (Distance(from, stop) >= 16) {
        differ =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(from + 1)), value)) ^
            0xFFFF;
        if (differ != 0)
            return from + __builtin_ctz((unsigned)differ);
        from += 16;
    }
#endif
    while (from != stop && from[1] == q)
        from++;
    return from;
}

// How many of the pixels at[1..sweep] join the literal that at[-1] and at[0]
// end: all up to the first at[t] equal to at[t-1] and at[t-2], which would
// turn the literal's last two pixels into a run. at[-1] and at[sweep] are
// pixels of the row.
static inline int32_t LiteralSweep(const char* at, int32_t sweep) {
    int32_t t = 1;

#if defined(__SSE2__)
    int triple;

    for (; t + 15 <= sweep; t += 16) {
        __m128i a = _mm_loadu_si128((const __m128i*)(at + t - 2));
        __m128i b = _mm_loadu_si128((const __m128i*)(at + t - 1));
        __m128i c = _mm_loadu_si128((const __m128i*)(at + t));
        triple = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
        if (triple != 0)
            return t + __builtin_ctz((unsigned)triple) - 1;
    }
#endif
    for (; t <= sweep; t++)
        if (at[t] == at[t - 1] && at[t - 1] == at[t - 2])
            break;
    return t - 1;
}

// The header byte that closes a packet.
static char PacketHeader(int16_t state, int16_t count) {
    return (char)(state == PACKET_RUN ? 0x80 + count : count);
}

// Compresses the row from `in` (at least one pixel) to cutLine.lastPixel
// into the record at cutLine.record, whose capacity cutLine.recordSize is at
// least 3, the first packet opening at `in` and at `out`: the row's start
// and the record's, or a packet boundary that the encoder reached with the
// bytes before `out` written. The open packet keeps its header byte
// reserved until it closes. After every stored pixel the bytes used so far
// are checked against the capacity; reaching capacity - 2 ends the record
// with 0x80. Leaves pixelRow at the last pixel consumed and record just
// past the end byte.
static void EncodePlain(LPSTR in, LPSTR out) {
    LPSTR last = cutLine.lastPixel;
    LPSTR start = cutLine.record;
    int32_t limit = (int32_t)cutLine.recordSize - 2;
    LPSTR header;
    LPSTR run;
    LPSTR stop;
    int32_t sweep;
    int32_t n;
    int16_t count;
    int16_t state;
    char endByte = (char)CUT_END_FULL;
    char p;
    char q;

    header = out++;
    *out++ = *in;
    count = 1;
    state = PACKET_START;
    if (out - start >= limit)
        goto closing;
    q = *in;
    while (in != last) {
        p = *++in;
        if (count == CUT_PACKET_MAX) {
            // A full packet closes before p is looked at, even inside a run.
            *header = PacketHeader(state, count);
            header = out++;
            *out++ = p;
            count = 1;
            state = PACKET_START;
            if (out - start >= limit)
                goto closing;
        } else if (p == q && state != PACKET_LITERAL) {
            // A run begins at the packet's first pixel, or goes on: the rest
            // of it, up to a full packet, in one sweep.
            state = PACKET_RUN;
            count++;
            run = in;
            stop =
                Distance(in, last) < CUT_PACKET_MAX - count ? last : in + (CUT_PACKET_MAX - count);
            in = RunEnd(in, stop, q);
            count = (int16_t)(count + (in - run));
        } else if (state == PACKET_START) {
            // p differs from the packet's first pixel: a literal begins.
            *out++ = p;
            count = 2;
            state = PACKET_LITERAL;
            if (out - start >= limit)
                goto closing;
        } else if (state == PACKET_RUN) {
            // p ends the run and starts the next packet.
            *header = PacketHeader(state, count);
            header = out++;
            *out++ = p;
            count = 1;
            state = PACKET_START;
            if (out - start >= limit)
                goto closing;
        } else if (p == q && out[-2] == q) {
            // Third equal pixel: the literal gives up its last two bytes,
            // the first becoming the header of a run of three, the second
            // its value.
            *header = PacketHeader(PACKET_LITERAL, (int16_t)(count - 2));
            header = out - 2;
            state = PACKET_RUN;
            count = 3;
        } else {
            *out++ = p;
            count++;
            if (out - start >= limit)
                goto closing;
            // The pixels after p up to the first that would make a third
            // equal pixel, as far as the packet, the row and the capacity
            // check allow, in one copy.
            sweep = Distance(in, last);
            if (sweep > CUT_PACKET_MAX - count)
                sweep = CUT_PACKET_MAX - count;
            if (sweep > limit - (out - start) - 1)
                sweep = limit - (int32_t)(out - start) - 1;
            n = LiteralSweep(in, sweep);
            std::memcpy(out, in + 1, (size_t)n);
            out += n;
            in += n;
            count = (int16_t)(count + n);
            p = *in;
        }
        q = p;
    }
    endByte = (char)CUT_END;

closing:
    *header = PacketHeader(state, count);
    *out++ = endByte;
    cutLine.pixelRow = in;
    cutLine.record = out;
}

// Rows of fewer pixels go to the plain encoder alone.
#define MASKED_ROW_MIN 64

// Words of the masks that EncodeMasked keeps: one bit per pixel of the
// longest row a 16-bit count allows, and two words after it.
#define MASK_WORDS ((32767 + 63) / 64 + 2)

// Bit k set where pixels p[k] and p[k - 1] are equal, for k = 0 to 63
// (reads p[-1] to p[63]).
static inline uint64_t EqualPixels64(const char* p) {
    uint64_t equal = 0;
#if defined(__SSE2__)
    for (int j = 0; j < 4; j++) {
        __m128i a = _mm_loadu_si128((const __m128i*)(p + 16 * j));
        __m128i b = _mm_loadu_si128((const __m128i*)(p + 16 * j - 1));
        equal |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) << (16 * j);
    }
#else
    for (int k = 0; k < 64; k++)
        equal |= (uint64_t)(p[k] == p[k - 1]) << k;
#endif
    return equal;
}

// Marks where the row's runs of equal pixels begin, one bit per pixel in
// words of 64: pixel 0, and each pixel that differs from the one before
// it. From pixel `count` on every bit is set, up to two words past the
// row's last word, so a search for the next run stops at the row's end at
// the latest.
static void MarkRuns(const char* pixels, int32_t count, uint64_t* first) {
    int32_t words = (count + 63) / 64;
    int32_t whole = count / 64;  // words whose 64 pixels are all in the row
    uint64_t equal;
    int32_t base;
    int32_t n;
    char local[65];

    for (int32_t w = 1; w < whole; w++)
        first[w] = ~EqualPixels64(pixels + 64 * w);
    // The row's first and last words, from a copy, so that nothing before or
    // after the row is read.
    for (int32_t w = 0; w < words; w = w == 0 && whole > 1 ? whole : w + 1) {
        base = 64 * w;
        n = count - base < 64 ? count - base : 64;
        std::memset(local, 0, sizeof local);
        local[0] = base > 0 ? pixels[base - 1] : 0;
        std::memcpy(local + 1, pixels + base, (size_t)n);
        equal = EqualPixels64(local + 1);
        if (n < 64)
            equal &= (UINT64_C(1) << n) - 1;
        if (base == 0)
            equal &= ~UINT64_C(1);
        first[w] = ~equal;
    }
    first[words] = ~UINT64_C(0);
    first[words + 1] = ~UINT64_C(0);
}

// Word w of the marks of pixels that are the third (or later) of equal
// pixels: neither they nor the pixel before them begin a run.
static inline uint64_t ThirdPixels(const uint64_t* first, int32_t w) {
    uint64_t marks = first[w];
    uint64_t before = w > 0 ? first[w - 1] : ~UINT64_C(0);

    return ~(marks | marks << 1 | before >> 63);
}

// The first pixel from `from` to `to` (at most 127 pixels further, both
// within the row) that is the third of equal pixels, or to + 1 when there
// is none.
static inline int32_t NextThird(const uint64_t* first, int32_t from, int32_t to) {
    int32_t w = from >> 6;
    uint64_t bits = ThirdPixels(first, w) >> (from & 63);
    int32_t at = from;

    while (bits == 0) {
        w++;
        at = w * 64;
        if (at > to)
            return to + 1;
        bits = ThirdPixels(first, w);
    }
    at += __builtin_ctzll(bits);
    return at <= to ? at : to + 1;
}

// The same records as EncodePlain, packet by packet instead of pixel by
// pixel: the row's runs are marked first (MarkRuns), and each packet is
// found from the marks. A packet that opens with two equal pixels is a
// run to the end of their run of equal pixels (127 at most); one that opens
// with two different pixels is a literal up to the pixel before the first
// three equal pixels, which open the next packet as a run (so the literal
// gives them up before they are stored), or up to 127 pixels, or the row's
// end. Once the record comes within one packet of the capacity check, the
// rest is left to EncodePlain from the packet boundary reached, so where
// the record stops is decided pixel by pixel as always.
static void EncodeMasked(void) {
    LPSTR pixels = cutLine.pixelRow;
    int32_t count = Distance(pixels, cutLine.lastPixel) + 1;
    LPSTR start = cutLine.record;
    LPSTR out = start;
    // Until this much of the record is written no packet can reach the
    // capacity check: a literal adds at most its header and 127 pixels.
    int32_t safe = (int32_t)cutLine.recordSize - 2 - (CUT_PACKET_MAX + 1);
    uint64_t first[MASK_WORDS];
    // The word of marks the walk is in, kept in registers: a packet rarely
    // leaves its word, and a load on the way from one packet to the next
    // would make every packet wait for it.
    int32_t w = 0;
    int32_t base = 0;  // the pixel of bit 0 of word w
    uint64_t word;     // first[w]
    uint64_t thirds;   // the pixels of word w that are the third of equal pixels
    uint64_t bits;     // word without the marks up to s
    uint64_t found;
    int32_t s = 0;  // the pixel that opens the next packet
    int32_t next;   // the first pixel after s that begins a run
    int32_t n;
    int32_t to;  // the last pixel a literal may take
    int32_t t;

    MarkRuns(pixels, count, first);
    word = first[0];
    thirds = ThirdPixels(first, 0);
    bits = word & ~UINT64_C(1);
    while (s < count) {
        if (Distance(start, out) >= safe)
            break;
        if (bits == 0) {
            do
                bits = first[++w];
            while (bits == 0);
            word = bits;
            thirds = ThirdPixels(first, w);
            base = 64 * w;
        }
        next = base + __builtin_ctzll(bits);
        n = next - s;
        if ((uint32_t)(n - 2) <= CUT_PACKET_MAX - 2) {
            // A run of 2 to 127 pixels ends where the next run begins,
            // whose mark is the lowest of `bits`: dropping it goes on to
            // the run after. Runs that follow one another in the word are
            // taken in this loop (within a word, a run is shorter than a
            // packet).
            do {
                out[0] = (char)(0x80 + n);
                out[1] = pixels[s];
                out += 2;
                s = next;
                bits &= bits - 1;
                if (bits == 0)
                    break;
                next = base + __builtin_ctzll(bits);
                n = next - s;
            } while (n >= 2 && Distance(start, out) < safe);
            continue;
        }
        if (n > CUT_PACKET_MAX) {
            // A run longer than a packet: a full packet; what is left opens
            // the next packet like any run (or literal, when one pixel is
            // left).
            out[0] = (char)(0x80 + CUT_PACKET_MAX);
            out[1] = pixels[s];
            out += 2;
            s += CUT_PACKET_MAX;
            continue;
        }
        // A literal opens at s (s + 1 begins a run, so it is in word w). Its
        // second pixel differs from its first, so the first third equal
        // pixel can come no sooner than s + 3; that one and the two before
        // it open the next packet, as a run.
        to = count - 1 - s < CUT_PACKET_MAX - 1 ? count - 1 : s + CUT_PACKET_MAX - 1;
        n = to - s + 1;
        if (to >= s + 3) {
            t = s + 3 - base;
            found = t < 64 ? thirds & ~UINT64_C(0) << t : 0;
            if (found != 0)
                t = base + __builtin_ctzll(found);
            else
                t = NextThird(first, s + 3, to);
            if (t <= to)
                n = t - 2 - s;
        }
        out[0] = (char)n;
        if (n <= SHORT_PACKET && count - s >= SHORT_PACKET) {
            // A short literal is moved as 32 bytes, whatever its length:
            // no branch on the length. What lands after its last pixel lies
            // within the capacity (below `safe` there is room for a whole
            // packet) and is written over by the packets that follow, or
            // lies past the record's end.
            MoveFixed<16>(out + 1, pixels + s);
            MoveFixed<16>(out + 17, pixels + s + 16);
        } else if (n <= SHORT_PACKET) {
            CopyShort(out + 1, pixels + s, n);
        } else {
            CopyLong(out + 1, pixels + s, n);
        }
        out += 1 + n;
        s += n;
        if (s - base >= 64) {
            w = s >> 6;
            base = 64 * w;
            word = first[w];
            thirds = ThirdPixels(first, w);
        }
        bits = word & ~UINT64_C(1) << (s - base);
    }
    if (s < count) {
        EncodePlain(pixels + s, out);
        return;
    }
    *out++ = (char)CUT_END;
    cutLine.pixelRow = Offset(pixels, count - 1);
    cutLine.record = out;
}

WORD EncodeCutLine(LPSTR record, WORD recordCapacity, LPSTR pixels, int16_t pixelCount) {
    SetCutLine(pixels, (int32_t)pixelCount, recordCapacity, record);

    if (pixelCount <= 0) {
        // An empty row: an end byte and a second zero byte, as far as they fit.
        if (recordCapacity > 0)
            record[0] = (char)CUT_END;
        if (recordCapacity > 1)
            record[1] = 0;
        cutLine.record = record + (recordCapacity < 2 ? recordCapacity : 2);
        return (WORD)Distance(record, cutLine.record);
    }
    if (recordCapacity < 3) {
        // No packet fits: the record is the end byte of a full record alone.
        if (recordCapacity > 0) {
            record[0] = (char)CUT_END_FULL;
            cutLine.record = record + 1;
        }
        cutLine.pixelRow = Offset(pixels, -1);
        return (WORD)Distance(record, cutLine.record);
    }
    if (pixelCount < MASKED_ROW_MIN)
        EncodePlain(pixels, record);
    else
        EncodeMasked();
    return (WORD)Distance(record, cutLine.record);
}

WORD EncodeCutLinePlain(LPSTR record, WORD recordCapacity, LPSTR pixels, int16_t pixelCount) {
    if (pixelCount <= 0 || recordCapacity < 3)
        return EncodeCutLine(record, recordCapacity, pixels, pixelCount);
    SetCutLine(pixels, (int32_t)pixelCount, recordCapacity, record);
    EncodePlain(pixels, record);
    return (WORD)Distance(record, cutLine.record);
}

BOOL CutLineSurelyFits(LPCSTR pixels, int16_t pixelCount, WORD recordCapacity) {
    int32_t runs = 1;
    int32_t i;

    if (pixelCount <= 0)
        return TRUE;  // 00 00, never cut
    for (i = 1; i < pixelCount; i++)
        runs += pixels[i] != pixels[i - 1];
    return 2 * runs + 2 * ((pixelCount - 1) / CUT_PACKET_MAX) < (int32_t)recordCapacity - 2 ? TRUE
                                                                                            : FALSE;
}

BOOL EncodedLineIsCut(void) {
    // The encoder leaves the descriptor at the last pixel it consumed.
    return Distance(cutLine.pixelRow, cutLine.lastPixel) > 0 ? TRUE : FALSE;
}
