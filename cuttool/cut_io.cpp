// CUT files read and written through the shared reading and writing steps.
#include "cut_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "cutcodec.h"
#include "msgnums.h"
#include "output_file.h"

namespace cuttool {

namespace {

// The width the rows read ahead are cut or padded to; set before the band
// threads start, only read while they run.
int aheadWidth = 0;

// A row on a band thread: its pixels cut or padded with 0 to aheadWidth;
// the result is the last index decoded.
int16_t PadRow(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE*, WORD) {
    // With lastIndex 9 and a width of 16, 10 pixels are copied and 6 zeros follow; with lastIndex
    // 19, 16 are copied and none follow. An empty row (-1) becomes all zeros. The index is
    // returned uncut, so Count() can exceed the width while reading ahead.
    const int n = std::min<int>(lastIndex + 1, aheadWidth);
    std::memcpy(out, pixels, static_cast<size_t>(n));
    std::memset(out + n, 0, static_cast<size_t>(aheadWidth - n));
    return lastIndex;
}

}  // namespace

CutReader::~CutReader() {
    // The job reads through file_, so it is ended before the handle is closed.
    if (ahead_)
        EndCutRows(&job_);
    if (file_ != HFILE_ERROR)
        _lclose(file_);
}

void CutReader::ReadAhead() {
    // When a condition fails, nothing changes and NextRow goes on reading record by record;
    // ReadsAhead() tells which way was taken.
    if (ahead_ || file_ == HFILE_ERROR || headerCheck_ != 0 ||
        !CutRowsApply(file_, header_.width, header_.height))
        return;
    // This one variable serves every reader, which is why two must not read ahead at once: the
    // second would change the width under the first one's threads.
    aheadWidth = header_.width;
    job_.hFile = file_;
    job_.height = header_.height;
    job_.pixelsSize = CUT_ROW_MAX;
    job_.rowOutputMax = header_.width;
    // A stride equal to the width leaves no gap between rows. HandRowsTo hands over a band as one
    // block, and NextRow finds its rows, on that basis.
    job_.rowStride = header_.width;
    job_.step = PadRow;
    BeginCutRows(&job_);
    ahead_ = true;
}

int16_t CutReader::Open(const std::string& name) {
    OFSTRUCT openBuffer;
    name_ = name;
    file_ = OpenFile(InputName(name).c_str(), &openBuffer, OF_READ);
    if (file_ == HFILE_ERROR)
        return IDS_FILE_NOT_FOUND;
    BOOL readWhole = 0;
    headerCheck_ = ReadCheckedCutHeader(file_, &header_, &readWhole);
    // A header read whole gives 0 even when its sizes are refused; headerCheck_ keeps that verdict
    // for HeaderCheck and ReadAhead.
    return readWhole ? 0 : headerCheck_;
}

std::string CutReader::Problem(int16_t code) const {
    return code == IDS_FILE_NOT_FOUND ? ReadProblem(name_) : SystemText(code);
}

std::string CutReader::HeaderProblem() const {
    std::string what;
    if (headerCheck_ == 0)
        return "";
    // The width is tested first, so a header with both sizes wrong is reported by its width; the
    // height is blamed only by elimination.
    if (header_.width < 1 || header_.width > CUT_ROW_MAX)
        what = "the width " + std::to_string(header_.width) + " is not from 1 to " +
               std::to_string(CUT_ROW_MAX);
    else
        what = "the height " + std::to_string(header_.height) + " is not from 1 to 32767";
    return SystemText(IDS_NOT_CUT_FILE) + " (" + what + ")";
}

long CutReader::BytesLeft() const {
    // Seeks to the end to measure, then back to the old position, so the next record is still read
    // from the right place.
    LONG here = _llseek(file_, 0, 1);
    if (here < 0)
        return -1;
    LONG end = _llseek(file_, 0, 2);
    _llseek(file_, here, 0);
    return end < here ? -1 : static_cast<long>(end - here);
}

CutReader::AheadWrite CutReader::HandRowsTo(
    const std::function<bool(const BYTE* bytes, size_t size)>& put, long* failedRow) {
    while (const CutBand* band = NextCutBand(&job_)) {
        if (!put(band->output, static_cast<size_t>(band->outputBytes)))
            return AheadWrite::WriteFailed;
    }
    // Running out of bands is success only when every row came. If 40 of 100 rows were handed over
    // without an error code, the failed row is 41.
    if (job_.errorCode == 0 && job_.rowsHanded == header_.height)
        return AheadWrite::Written;
    // Stores the result and byte count that RowProblem later words its message from.
    AheadEnded();
    *failedRow = job_.errorCode != 0 ? job_.failedRow : job_.rowsHanded + 1;
    return AheadWrite::RowFailed;
}

int16_t CutReader::AheadEnded() {
    recordResult_ = job_.errorCode != 0 ? job_.errorCode : IDS_ERROR_READING;
    byteCount_ = job_.failedByteCount;
    return recordResult_;
}

int16_t CutReader::NextRow() {
    // Cleared first, so after a failure Count() is 0 and EndByte() -1 instead of the previous
    // row's values.
    lastIndex_ = -1;
    endByte_ = -1;
    if (ahead_) {
        // A new band is fetched only when the current one is used up; its rows are then given out
        // in place, without copying.
        if (band_ == nullptr || bandRow_ >= band_->rows) {
            band_ = NextCutBand(&job_);
            bandRow_ = 0;
            if (band_ == nullptr)
                return AheadEnded();
        }
        pixels_ = reinterpret_cast<char*>(band_->output) +
                  static_cast<size_t>(bandRow_) * static_cast<size_t>(header_.width);
        lastIndex_ = band_->result[bandRow_];
        byteCount_ = band_->recordLength[bandRow_];
        bandRow_++;
        recordResult_ = 0;
        return 0;
    }
    if (NextRecord() != 0)
        return recordResult_;
    // Decoding leaves its end byte in cutLineEnd, which is copied at once because the next
    // decoding may replace it.
    lastIndex_ = DecodeCutLine(row_, CUT_ROW_MAX, record_, byteCount_);
    endByte_ = cutLineEnd;
    return 0;
}

int16_t CutReader::NextRecord() {
    recordResult_ = ReadCutRecord(file_, record_, &byteCount_);
    return recordResult_;
}

std::string CutReader::RecordProblem() const {
    if (recordResult_ == 0)
        return "";
    // The order matters: an oversized count is named before the last case, which would otherwise
    // blame the end of the file.
    if (byteCount_ > CUT_RECORD_MAX)
        return "its byte count " + std::to_string(byteCount_) + " is above " +
               std::to_string(CUT_RECORD_MAX);
    if (byteCount_ == 0)
        return "its byte count is missing";
    return "the file ends inside its " + std::to_string(byteCount_) + " bytes";
}

std::string CutReader::RowProblem(long row) const {
    return SystemText(recordResult_) + " (row " + std::to_string(row) + ": " + RecordProblem() +
           ")";
}

bool WriteCutPicture(const std::string& path, int16_t width, int16_t height,
                     const RowSource& fillRow, int* rowsCut, std::string* error) {
    OFSTRUCT openBuffer;
    HFILE file = OpenFileBeside(OutputName(path).c_str(), &openBuffer);
    if (file == HFILE_ERROR) {
        *error = WriteProblem(path);
        return false;
    }

    // The writing steps say only that a write failed; the errno it left
    // says why.
    char row[CUT_ROW_MAX];
    char record[CUT_RECORD_MAX];
    errno = 0;
    bool written = WriteCutHeader(file, width, height) != 0;
    // Saved straight away, since closing the file or a later fillRow can change errno.
    int err = errno;
    *rowsCut = 0;
    // A height of 0 skips the loop and leaves a file of just the header.
    for (int y = 0; written && y < height; y++) {
        // fillRow has already set *error. Closing without _lcommit means the name is not taken.
        if (!fillRow(y, row, error)) {
            _lclose(file);
            return false;
        }
        // Reset for each row, so an errno left by fillRow is not mistaken for the reason a write
        // failed.
        errno = 0;
        written = WriteCutRecord(file, record, row, width) != 0;
        err = errno;
        if (EncodedLineIsCut())
            (*rowsCut)++;
    }
    // Only a whole file reaches the name.
    if (!written) {
        _lclose(file);
        *error = LostWriteText(err);
        return false;
    }
    errno = 0;
    // The name is taken only here, so a failure at this step still fails the whole picture, though
    // every row was written.
    if (_lcommit(file) != 0) {
        *error = LostWriteText(errno);
        return false;
    }
    return true;
}

}  // namespace cuttool
