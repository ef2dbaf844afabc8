// Reading and writing whole CUT files for the commands, through the same
// reading and writing steps and codec as the programs.
#ifndef ZENDRY_CUTTOOL_CUT_IO_H
#define ZENDRY_CUTTOOL_CUT_IO_H

#include <functional>
#include <string>

#include "cutfile.h"
#include "cutrows.h"

namespace cuttool {

// Reads a CUT file row by row, as the programs do: the header, then one
// record per row, each decoded into a row buffer of CUT_ROW_MAX pixels.
class CutReader {
  public:
    CutReader() = default;
    CutReader(const CutReader&) = delete;
    CutReader& operator=(const CutReader&) = delete;
    ~CutReader();

    // Opens the file (a name as cuttool takes names) and reads and checks
    // its header: 0, 3010 (it cannot be opened) or 3000 (the header cannot
    // be read whole).
    int16_t Open(const std::string& name);
    const CutHeader& Header() const { return header_; }
    // After an Open that returned 0: 0 when the header describes a picture
    // the programs can hold, 3000 otherwise.
    int16_t HeaderCheck() const { return headerCheck_; }
    // What a code from Open or NextRow means for this file, in the
    // programs' words (with the reason a file cannot be opened).
    std::string Problem(int16_t code) const;
    // Why the converter refuses the header ("Not A Valid Cut File (the
    // width 0 is not from 1 to 2560)"), or "" when it describes a picture.
    std::string HeaderProblem() const;
    // The bytes after the last one read, -1 when they cannot be counted.
    long BytesLeft() const;

    // Reads the header's height of rows ahead on the band threads where
    // the file is large enough (CutRowsApply), after an Open that returned
    // 0 with a header that describes a picture: each NextRow then gives the
    // next row's pixels already cut or padded with 0 to the header's width,
    // the same rows and the same failure at the same row as reading them
    // one by one, but no EndByte (-1). One reader at a time reads ahead.
    void ReadAhead();

    // While reading ahead, instead of NextRow: every row handed to put, the
    // header's width bytes a row, a band of rows at a time: the bytes
    // NextRow's rows would give one after the other. Written, RowFailed (a
    // row could not be read: RowProblem(*failedRow) says why; the rows
    // before it were handed over) or WriteFailed (put returned false).
    enum class AheadWrite { Written, RowFailed, WriteFailed };
    AheadWrite HandRowsTo(const std::function<bool(const BYTE* bytes, size_t size)>& put,
                          long* failedRow);
    bool ReadsAhead() const { return ahead_; }

    // Reads and decodes the next record: 0 or 3050.
    int16_t NextRow();
    // Reads the next record without decoding it (not while reading ahead):
    // 0 or 3050; its bytes are Record(), ByteCount() of them.
    int16_t NextRecord();
    const char* Record() const { return record_; }
    // The row just decoded: its pixels and their count (0 to CUT_ROW_MAX).
    char* Pixels() { return pixels_; }
    int Count() const { return lastIndex_ + 1; }
    // The end byte its decoding stopped at (0x00, 0x80), -1 for none.
    int16_t EndByte() const { return endByte_; }
    // The byte count word of the record last read.
    WORD ByteCount() const { return byteCount_; }
    // Why row (counted from 1) could not be read, after NextRow returned
    // 3050: "Error Reading File (row 3: the file ends inside its 40 bytes)".
    std::string RowProblem(long row) const;

  private:
    // The rows read ahead have ended before the next one: that row could
    // not be read, or it is one past the height. Its code (3050), kept as
    // the last record's result with the byte count the engine read.
    int16_t AheadEnded();
    // What went wrong with the last record in a few words, for a 3050.
    std::string RecordProblem() const;

    std::string name_;
    HFILE file_ = HFILE_ERROR;
    CutHeader header_{};
    int16_t headerCheck_ = 0;
    int16_t recordResult_ = 0;
    WORD byteCount_ = 0;
    int16_t lastIndex_ = -1;
    int16_t endByte_ = -1;
    char record_[CUT_RECORD_MAX];
    char row_[CUT_ROW_MAX];
    char* pixels_ = row_;
    // Reading ahead: the job, the band being handed out and its next row.
    bool ahead_ = false;
    CutRowJob job_{};
    const CutBand* band_ = nullptr;
    int16_t bandRow_ = 0;
};

// Writes a CUT file of width x height pixels (width 1 to CUT_ROW_MAX,
// height 0 or more) exactly as the clipboard utility writes one, beside
// the name (OpenFileBeside), so nothing half-written stays under the name.
// fillRow(y, row, error) puts row y's width pixels into row, the rows in
// order; when it returns false (with *error) nothing is written. On success
// returns true and *rowsCut is the number of rows whose record reached the
// capacity before their last pixel; on failure *error says what went wrong.
using RowSource = std::function<bool(int y, char* row, std::string* error)>;
bool WriteCutPicture(const std::string& path, int16_t width, int16_t height,
                     const RowSource& fillRow, int* rowsCut, std::string* error);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_CUT_IO_H
