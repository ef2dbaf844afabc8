// The targets linked with the clipboard utility.
#include "fuzz.h"

namespace zfuzz {

const Target kTargets[] = {
    {"cutload", FuzzCutLoad},
    {"cutpaste", FuzzCutPaste},
    {nullptr, nullptr},
};

}  // namespace zfuzz
