// Fuzz target for every reader of CUT data: the reading steps on a file of
// the given bytes, each record decoded into a row buffer with guard bytes
// after it, then the bytes decoded directly as one record into rows of
// several sizes. Nothing may be read or written out of bounds (the address
// sanitizer watches), and the results must stay within their ranges.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cutcodec.h"
#include "cutfile.h"
#include "fuzz_cutfile.h"
#include "windows.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The decoder on data as a record, into a heap row of exactly pixelsSize
// bytes, the record in a heap block of exactly its size.
void DecodeRecord(const uint8_t* data, size_t size, WORD pixelsSize) {
    std::vector<char> record(data, data + size);
    std::vector<char> row(pixelsSize);
    int16_t last = DecodeCutLine(row.data(), pixelsSize, record.data(), (WORD)record.size());
    Check(last >= -1 && last < (int32_t)pixelsSize);
    Check(cutLine.record >= record.data() && cutLine.record <= record.data() + record.size());
}

// The file the reading steps read, made once and removed at exit.
char tempName[] = "/tmp/cutfuzzXXXXXX";

const char* TempName() {
    static bool made = [] {
        int fd = mkstemp(tempName);
        Check(fd >= 0);
        close(fd);
        std::atexit([] { unlink(tempName); });
        return true;
    }();
    Check(made);
    return tempName;
}

}  // namespace

int FuzzCutFile(const uint8_t* data, size_t size) {
    if (size > 65535)
        size = 65535;
    DecodeRecord(data, size, CUT_ROW_MAX);
    DecodeRecord(data, size, 1);
    DecodeRecord(data, size, 0);
    DecodeRecord(data, size, 130);

    const char* name = TempName();
    FILE* f = std::fopen(name, "wb");
    Check(f != nullptr);
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    OFSTRUCT of;
    HFILE h = OpenFile(name, &of, OF_READ);
    Check(h != HFILE_ERROR);
    CutHeader header;
    if (ReadCutHeader(h, &header) == 0) {
        static char record[CUT_RECORD_MAX + 16];
        static char row[CUT_ROW_MAX + 16];
        std::memset(record + CUT_RECORD_MAX, 0x5A, 16);
        std::memset(row + CUT_ROW_MAX, 0x5A, 16);
        for (int16_t i = 1; i <= header.height; i++) {
            WORD byteCount;
            if (ReadCutRecord(h, record, &byteCount) != 0)
                break;
            Check(byteCount <= CUT_RECORD_MAX);
            int16_t last = DecodeCutLine(row, CUT_ROW_MAX, record, byteCount);
            Check(last >= -1 && last < CUT_ROW_MAX);
            for (int g = 0; g < 16; g++)
                Check(record[CUT_RECORD_MAX + g] == 0x5A && row[CUT_ROW_MAX + g] == 0x5A);
            if (i == 32767)
                break;
        }
    }
    _lclose(h);
    return 0;
}
