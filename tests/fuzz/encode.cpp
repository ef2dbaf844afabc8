// `cuttool encode` of an image file: the first byte picks PNG or PGM, the
// rest is the file. It either writes a CUT file of the image's size, whose
// every row the reading steps read back, and exits 0, or writes nothing
// under the name and exits 1.
#include <unistd.h>

#include <QImageReader>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "cutfile.h"
#include "fuzz.h"
#include "kernel/testhooks.h"
#include "windows.h"

using zfuzz::Check;

namespace {

const cuttool::Command* Encode() {
    for (const cuttool::Command* c = cuttool::kCommands; c->name != nullptr; c++)
        if (std::strcmp(c->name, "encode") == 0)
            return c;
    return nullptr;
}

// The CUT file's header, and every record read whole.
bool ReadsBack(const std::string& name, CutHeader* header) {
    OFSTRUCT of;
    HFILE h = OpenFile(name.c_str(), &of, OF_READ);
    if (h == HFILE_ERROR)
        return false;
    bool ok = ReadCutHeader(h, header) == 0;
    static char record[CUT_RECORD_MAX];
    for (long row = 1; ok && row <= header->height; row++) {
        WORD byteCount;
        ok = ReadCutRecord(h, record, &byteCount) == 0;
    }
    _lclose(h);
    return ok;
}

}  // namespace

int FuzzEncode(const uint8_t* data, size_t size) {
    zfuzz::StartPlatform();
    static const cuttool::Command* encode = Encode();
    Check(encode != nullptr);
    if (size < 1)
        return 0;
    const char* inName = data[0] % 2 == 0 ? "in.png" : "in.pgm";
    std::string in = zfuzz::WriteScratchFile(inName, data + 1, size - 1);
    std::string out = zfuzz::ScratchDirectory() + "/out.cut";
    std::remove(out.c_str());

    QImageReader probe(QString::fromStdString(in));
    QSize declared = probe.size();
    if (zfuzz::DeclaresLargeImage(data + 1, size - 1, nullptr) ||
        (declared.isValid() && zfuzz::IsLargeImage(declared)))
        return 0;

    int status;
    {
        zfuzz::Silenced err(STDERR_FILENO);
        status = encode->run(cuttool::Invocation{encode, {in, out}});
    }
    Check(zplatform::testing::CountKernelObjects().openFiles == 0);
    if (status == cuttool::kExitOk) {
        CutHeader header;
        Check(ReadsBack(out, &header));
        Check(header.width >= 1 && header.width <= CUT_ROW_MAX && header.height >= 1);
        if (declared.isValid())
            Check(header.width == declared.width() && header.height == declared.height());
    } else {
        Check(status == cuttool::kExitFailed);
        Check(access(out.c_str(), F_OK) != 0);
    }
    return 0;
}
