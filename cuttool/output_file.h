// An output file that never shows half-written under its own name.
//
// A regular file (or a name that does not exist yet) is written to a new
// temporary file in the same directory, which Commit renames onto the name;
// until then the name keeps what it held, and Abort or the destructor
// removes the temporary file. An existing name that is not a regular file
// (a device, a pipe) is written directly. Replacing a file keeps its
// permission bits; a new file gets those of a newly created file. An
// interrupt or termination signal removes the temporary files of every
// OutputFile not yet committed before the process ends.
#ifndef ZENDRY_CUTTOOL_OUTPUT_FILE_H
#define ZENDRY_CUTTOOL_OUTPUT_FILE_H

#include <string>

namespace cuttool {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Prepares to write path. False, with a message in *error, when it
    // cannot be written (a missing or unwritable directory, a directory).
    bool Begin(const std::string& path, std::string* error);

    // Where the content goes: the temporary file, or path itself when it is
    // not a regular file.
    const std::string& WritePath() const { return writePath_; }
    bool Direct() const { return direct_; }

    // Puts the written content under the name. False, with *error, when
    // the rename fails (the temporary file is then removed).
    bool Commit(std::string* error);

    // Forgets the content: removes the temporary file.
    void Abort();

  private:
    std::string target_;     // the name to replace
    std::string writePath_;  // where the content is written
    bool direct_ = false;
    bool open_ = false;     // a temporary file exists that is not committed
    int pendingSlot_ = -1;  // its entry in the table a signal clears
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_OUTPUT_FILE_H
