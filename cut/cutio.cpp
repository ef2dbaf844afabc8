// Loading a CUT file into the picture buffer and saving the picture as a
// CUT file, row by row through the line codec and the pixel packing.
#include "cut.h"

#include <string.h>

#include "cutcodec.h"
#include "cutrows.h"
#include "messages.h"
#include "prompts.h"

// Working storage of one load or one save.
static BYTE recordBuffer[CUT_RECORD_MAX];  // the data bytes of one record
static BYTE rowBuffer[CUT_ROW_MAX];        // one row, one byte per pixel

// A decoded row (pixels 0 to lastIndex) packed into the picture at out: it
// keeps at most picWidth pixels. The result is PackLine's byte count.
static int16_t PackRowInPicture(LPBYTE out, LPBYTE pixels, int16_t lastIndex) {
    if (lastIndex >= picWidth)
        lastIndex = (int16_t)(picWidth - 1);
    return PackLine(out, pixels, lastIndex);
}

// A row of a large file on a band thread: packed as the row loop packs it,
// its pad byte cleared as in the zeroed buffer; the result is the bytes it
// takes there, to the next even offset.
static int16_t PackPictureRow(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE* record,
                              WORD recordLength) {
    int16_t rowBytes;

    (void)record;
    (void)recordLength;
    rowBytes = PackRowInPicture(out, pixels, lastIndex);
    if (rowBytes & 1)
        out[rowBytes++] = 0;
    return rowBytes;
}

// The rows of a large file packed on the band threads, each band copied
// into the picture once the rows before it are in place: the bytes the row
// loop gives. 0, or the error code of the first row that cannot be read.
static int16_t ReadPictureRows(HFILE hFile, LPBYTE picture) {
    CutRowJob job;
    const CutBand* band;
    LONG position = 0;
    int16_t errorCode;

    // The tables of the packing are made here, before any band thread
    // reads them.
    MapPixels(rowBuffer, -1);
    job.hFile = hFile;
    job.height = picHeight;
    job.pixelsSize = CUT_ROW_MAX;
    job.rowOutputMax = (int16_t)((picWidth + pixelsPerByte - 1) / pixelsPerByte + 2);
    job.rowStride = 0;
    job.step = PackPictureRow;
    BeginCutRows(&job);
    while ((band = NextCutBand(&job)) != NULL) {
        memcpy(picture + position, band->output, (size_t)band->outputBytes);
        position += band->outputBytes;
    }
    errorCode = job.errorCode;
    EndCutRows(&job);
    return errorCode;
}

int16_t ReadCutFile(LPSTR fileName) {
    OFSTRUCT openBuffer;
    CutHeader header;
    HFILE hFile = HFILE_ERROR;
    HCURSOR hPreviousCursor = 0;
    BOOL locked = FALSE;
    LPBYTE picture;
    LONG position;
    LONG row;
    WORD byteCount;
    int16_t lastIndex;
    int16_t rowBytes;
    int16_t errorCode;

    if (OpenFile(fileName, &openBuffer, OF_PARSE) != 0) {
        errorCode = IDS_INVALID_FILENAME;
        goto failed;
    }
    if (OpenFile(fileName, &openBuffer, OF_EXIST | OF_PROMPT | OF_CANCEL) == HFILE_ERROR) {
        errorCode = IDS_FILE_NOT_FOUND;
        goto failed;
    }
    hFile = OpenFile(fileName, &openBuffer, OF_READ);
    if (hFile == HFILE_ERROR) {
        // A name that is no regular file (a pipe) is there but not read.
        errorCode =
            openBuffer.nErrCode == ERROR_READ_FAULT ? IDS_ERROR_READING : IDS_FILE_NOT_FOUND;
        goto failed;
    }
    hPreviousCursor = SetCursor(hWaitCursor);

    errorCode = ReadCheckedCutHeader(hFile, &header, NULL);
    picWidth = header.width;
    picHeight = header.height;
    if (errorCode != 0)
        goto failed;

    ReadDeviceFormat();
    if (!ReplacePictureBuffer(colorSetting == IDM_COLOR ? picPlanes : 1)) {
        errorCode = IDS_NO_MEMORY;
        goto failed;
    }
    picture = (LPBYTE)GlobalLock(hPicture);
    if (picture == NULL) {
        errorCode = IDS_CANNOT_LOCK;
        goto failed;
    }
    locked = TRUE;
    SetPixelMask();

    // A row keeps at most picWidth pixels (PackRowInPicture). Each row then
    // takes no more than its share of the buffer (the size formula leaves
    // at least one byte beyond every row's even-aligned packed bytes), so no
    // row, however short or long the rows before it, reaches past the
    // buffer's end.
    position = 0;
    row = 1;
    if (CutRowsApply(hFile, picWidth, picHeight)) {
        // A large file's rows on every core.
        errorCode = ReadPictureRows(hFile, picture);
        if (errorCode != 0)
            goto failed;
        row = (LONG)picHeight + 1;
    }
    for (; row <= picHeight; row++) {
        errorCode = ReadCutRecord(hFile, (LPSTR)recordBuffer, &byteCount);
        if (errorCode != 0)
            goto failed;
        lastIndex = DecodeCutLine((LPSTR)rowBuffer, CUT_ROW_MAX, (LPSTR)recordBuffer, byteCount);
        rowBytes = PackRowInPicture(picture + position, rowBuffer, lastIndex);
        position = NextRowOffset(position, rowBytes);
    }

    GlobalUnlock(hPicture);
    _lclose(hFile);
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 1;

failed:
    ForgetPicture(locked);
    if (hFile != HFILE_ERROR)
        _lclose(hFile);
    ShowError(errorCode);
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 0;
}

// Whether some row of the locked picture would lose pixels in its record:
// the codec would reach the record's capacity before the row's last pixel.
// Each pixel adds at most two bytes to a record, so rows of at most
// (capacity - 2) / 2 pixels always fit whole and are not tried.
static BOOL SomeRowIsCut(LPBYTE picture) {
    LONG position;
    LONG row;
    int16_t rowBytes;

    if (picWidth <= (CUT_RECORD_MAX - 2) / 2)
        return FALSE;
    SetPixelMask();
    position = 0;
    for (row = 1; row <= picHeight; row++) {
        rowBytes = UnpackLine(picture + position, rowBuffer, (int16_t)(picWidth - 1));
        position = NextRowOffset(position, rowBytes);
        if (CutLineSurelyFits((LPSTR)rowBuffer, picWidth, CUT_RECORD_MAX))
            continue;
        EncodeCutLine((LPSTR)recordBuffer, CUT_RECORD_MAX, (LPSTR)rowBuffer, picWidth);
        if (EncodedLineIsCut())
            return TRUE;
    }
    return FALSE;
}

// The file is written beside its name and takes the name only once every
// byte is written, so a failed save leaves whatever the name held before.
// A picture with rows that a record cannot hold whole is saved only when
// the user agrees to lose their last pixels; asked before anything is
// written.
int16_t WriteCutFile(LPSTR fileName) {
    OFSTRUCT openBuffer;
    HFILE hFile = HFILE_ERROR;
    HCURSOR hPreviousCursor = 0;
    BOOL locked = FALSE;
    LPBYTE picture;
    LONG position;
    LONG row;
    int16_t rowBytes;
    int16_t errorCode;
    BOOL cut;

    if (hPicture == 0) {
        errorCode = IDS_NOT_CUT_FILE;
        goto failed;
    }
    // A picture wider than a CUT row can hold (a pasted one).
    if (picWidth > CUT_ROW_MAX) {
        errorCode = IDS_TOO_WIDE;
        goto failed;
    }
    if (OpenFile(fileName, &openBuffer, OF_PARSE) != 0) {
        // The picture keeps its file: the name and the title both.
        lstrcpy(currentFileName, previousFileName);
        SetTitle(currentFileName);
        errorCode = IDS_INVALID_FILENAME;
        goto failed;
    }
    if (OpenFile(fileName, &openBuffer, OF_EXIST) != HFILE_ERROR) {
        if (ConfirmReplace() == 0)
            return 2;
    }
    picture = (LPBYTE)GlobalLock(hPicture);
    if (picture == NULL) {
        errorCode = IDS_CANNOT_LOCK;
        goto failed;
    }
    hPreviousCursor = SetCursor(hWaitCursor);
    cut = SomeRowIsCut(picture);
    GlobalUnlock(hPicture);
    if (cut) {
        if (hPreviousCursor != 0)
            SetCursor(hPreviousCursor);
        hPreviousCursor = 0;
        if (ConfirmCutRows() == 0)
            return 0;
        hPreviousCursor = SetCursor(hWaitCursor);
    }
    hFile = OpenFileBeside(fileName, &openBuffer);
    if (hFile == HFILE_ERROR) {
        errorCode = IDS_FILE_NOT_FOUND;
        goto failed;
    }

    if (!WriteCutHeader(hFile, picWidth, picHeight)) {
        errorCode = IDS_DISK_FULL;
        goto failed;
    }
    picture = (LPBYTE)GlobalLock(hPicture);
    if (picture == NULL) {
        errorCode = IDS_CANNOT_LOCK;
        goto failed;
    }
    locked = TRUE;
    SetPixelMask();

    position = 0;
    for (row = 1; row <= picHeight; row++) {
        rowBytes = UnpackLine(picture + position, rowBuffer, (int16_t)(picWidth - 1));
        position = NextRowOffset(position, rowBytes);
        if (!WriteCutRecord(hFile, (LPSTR)recordBuffer, (LPSTR)rowBuffer, picWidth)) {
            errorCode = IDS_DISK_FULL;
            goto failed;
        }
    }

    GlobalUnlock(hPicture);
    locked = FALSE;
    if (_lcommit(hFile) == HFILE_ERROR) {
        hFile = HFILE_ERROR;
        errorCode = CommitErrorCode();
        goto failed;
    }
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 1;

failed:
    if (locked)
        GlobalUnlock(hPicture);
    // Closing a file that was not committed removes it: the name keeps
    // what it held.
    if (hFile != HFILE_ERROR)
        _lclose(hFile);
    ShowError(errorCode);
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 0;
}
