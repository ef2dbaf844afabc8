// The values of a CUT file's rows through the codec's packet reader.
#include "cut_values.h"

#include <algorithm>
#include <cstdint>

#include "cut_io.h"
#include "cutfile.h"
#include "cutpacket.h"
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
    CutReader reader;
    if (reader.Open(name) != 0 || reader.HeaderCheck() != 0)
        return 8;
    ValuePut put;
    const int32_t room = std::clamp(width, 0, CUT_ROW_MAX);
    for (int16_t y = 0; y < reader.Header().height && put.needs.Depth() < 8; y++) {
        if (reader.NextRecord() != 0)
            return 8;
        CutPacketReader r{reader.Record(), reader.ByteCount(), room, -1};
        while (r.left > 0 && ReadCutPacket(&r, put)) {
        }
    }
    return put.needs.Depth();
}

}  // namespace cuttool
