// The rows of one large CUT file on every core. The records are read in
// large pieces and their byte counts scanned ahead to find each row; the
// rows are handed out in bands to the platform's band threads, which run
// each row through the caller's step (decoding it and packing it into the
// band's bytes); the bands come back to the caller in file order, on the
// calling thread, which writes or copies them. Whatever the number of
// threads, the caller sees the same bytes in the same order as a loop of
// ReadCutRecord, DecodeCutLine and its packing would give it, and a record
// that cannot be read ends the rows at the same row with the same message.
// Memory stays flat: a fixed set of pieces and bands, about 2.5 MiB in all.
//
// One job at a time: BeginCutRows, then NextCutBand until it gives NULL,
// then EndCutRows.
#ifndef ZENDRY_CORE_CUTROWS_H
#define ZENDRY_CORE_CUTROWS_H

#include "windows.h"

#include "cutfile.h"

#define CUT_BAND_ROWS 256      // rows in one band at most
#define CUT_BAND_OUTPUT 65536  // the bytes of one band's rows at most
#define CUT_BAND_SLACK 16      // bytes after a band's rows that a step may write

// One row's step, on a band thread: the row's bytes at out, from its pixels
// 0 to lastIndex (the row decoded within the job's pixelsSize, lastIndex
// as DecodeCutLine gives it) or, for a job that decodes nothing
// (pixelsSize 0), from its record. It may write up to the job's
// rowOutputMax bytes at out (and CUT_BAND_SLACK more after a band's last
// row), and must call nothing that is not safe on several threads at once:
// no window, file or message box. Its result is kept with the band.
typedef int16_t (*CUTROWPROC)(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE* record,
                              WORD recordLength);

// A band of rows handed back: rows firstRow to firstRow + rows - 1 (counted
// from 1), the bytes their steps gave (outputBytes of them at output) and
// each row's result.
typedef struct tagCutBand {
    LONG firstRow;
    int16_t rows;
    LONG outputBytes;
    LPBYTE output;
    int16_t result[CUT_BAND_ROWS];
    // The engine's own: the records, the band's place in the job.
    const BYTE* record[CUT_BAND_ROWS];
    WORD recordLength[CUT_BAND_ROWS];
    LONG sequence;
    struct tagCutRowJob* job;
    BYTE pixels[2][CUT_ROW_MAX];
} CutBand;

typedef struct tagCutRowJob {
    // Set by the caller.
    HFILE hFile;           // positioned at the first record
    LONG height;           // rows to read; none when below 1
    WORD pixelsSize;       // each row is decoded within this many pixels; 0: not decoded
    int16_t rowOutputMax;  // the most bytes one row's step writes
    int16_t rowStride;     // 0: each row's bytes follow the last row's, its result
                           // bytes on; otherwise each row's start this far from
                           // the last one's
    CUTROWPROC step;
    // Set by the engine.
    int16_t threads;       // the band threads working (0: the calling thread)
    int16_t errorCode;     // 0, or 3050 once a row's record could not be read
    LONG failedRow;        // that row, counted from 1
    WORD failedByteCount;  // its byte count as read; 0 when the count itself was not
    LONG rowsHanded;       // the rows handed back so far
} CutRowJob;

// Files with fewer pixels than this (width x height) are read row by row
// by the plain loop, where threads would cost more than they gain.
extern LONG cutRowsMinimumPixels;

// The sizes the engine works with: the bytes read at once (at most
// CUT_PIECE_MAX) and the record bytes of one band.
// Smaller ones make many pieces and bands of a small file.
#define CUT_PIECE_MAX 61440
extern WORD cutPieceBytes;
extern LONG cutBandRecordBytes;

// Whether the rows of the file (its header just read: width and height)
// are read by the engine: a picture of at least cutRowsMinimumPixels, a
// file whose size can be told (a regular file, not a pipe, so that no byte
// is waited for that the rows do not need) and more than one thread to
// use (GetBandThreads): where it gives 1, as in a batch whose workers fill
// the CPUs, every file is read row by row.
BOOL CutRowsApply(HFILE hFile, int16_t width, int16_t height);

// The record bytes that keep one more band thread busy enough to gain.
extern LONG cutBytesPerThread;

// Starts the job: the band threads (as many as GetBandThreads gives, as the
// bands in memory keep busy, and one for each cutBytesPerThread of the
// file's bytes left, at least two). The job's engine fields are reset.
void BeginCutRows(CutRowJob* job);

// The next band of rows in file order, its rows' steps done; valid until the
// next call. NULL once every row is handed back (errorCode 0) or when the
// next row's record cannot be read (errorCode 3050, with failedRow and
// failedByteCount): every row before that one has been handed back.
const CutBand* NextCutBand(CutRowJob* job);

// Ends the job (also before its last band): the threads stop.
void EndCutRows(CutRowJob* job);

#endif  // ZENDRY_CORE_CUTROWS_H
