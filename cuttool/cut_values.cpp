// The values of a CUT file's rows through the codec's packet reader.
#include "cut_values.h"

#include <algorithm>
#include <cstdint>

#include "cutfile.h"
#include "cutpacket.h"
#include "hostfiles.h"
#include "image_file.h"
#include "output_file.h"

namespace cuttool {
namespace {

// Gathers what the values delivered need of a grey depth.
struct ValuePut {
    GreyDepthNeeds needs;
    void Run(BYTE value, int32_t) { needs.Add(value); }
    void Literal(const char* at, int32_t m, int32_t) {
        needs.Add(reinterpret_cast<const uint8_t*>(at), static_cast<size_t>(m));
    }
};

// Whether the name is a regular file that a second open reads from its start.
bool ReadableTwice(const std::string& name) {
    return name != "-" && RegularFileSize(InputName(name)) >= 0;
}

}  // namespace

int CutGreyDepth(const std::string& name, int width) {
    if (!ReadableTwice(name))
        return 8;
    OFSTRUCT openBuffer;
    HFILE file = OpenFile(InputName(name).c_str(), &openBuffer, OF_READ);
    if (file == HFILE_ERROR)
        return 8;
    CutHeader header{};
    BOOL readWhole = 0;
    ValuePut put;
    bool whole = ReadCheckedCutHeader(file, &header, &readWhole) == 0;
    static char record[CUT_RECORD_MAX];
    const int32_t room = std::clamp(width, 0, CUT_ROW_MAX);
    for (int16_t y = 0; whole && y < header.height && put.needs.Depth() < 8; y++) {
        WORD byteCount = 0;
        if (ReadCutRecord(file, record, &byteCount) != 0) {
            whole = false;
            break;
        }
        CutPacketReader r{record, byteCount, room, -1};
        while (r.left > 0 && ReadCutPacket(&r, put)) {
        }
    }
    _lclose(file);
    return whole ? put.needs.Depth() : 8;
}

}  // namespace cuttool
