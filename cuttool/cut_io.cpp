// CUT files read and written through the shared reading and writing steps.
#include "cut_io.h"

#include "commands.h"
#include "cutcodec.h"
#include "msgnums.h"
#include "output_file.h"

namespace cuttool {

CutReader::~CutReader() {
    if (file_ != HFILE_ERROR)
        _lclose(file_);
}

int16_t CutReader::Open(const std::string& path) {
    OFSTRUCT openBuffer;
    file_ = OpenFile(path.c_str(), &openBuffer, OF_READ);
    if (file_ == HFILE_ERROR)
        return IDS_FILE_NOT_FOUND;
    return ReadCutHeader(file_, &header_);
}

int16_t CutReader::NextRow() {
    lastIndex_ = -1;
    endByte_ = -1;
    recordResult_ = ReadCutRecord(file_, record_, &byteCount_);
    if (recordResult_ != 0)
        return recordResult_;
    lastIndex_ = DecodeCutLine(row_, CUT_ROW_MAX, record_, byteCount_);
    endByte_ = cutLineEnd;
    return 0;
}

std::string CutReader::RecordProblem() const {
    if (recordResult_ == 0)
        return "";
    if (byteCount_ > CUT_RECORD_MAX)
        return "its byte count " + std::to_string(byteCount_) + " is above " +
               std::to_string(CUT_RECORD_MAX);
    if (byteCount_ == 0)
        return "its byte count is missing";
    return "the file ends inside its " + std::to_string(byteCount_) + " bytes";
}

bool WriteCutPicture(const std::string& path, int16_t width, int16_t height,
                     const std::function<void(int y, char* row)>& fillRow, int* rowsCut,
                     std::string* error) {
    OutputFile output;
    if (!output.Begin(path, error))
        return false;

    OFSTRUCT openBuffer;
    HFILE file =
        OpenFile(output.WritePath().c_str(), &openBuffer, OF_CREATE | OF_CANCEL | OF_WRITE);
    if (file == HFILE_ERROR) {
        *error = SystemText(IDS_FILE_NOT_FOUND);
        return false;
    }

    char row[CUT_ROW_MAX];
    char record[CUT_RECORD_MAX];
    bool written = WriteCutHeader(file, width, height) != 0;
    *rowsCut = 0;
    for (int y = 0; written && y < height; y++) {
        fillRow(y, row);
        written = WriteCutRecord(file, record, row, width) != 0;
        if (cutLine.pixelRow != row + width - 1)
            (*rowsCut)++;
    }
    if (_lclose(file) != 0)
        written = false;
    if (!written) {
        *error = SystemText(IDS_DISK_FULL);
        return false;
    }
    return output.Commit(error);
}

}  // namespace cuttool
