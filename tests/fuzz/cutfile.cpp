// CUT files through every reader of CUT data: the reading steps on a file of
// the given bytes, each record decoded into a row buffer with guard bytes
// after it; the bytes decoded directly as one record into rows of several
// sizes; and `cuttool info` on the file. Nothing may be read or written out
// of bounds, and the results must stay within their ranges.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "commands.h"
#include "cutcodec.h"
#include "cutfile.h"
#include "fuzz.h"
#include "kernel/testhooks.h"
#include "windows.h"

using zfuzz::Check;

namespace {

// The decoder on data as a record, into a heap row of exactly pixelsSize
// bytes, the record in a heap block of exactly its size.
void DecodeRecord(const uint8_t* data, size_t size, WORD pixelsSize) {
    std::vector<char> record(data, data + size);
    std::vector<char> row(pixelsSize);
    int16_t last = DecodeCutLine(row.data(), pixelsSize, record.data(), (WORD)record.size());
    Check(last >= -1 && last < (int32_t)pixelsSize);
    Check(cutLine.record >= record.data() && cutLine.record <= record.data() + record.size());
}

void ReadRows(const char* name) {
    OFSTRUCT of;
    HFILE h = OpenFile(name, &of, OF_READ);
    Check(h != HFILE_ERROR);
    CutHeader header;
    if (ReadCutHeader(h, &header) == 0) {
        static char record[CUT_RECORD_MAX + 16];
        static char row[CUT_ROW_MAX + 16];
        std::memset(record + CUT_RECORD_MAX, 0x5A, 16);
        std::memset(row + CUT_ROW_MAX, 0x5A, 16);
        for (long i = 1; i <= header.height; i++) {
            WORD byteCount;
            if (ReadCutRecord(h, record, &byteCount) != 0)
                break;
            Check(byteCount <= CUT_RECORD_MAX);
            int16_t last = DecodeCutLine(row, CUT_ROW_MAX, record, byteCount);
            Check(last >= -1 && last < CUT_ROW_MAX);
            for (int g = 0; g < 16; g++)
                Check(record[CUT_RECORD_MAX + g] == 0x5A && row[CUT_ROW_MAX + g] == 0x5A);
        }
    }
    Check(_lclose(h) == 0);
}

// `cuttool info`: 0 for a sound file, 1 for one with a problem.
void Info(const std::string& name) {
    static const cuttool::Command* info = [] {
        for (const cuttool::Command* c = cuttool::kCommands; c->name != nullptr; c++)
            if (std::strcmp(c->name, "info") == 0)
                return c;
        return static_cast<const cuttool::Command*>(nullptr);
    }();
    Check(info != nullptr);
    int status;
    {
        zfuzz::Silenced out(STDOUT_FILENO);
        zfuzz::Silenced err(STDERR_FILENO);
        status = info->run(cuttool::Invocation{info, {name}});
    }
    Check(status == cuttool::kExitOk || status == cuttool::kExitFailed);
}

}  // namespace

int FuzzCutFile(const uint8_t* data, size_t size) {
    zfuzz::StartPlatform();
    if (size > 65535)
        size = 65535;
    DecodeRecord(data, size, CUT_ROW_MAX);
    DecodeRecord(data, size, 1);
    DecodeRecord(data, size, 0);
    DecodeRecord(data, size, 130);

    std::string name = zfuzz::WriteScratchFile("in.cut", data, size);
    ReadRows(name.c_str());
    Info(name);
    Check(zplatform::testing::CountKernelObjects().openFiles == 0);
    return 0;
}
