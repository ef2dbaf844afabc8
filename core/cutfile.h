// CUT files: a 6-byte header (width, height, a reserved word, each 16-bit
// little-endian), then one row record per row from the top, each a 16-bit
// byte count and that many bytes of run-length record (cutcodec.h).
//
// The reading and writing steps that every reader and writer of CUT files
// uses. They work on a file handle the caller opened and show nothing: a
// reading step returns 0 or the message number of what went wrong, a
// writing step 1 when every byte was written and 0 otherwise.
#ifndef ZENDRY_CORE_CUTFILE_H
#define ZENDRY_CORE_CUTFILE_H

#include "windows.h"

#define CUT_RECORD_MAX 2560  // bytes in one row record, the record buffer's size
#define CUT_ROW_MAX 2560     // pixels in one row, the row buffer's size

typedef struct tagCutHeader {
    int16_t width;   // pixels per row
    int16_t height;  // rows, and row records; none when 0 or less
    WORD reserved;   // written as 0, ignored when read
} CutHeader;

// One row record as it lies in the file.
typedef struct tagCutRowRecord {
    WORD byteCount;             // bytes of record data that follow
    char data[CUT_RECORD_MAX];  // the run-length record
} CutRowRecord;

// Reads the three header words, in file order, each with one 2-byte read.
// Returns 0, or 3000 (not a valid CUT file) when a read fails or comes up
// short (also when hFile is not open). The fields read before a failure
// keep their values; the others are 0.
int16_t ReadCutHeader(HFILE hFile, CutHeader* header);

// 0 when the header describes a picture the programs can hold: a width from
// 1 to CUT_ROW_MAX (no record can hold a wider row) and a height of at least
// one row; otherwise 3000 (not a valid CUT file).
int16_t CheckCutHeader(const CutHeader* header);

// Reads the header and checks it, as every reader of CUT files does before
// its first row: 0 when it was read whole and describes a picture the
// programs can hold, otherwise 3000. The fields read keep their values
// either way. When readWhole is not NULL, *readWhole says whether all
// three words were read (so that a header that describes no picture can
// still be shown).
int16_t ReadCheckedCutHeader(HFILE hFile, CutHeader* header, BOOL* readWhole);

// Reads one row record: the 2-byte byte count into *byteCount, then that
// many bytes into recordBuffer (CUT_RECORD_MAX bytes). Returns 0, or 3050
// (error reading file) when either read fails or comes up short, or when
// the count is above CUT_RECORD_MAX, which is refused before anything is
// read into the buffer. *byteCount holds the count as read (0 when its read
// failed).
int16_t ReadCutRecord(HFILE hFile, LPSTR recordBuffer, WORD* byteCount);

// Writes the header: width, height and a reserved word of 0, each with one
// 2-byte write. Returns 1, or 0 when a write was incomplete.
int16_t WriteCutHeader(HFILE hFile, int16_t width, int16_t height);

// Encodes pixelCount pixels into recordBuffer (CUT_RECORD_MAX bytes) with
// capacity CUT_RECORD_MAX, then writes the record's byte count and bytes.
// Returns 1, or 0 when a write was incomplete.
int16_t WriteCutRecord(HFILE hFile, LPSTR recordBuffer, LPSTR pixels, int16_t pixelCount);

#endif  // ZENDRY_CORE_CUTFILE_H
