// The packets of a record (cutcodec.h) read one at a time within both
// bounds, the record's length and the row's room: the one reading of the
// packet grammar that the codec's decoder and its fast path to packed bits
// (cutlinebits.h) share, so that both stop at the same byte and the same pixel
// whatever a record holds. Their own fast loops, which run only while a
// whole packet of the largest size fits both bounds, read the same grammar
// through the same three definitions below.
#ifndef ZENDRY_CORE_CUTPACKET_H
#define ZENDRY_CORE_CUTPACKET_H

#include "cutcodec.h"

// The pixels a packet's header stands for (0 for an end byte), whether the
// packet is a run, and the record bytes that follow its header.
static inline int32_t CutPacketPixels(BYTE header) {
    return header & CUT_PACKET_MAX;
}

static inline BOOL CutPacketIsRun(BYTE header) {
    return (header & 0x80) != 0;
}

static inline int32_t CutPacketBytes(BYTE header) {
    return CutPacketIsRun(header) ? 1 : CutPacketPixels(header);
}

// A record being read: its next byte, the bytes not yet read, the pixels
// that may still be delivered, and the end byte it stopped at (-1 while it
// has stopped at none).
typedef struct tagCutPacketReader {
    const char* in;
    int32_t left;
    int32_t room;
    int16_t end;
} CutPacketReader;

// Delivers the packet whose header has just been read (reader->in is past
// it, and reader->left no longer counts it) within both bounds:
// put.Run(value, m) for m copies of value, put.Literal(at, m, readable) for
// the m pixels at `at`, of which readable bytes (m or more) may be read. A
// packet that crosses either bound delivers what lies within it, and the
// reading stops there. Returns TRUE when the whole packet was delivered and
// reading may go on; FALSE at an end byte (kept in reader->end), a full
// row, or a packet whose bytes are missing.
template <class Put>
static inline BOOL PutCutPacket(CutPacketReader* reader, BYTE header, Put& put) {
    int32_t n = CutPacketPixels(header);
    int32_t m;

    if (n == 0) {
        reader->end = header;
        return 0;
    }
    if (reader->room == 0 || reader->left == 0)
        return 0;  // the row is full, or the packet's bytes are missing
    if (CutPacketIsRun(header)) {
        m = n < reader->room ? n : reader->room;
        put.Run((BYTE)*reader->in, m);
        reader->in++;
        reader->left--;
    } else {
        m = n < reader->left ? n : reader->left;
        if (m > reader->room)
            m = reader->room;
        put.Literal(reader->in, m, reader->left);
        reader->in += m;
        reader->left -= m;
    }
    reader->room -= m;
    return m == n;
}

// Reads the next packet's header (reader->left must be above 0) and
// delivers the packet as PutCutPacket does.
template <class Put>
static inline BOOL ReadCutPacket(CutPacketReader* reader, Put& put) {
    BYTE header = (BYTE)*reader->in++;

    reader->left--;
    return PutCutPacket(reader, header, put);
}

#endif  // ZENDRY_CORE_CUTPACKET_H
