// cuttool verify: an output file that cuttool wrote, read back by libtiff
// or libpng and compared pixel for pixel with its source.
#include <cstdio>
#include <string>

#include "commands.h"
#include "verify.h"

namespace cuttool {

// Parses the mode and the two file names, leaves the whole comparison to VerifyOutput, and turns
// the Verification it returns into one line of output and an exit code. A usage error returns
// before VerifyOutput runs.
const char verifyHelp[] =
    "Reads OUT, a TIFF or PNG file that cuttool wrote, with libtiff or libpng (not\n"
    "with cuttool's own code) and compares every pixel with the rows of IN.CUT as\n"
    "the programs decode them, a row's pixels past its own end being 0: a TIFF's\n"
    "pixels with the bits the conversion mode gives the source's values, a PNG's\n"
    "grey values with the source's values as they are. When every pixel matches,\n"
    "prints \"OUT: every pixel matches IN.CUT (W x H)\"; otherwise it names the\n"
    "first pixel that differs and how many do, and exits 1.\n"
    "\n"
    "  --mode A|B|C  the mode the TIFF was converted under (default A); a PNG\n"
    "                holds the values themselves\n";

int verifyCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {"--mode"}, &args))
        return kExitUsage;
    int16_t mode = 0;
    int status = ModeOption(call, args, &mode);
    if (status != kExitOk)
        return status;
    if (args.operands.size() != 2)
        return UsageError(call, "needs IN.CUT and OUT");
    const std::string& source = args.operands[0];
    const std::string& output = args.operands[1];
    ToolInstance();
    Verification v = VerifyOutput(source, output, mode);
    if (!v.matches) {
        // The complaint names the file to blame: IN.CUT when it could not be read, which leaves
        // OUT unjudged, otherwise OUT itself.
        Complain(v.sourceAtFault ? source : output, v.problem);
        return kExitFailed;
    }
    std::printf("%s: every pixel matches %s (%ld x %ld)\n", output.c_str(), source.c_str(), v.width,
                v.height);
    // The line may still sit in stdio's buffer, so a failed flush, as on a full disk, gives
    // kExitFailed even though the pixels match.
    return FlushStandardOutput() == 0 ? kExitOk : kExitFailed;
}

}  // namespace cuttool
