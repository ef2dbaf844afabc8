// The targets linked with the converter and cuttool.
#include "fuzz.h"

namespace zfuzz {

const Target kTargets[] = {
    {"cutfile", FuzzCutFile},   {"convert", FuzzConvert}, {"paste", FuzzPaste},
    {"dosnames", FuzzDosNames}, {"encode", FuzzEncode},   {"lists", FuzzLists},
    {nullptr, nullptr},
};

}  // namespace zfuzz
