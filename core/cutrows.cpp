// The rows of one large CUT file on every core: the records read in pieces
// on the calling thread, each band of rows worked on by a band thread (its
// rows decoded two at a time by the codec's fast decoder and run through
// the caller's step), the bands taken back in order.
//
// The pieces, the file's bytes cut at every cutPieceBytes, are read ahead
// into a ring of buffers by reading threads of their own (each piece from
// its place in the file, so that several are read at once and the calling
// thread, which writes the rows, does not wait for them) and taken in file
// order. A record that the end of a piece cuts is moved to the front of the
// next piece (each piece has room for one before it), so every record lies
// whole in one buffer and a band's rows point straight into the pieces. A
// buffer is read into again only once every band that points into it has
// been handed back, and a band slot is filled again only once its band has
// been handed back.
#include "cutrows.h"

#include <string.h>

#include "cutcodec.h"
#include "msgnums.h"

// Bands in memory at once: those worked on, those waiting to be taken, and
// the one the caller holds.
#define CUT_BANDS 16
// The band threads of a job at most: the one thread that finds and writes
// the rows is the bottleneck before this many decode them, and more only
// take CPUs from it and from other work (measured on 15 CPUs: 11 and 13
// were no faster).
#define CUT_MAX_THREADS 8
// Pieces in memory at once: enough for the records of every band in
// memory (CUT_BANDS of cutBandRecordBytes), the piece being scanned and
// those read ahead of it.
#define CUT_PIECES 24
// Room before a piece for a record the piece before it cut: a byte count
// and all but one of its bytes.
#define PIECE_HEAD (2 + CUT_RECORD_MAX)
// The threads that read the pieces, where the job has at least
// CUT_READERS_FROM band threads; with fewer the calling thread reads them.
#define CUT_READERS 2
#define CUT_READERS_FROM 4
// How far ahead of the scan its lines are asked for.
#define CUT_PREFETCH_AHEAD 8192

LONG cutRowsMinimumPixels = 2L * 1024 * 1024;
LONG cutBytesPerThread = 256L * 1024;
WORD cutPieceBytes = CUT_PIECE_MAX;
LONG cutBandRecordBytes = 65536;

static BYTE pieces[CUT_PIECES][PIECE_HEAD + CUT_PIECE_MAX];
static LONG pieceLastBand[CUT_PIECES];  // the last band that points into the piece
static CutBand bands[CUT_BANDS];
// A piece's read: the piece (counted from 0 at the first record) and the
// bytes it gave.
typedef struct tagPieceRead {
    LONG piece;
    WORD got;
} PieceRead;
static PieceRead pieceReads[CUT_PIECES];
static BYTE bandOutput[CUT_BANDS][CUT_BAND_OUTPUT + CUT_BAND_SLACK];

// The job's state on the calling thread.
static HANDLE hBands = 0;
static HANDLE hReads = 0;
static LONG firstPiece;     // where in the file the first piece starts
static LONG piecesQueued;   // pieces whose reads are queued
static LONG bytesTaken;     // the bytes of the pieces taken
static LONG bandsMade;      // bands queued so far
static LONG bandsTaken;     // bands handed back so far
static LONG bandsReleased;  // bands the caller is done with
static LONG piecesRead;     // pieces taken so far; the last is being scanned
static LPBYTE scan;         // the next record's byte count in the piece being scanned
static LPBYTE scanEnd;      // the end of the bytes read into it
static LPBYTE prefetched;   // where the lines ahead of the scan were asked for up to
static BOOL inputEnded;     // the last piece was short: nothing more to read
static BOOL rowsEnded;      // every row found, or a record that cannot be read
static LONG rowsFound;      // rows whose records were found
static int16_t bandRows;    // the rows of a band at most
static CutRowJob* activeJob = NULL;

// Runs a band's rows through the job's step, the records decoded two at a
// time when the job decodes them.
static void FAR PASCAL WorkOnBand(LPVOID lpBand) {
    CutBand* band = (CutBand*)lpBand;
    CutRowJob* job = band->job;
    LPBYTE pixels[2] = {band->pixels[0], band->pixels[1]};
    int16_t lastIndex[2] = {-1, -1};
    LPBYTE out = band->output;
    int16_t i;
    int16_t k;
    int16_t pair;

    for (i = 0; i < band->rows; i = (int16_t)(i + pair)) {
        pair = band->rows - i >= 2 ? 2 : 1;
        if (job->pixelsSize != 0)
            DecodeCutRows(pair, pixels, job->pixelsSize, &band->record[i], &band->recordLength[i],
                          lastIndex);
        for (k = 0; k < pair; k++) {
            band->result[i + k] = job->step(out, pixels[k], lastIndex[k], band->record[i + k],
                                            band->recordLength[i + k]);
            out += job->rowStride != 0 ? job->rowStride : band->result[i + k];
        }
    }
    band->outputBytes = (LONG)(out - band->output);
}

// Reads a piece into its buffer, after the room for a record that the
// piece before it cut.
static void FAR PASCAL ReadPieceBytes(LPVOID lpRead) {
    PieceRead* read = (PieceRead*)lpRead;
    WORD got = ReadFileAt(activeJob->hFile, firstPiece + read->piece * (LONG)cutPieceBytes,
                          (LPSTR)pieces[read->piece % CUT_PIECES] + PIECE_HEAD, cutPieceBytes);

    read->got = got == (WORD)-1 ? 0 : got;  // read as far as it could: the rows end there
}

BOOL CutRowsApply(HFILE hFile, int16_t width, int16_t height) {
    LONG here;

    if ((LONG)width * (LONG)height < cutRowsMinimumPixels || GetBandThreads() < 2)
        return FALSE;
    // A file whose end can be found: a regular file, read to no byte beyond
    // it.
    here = _llseek(hFile, 0, 1);
    return here >= 0 && _llseek(hFile, 0, 2) >= here && _llseek(hFile, here, 0) == here;
}

void BeginCutRows(CutRowJob* job) {
    int16_t threads = GetBandThreads();
    LONG here = _llseek(job->hFile, 0, 1);
    LONG end = _llseek(job->hFile, 0, 2);
    LONG share;

    // A thread costs more to start and stop than a small share of the
    // records gains: one for each cutBytesPerThread of them, at least two.
    _llseek(job->hFile, here, 0);
    share = here >= 0 && end > here ? (end - here) / cutBytesPerThread : 0;
    if (share < 2)
        share = 2;
    if (threads > share)
        threads = (int16_t)share;
    if (threads > CUT_MAX_THREADS)
        threads = CUT_MAX_THREADS;
    activeJob = job;
    job->errorCode = 0;
    job->failedRow = 0;
    job->failedByteCount = 0;
    job->rowsHanded = 0;
    bandsMade = 0;
    bandsTaken = 0;
    bandsReleased = 0;
    piecesRead = 0;
    scan = NULL;
    scanEnd = NULL;
    prefetched = NULL;
    inputEnded = FALSE;
    rowsEnded = job->height < 1;
    rowsFound = 0;
    bandRows = (int16_t)(CUT_BAND_OUTPUT / (job->rowOutputMax > 0 ? job->rowOutputMax : 1));
    if (bandRows > CUT_BAND_ROWS)
        bandRows = CUT_BAND_ROWS;
    if (bandRows < 1)
        bandRows = 1;
    if (cutPieceBytes < 1 || cutPieceBytes > CUT_PIECE_MAX)
        cutPieceBytes = CUT_PIECE_MAX;
    firstPiece = here;
    piecesQueued = 0;
    bytesTaken = 0;
    hBands = BeginBands(threads, WorkOnBand);
    job->threads = hBands != 0 ? GetBandWorkers(hBands) : 0;
    hReads = BeginBands(job->threads >= CUT_READERS_FROM ? CUT_READERS : 0, ReadPieceBytes);
}

// Queues the reads of the pieces ahead whose buffers are free: those no
// band points into that has not been handed back, and not the one being
// scanned. Nothing once the file's end is reached.
static void QueueReads(void) {
    PieceRead* read;
    LONG piece;

    while (!inputEnded) {
        piece = piecesQueued;
        if (piece >= CUT_PIECES && (piece - CUT_PIECES >= piecesRead - 1 ||
                                    pieceLastBand[piece % CUT_PIECES] >= bandsReleased))
            break;
        read = &pieceReads[piece % CUT_PIECES];
        read->piece = piece;
        pieceLastBand[piece % CUT_PIECES] = -1;
        piecesQueued++;
        if (hReads != 0)
            QueueBand(hReads, read);
        else
            ReadPieceBytes(read);
    }
}

// Takes the next piece after the one being scanned, with the record that
// piece's end cut moved to its front. FALSE, with nothing done, when its
// buffer still holds records of a band not yet handed back.
static BOOL ReadPiece(void) {
    int16_t next = (int16_t)(piecesRead % CUT_PIECES);
    LONG carried = scan != NULL ? (LONG)(scanEnd - scan) : 0;
    const PieceRead* read;
    LPBYTE to;
    WORD got;

    QueueReads();
    if (piecesRead >= piecesQueued)
        return FALSE;
    read = hReads != 0 ? (const PieceRead*)TakeBand(hReads) : &pieceReads[next];
    got = read->got;
    to = pieces[next] + PIECE_HEAD - carried;
    if (carried > 0)
        memmove(to, scan, (size_t)carried);
    if (got < cutPieceBytes)
        inputEnded = TRUE;
    scan = to;
    scanEnd = pieces[next] + PIECE_HEAD + got;
    prefetched = to;
    piecesRead++;
    bytesTaken += got;
    return TRUE;
}

// Finds the records of the next band's rows in the pieces, reading pieces
// as they are needed: as many rows as a band holds, within the band's
// record bytes. 0 rows when a piece is needed that cannot be read yet.
// Reaching the last row, or a record that cannot be read, ends the rows.
static void FindRows(CutBand* band) {
    CutRowJob* job = activeJob;
    LONG recordBytes = 0;
    LONG available;
    WORD byteCount;

    band->rows = 0;
    while (!rowsEnded && band->rows < bandRows) {
        // The lines ahead of the scan are asked for before it reaches them:
        // the pieces were read on other threads, and each byte count is
        // known only once the one before it is read.
        if (prefetched < scan)
            prefetched = scan;
        for (; prefetched < scanEnd && prefetched < scan + CUT_PREFETCH_AHEAD; prefetched += 64)
            __builtin_prefetch(prefetched);
        available = scan != NULL ? (LONG)(scanEnd - scan) : 0;
        byteCount = available >= 2 ? (WORD)(scan[0] | (scan[1] << 8)) : 0;
        if (available >= 2 && byteCount > CUT_RECORD_MAX) {
            // Refused before its bytes are read, as ReadCutRecord does.
            rowsEnded = TRUE;
            job->errorCode = IDS_ERROR_READING;
            job->failedRow = rowsFound + 1;
            job->failedByteCount = byteCount;
            break;
        }
        if (available < 2 || available - 2 < (LONG)byteCount) {
            // The next record is not whole in the piece.
            if (inputEnded) {
                rowsEnded = TRUE;
                job->errorCode = IDS_ERROR_READING;
                job->failedRow = rowsFound + 1;
                job->failedByteCount = available >= 2 ? byteCount : 0;
                break;
            }
            if (!ReadPiece())
                break;
            continue;
        }
        if (band->rows > 0 && recordBytes + 2 + byteCount > (LONG)cutBandRecordBytes)
            break;
        band->record[band->rows] = scan + 2;
        band->recordLength[band->rows] = byteCount;
        band->rows++;
        recordBytes += 2 + byteCount;
        scan += 2 + byteCount;
        pieceLastBand[(piecesRead - 1) % CUT_PIECES] = band->sequence;
        rowsFound++;
        if (rowsFound >= job->height)
            rowsEnded = TRUE;
    }
}

// Fills and queues bands while a slot is free and records are found.
static void QueueBands(void) {
    CutBand* band;

    while (!rowsEnded && bandsMade - bandsReleased < CUT_BANDS) {
        band = &bands[bandsMade % CUT_BANDS];
        band->sequence = bandsMade;
        band->job = activeJob;
        band->output = bandOutput[bandsMade % CUT_BANDS];
        band->firstRow = rowsFound + 1;
        FindRows(band);
        if (band->rows == 0)
            break;
        bandsMade++;
        if (hBands != 0)
            QueueBand(hBands, band);
        else
            WorkOnBand(band);
    }
}

const CutBand* NextCutBand(CutRowJob* job) {
    CutBand* band;

    if (job != activeJob)
        return NULL;
    bandsReleased = bandsTaken;  // the band handed back last is done with
    QueueBands();
    if (bandsTaken >= bandsMade)
        return NULL;  // every row handed back, or the failed row reached
    band = hBands != 0 ? (CutBand*)TakeBand(hBands) : &bands[bandsTaken % CUT_BANDS];
    bandsTaken++;
    job->rowsHanded += band->rows;
    return band;
}

void EndCutRows(CutRowJob* job) {
    if (job != activeJob)
        return;
    if (hBands != 0)
        EndBands(hBands);
    if (hReads != 0)
        EndBands(hReads);
    hBands = 0;
    hReads = 0;
    // The file's place after the pieces taken, as reading them one after
    // the other would leave it.
    _llseek(job->hFile, firstPiece + bytesTaken, 0);
    activeJob = NULL;
}
