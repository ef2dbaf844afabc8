// Names as cuttool takes them, and output files that never show
// half-written under their own name.
//
// A name cuttool is given, input or output, that names an existing entry
// exactly as it stands is that entry, whatever bytes it holds. Any other is
// taken as the programs take a name: '\' and '/' both separate directories,
// a part that names no entry exactly matches one without regard to case, a
// new file is created with the name as given, and C: is the root; one that
// no DOS-style name could be (a wildcard, a control character, another
// drive) is taken as it stands. "-" is standard input where a file is read
// and standard output where one is written.
#ifndef ZENDRY_CUTTOOL_OUTPUT_FILE_H
#define ZENDRY_CUTTOOL_OUTPUT_FILE_H

#include <string>

#include "hostfiles.h"

namespace cuttool {

// The name to hand to the platform for a file read or written ("-" becomes
// /dev/stdin or /dev/stdout; any other name stays as given).
std::string InputName(const std::string& name);
std::string OutputName(const std::string& name);

// The host path a name resolves to (the platform's resolution of names as
// the host's own bytes, see ResolveDosName); false when it cannot be a name.
bool HostPath(const std::string& name, std::string* path);

// The size of the regular file on disk a name (as InputName or OutputName
// gives it) resolves to; -1 for any other (standard input or output and
// the other descriptors the process inherited, a pipe, a device, a
// directory, a name that is no file).
long long RegularFileSize(const std::string& name);

// "Source And Target Are The Same File" when the output names the input's
// file by whatever name (the files are compared, not the names); "" otherwise.
std::string SameFileProblem(const std::string& in, const std::string& out);

// Why a file cannot be opened for reading, in the programs' words and the
// reason: "File Not Found", "Error Reading File (is a directory)", ...
std::string ReadProblem(const std::string& name);

// Why an output cannot be written (it has just failed to open), in a few
// words and the reason: "is a directory", "No such file or directory", "its
// folder is not writable: Permission denied", "its owner (another user)
// cannot be kept: Operation not permitted", ...
std::string WriteProblem(const std::string& name);

// A failed write of an output or of standard output: "Disk Is Full (the
// reason)" when the disk or the file-size limit is reached, "cannot write
// (the reason)" otherwise.
std::string WriteErrorText(int err);

// The same for a write that failed inside the programs' own writing steps
// (_lwrite, _lcommit), from the errno the failure left: the programs'
// "Disk Is Full" alone when that errno cannot be what stopped a write or a
// rename (an earlier call's, or none).
std::string LostWriteText(int err);

// Whether the outputs that exist as empty regular files are written in
// place from now on, rather than beside their name and renamed (off until a
// command turns it on): for a command whose caller makes the output empty,
// holds it open and reads the result back through its own descriptor.
void WriteEmptyOutputsInPlace(bool inPlace);

// An output written through a descriptor, for writers that are not the
// programs' own: the kernel's replaced file over a name resolved by the rule
// above.
class OutputFile {
  public:
    // Prepares to write name. False, with a message in *error, when it
    // cannot be written.
    bool Begin(const std::string& name, std::string* error);

    // The descriptor to write to; it stays open until Commit or Abort.
    int Descriptor() const { return file_.Descriptor(); }
    // Whether the descriptor writes a new file, not the name itself.
    bool NewFile() const { return !file_.Direct(); }

    // Puts the written content under the name. False, with *error, when
    // closing or renaming fails (the temporary file is then removed).
    bool Commit(std::string* error);

    // Forgets the content: removes the temporary file.
    void Abort() { file_.Abort(); }

  private:
    zplatform::ReplacedFile file_;
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_OUTPUT_FILE_H
