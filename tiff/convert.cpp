// CUT-to-TIFF conversion: row by row, each record read, decoded to one byte
// per pixel, mapped to one bit per pixel under the selected mode, packed
// eight pixels to a byte (pack.cpp) and appended to the TIFF file.
#include "tiff.h"

#include "cutcodec.h"
#include "cutfile.h"
#include "cutrows.h"
#include "messages.h"

// The record buffer receives a row's record and, once it is decoded, the
// packed row; the pixel buffer receives the decoded row. The fast row path
// packs the record into the packed buffer instead.
static BYTE recordBuffer[RECORD_SIZE];
static BYTE pixelBuffer[ROW_SIZE];
static BYTE packedBuffer[RECORD_SIZE];

// The bytes of a strip at most: a row of ROW_SIZE pixels.
#define STRIP_MAX (ROW_SIZE / 8)

// A row of a large file on a band thread: its packed bits; the result is
// the packed count.
static int16_t PackStrip(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE* record,
                         WORD recordLength) {
    (void)lastIndex;
    return DecodeBilevelRow(out, record, recordLength, pixels);
}

// Pads a packed row of rowBytes to a strip of stripBytes with 0 bits; a
// longer row is cut where it is written.
static void PadStrip(LPBYTE packedRow, int16_t rowBytes, int16_t stripBytes) {
    int16_t i;

    for (i = rowBytes; i < stripBytes; i++)
        packedRow[i] = 0;
}

// Writes row (counted from 1), rowBytes packed bytes at packedRow (which
// has room for STRIP_MAX), as its strip: the TIFF header before the first
// row, whose length or ImageWidth's sets *stripBytes; every row fills its
// strip exactly, a short row padded with 0 bits, a long one cut. 0, or
// IDS_DISK_FULL.
static int16_t WriteStrip(HFILE hTarget, LONG row, LPBYTE packedRow, int16_t rowBytes,
                          int16_t widthBytes, int16_t* stripBytes) {
    if (row == 1) {
        *stripBytes = rowBytes > widthBytes ? rowBytes : widthBytes;
        if (!lpTiffWriter->writeHeader(hTarget, *stripBytes))
            return IDS_DISK_FULL;
    }
    PadStrip(packedRow, rowBytes, *stripBytes);
    if (lpTiffWriter->writeRow(hTarget, packedRow, *stripBytes) != *stripBytes)
        return IDS_DISK_FULL;
    return 0;
}

// Writes a band's rows as their strips, as WriteStrip writes them one by
// one, the rows after the first through the writer's several-row routine
// where it has one. 0, or IDS_DISK_FULL.
static int16_t WriteBandStrips(HFILE hTarget, const CutBand* band, int16_t widthBytes,
                               int16_t* stripBytes) {
    int16_t i = 0;
    int16_t k;
    int16_t errorCode = 0;

    // One by one where the writer has no several-row routine, and the
    // file's first row, which the header goes before.
    while (i < band->rows && errorCode == 0 &&
           (lpTiffWriter->writeRows == NULL || band->firstRow + i == 1)) {
        errorCode = WriteStrip(hTarget, band->firstRow + i, band->output + (LONG)i * STRIP_MAX,
                               band->result[i], widthBytes, stripBytes);
        i++;
    }
    if (errorCode != 0 || i >= band->rows)
        return errorCode;
    for (k = i; k < band->rows; k++)
        PadStrip(band->output + (LONG)k * STRIP_MAX, band->result[k], *stripBytes);
    if (lpTiffWriter->writeRows(hTarget, band->output + (LONG)i * STRIP_MAX,
                                (int16_t)(band->rows - i), STRIP_MAX,
                                *stripBytes) != band->rows - i)
        return IDS_DISK_FULL;
    return 0;
}

// The rows of a large file packed on the band threads and written here in
// order, as the row loop of ConvertFile writes them: the TIFF header before
// the first row, its strips as long as the first row or ImageWidth needs.
// 0, or the error code of the first row that could not be read or written.
static int16_t ConvertRows(HFILE hSource, HFILE hTarget, int16_t widthBytes) {
    CutRowJob job;
    const CutBand* band;
    int16_t stripBytes = 0;
    int16_t errorCode = 0;

    job.hFile = hSource;
    job.height = picHeight;
    job.pixelsSize = 0;  // DecodeBilevelRow decodes what it needs
    job.rowOutputMax = STRIP_MAX;
    job.rowStride = STRIP_MAX;
    job.step = PackStrip;
    BeginCutRows(&job);
    while (errorCode == 0 && (band = NextCutBand(&job)) != NULL)
        errorCode = WriteBandStrips(hTarget, band, widthBytes, &stripBytes);
    if (errorCode == 0)
        errorCode = job.errorCode;
    EndCutRows(&job);
    return errorCode;
}

void ProposeTargetName(LPSTR target, LPCSTR source) {
    char work[FILENAME_SIZE];
    LPSTR lastDot = NULL;
    int16_t i;

    // Only the file name's own extension is replaced, never a dot in a
    // directory's name.
    for (i = 0; i < FILENAME_SIZE - 1 && source[i] != '\0'; i++) {
        work[i] = source[i];
        if (work[i] == '.')
            lastDot = work + i;
        else if (work[i] == '\\' || work[i] == '/' || work[i] == ':')
            lastDot = NULL;
    }
    work[i] = '\0';
    if (lastDot != NULL)
        *lastDot = '\0';
    lstrcpy(target, work);
    if (lstrlen(work) + lstrlen(targetExt) < FILENAME_SIZE)
        lstrcat(target, targetExt);
}

BOOL ConvertFile(LPCSTR sourceName, LPCSTR targetName) {
    OFSTRUCT openBuffer;
    CutHeader header = {0, 0, 0};
    HFILE hSource;
    HFILE hTarget = HFILE_ERROR;
    HCURSOR hPreviousCursor;
    int16_t errorCode;
    WORD recordLength;
    int16_t lastIndex;
    int16_t rowBytes;
    int16_t stripBytes = 0;
    int16_t widthBytes;
    LONG row;
    BOOL fastRows = FastRowsApply();
    LPBYTE packedRow;

    hSource = OpenFile(sourceName, &openBuffer, OF_READ);
    hPreviousCursor = SetCursor(hWaitCursor);

    // A source that cannot be opened fails its first header read, but for
    // a name that is there and is no regular file (a pipe): not read.
    errorCode = hSource == HFILE_ERROR && openBuffer.nErrCode == ERROR_READ_FAULT
                    ? IDS_ERROR_READING
                    : ReadCheckedCutHeader(hSource, &header, NULL);
    picWidth = header.width;
    picHeight = header.height;
    if (errorCode != 0)
        goto failed;
    InvalidateRect(hwndMain, NULL, TRUE);

    // Written beside the name, which keeps what it holds until every row is in.
    hTarget = OpenFileBeside(targetName, &openBuffer);
    if (hTarget == HFILE_ERROR) {
        errorCode = IDS_FILE_NOT_FOUND;
        goto failed;
    }

    // Every strip is at least as long as ImageWidth needs.
    widthBytes = (int16_t)((picWidth + pixelsPerByte - 1) / pixelsPerByte);
    // A large file's rows on every core; the others one by one here.
    row = 1;
    if (fastRows && CutRowsApply(hSource, picWidth, picHeight)) {
        errorCode = ConvertRows(hSource, hTarget, widthBytes);
        if (errorCode != 0)
            goto failed;
        row = (LONG)picHeight + 1;
    }
    for (; row <= picHeight; row++) {
        errorCode = ReadCutRecord(hSource, (LPSTR)recordBuffer, &recordLength);
        if (errorCode != 0)
            goto failed;
        if (fastRows) {
            rowBytes = DecodeBilevelRow(packedBuffer, recordBuffer, recordLength, pixelBuffer);
            packedRow = packedBuffer;
        } else {
            lastIndex =
                DecodeCutLine((LPSTR)pixelBuffer, ROW_SIZE, (LPSTR)recordBuffer, recordLength);
            rowBytes = PackBilevelRow(recordBuffer, pixelBuffer, lastIndex);
            packedRow = recordBuffer;
        }
        errorCode = WriteStrip(hTarget, row, packedRow, rowBytes, widthBytes, &stripBytes);
        if (errorCode != 0)
            goto failed;
    }

    _lclose(hSource);
    hSource = HFILE_ERROR;
    if (picHeight >= 1 && lpTiffWriter->finish != NULL && !lpTiffWriter->finish(hTarget)) {
        errorCode = IDS_DISK_FULL;
        goto failed;
    }
    if (_lcommit(hTarget) != 0) {
        hTarget = HFILE_ERROR;  // closed, and the partial file removed
        errorCode = CommitErrorCode();
        goto failed;
    }
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 1;

failed:
    picWidth = 0;
    picHeight = 0;
    if (hSource != HFILE_ERROR)
        _lclose(hSource);
    if (hTarget != HFILE_ERROR)
        _lclose(hTarget);  // the partial file goes; an old target stays as it was
    ShowError(errorCode);
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 0;
}
