// An output file that never shows half-written under its own name: the
// kernel's replaced file (kernel/replacefile.h) with the messages cuttool
// prints.
#ifndef ZENDRY_CUTTOOL_OUTPUT_FILE_H
#define ZENDRY_CUTTOOL_OUTPUT_FILE_H

#include <string>

#include "kernel/replacefile.h"

namespace cuttool {

class OutputFile {
  public:
    // Prepares to write path. False, with a message in *error, when it
    // cannot be written (a missing or unwritable directory, a directory).
    bool Begin(const std::string& path, std::string* error);

    // Where the content goes: the temporary file, or path itself when it is
    // not a regular file.
    const std::string& WritePath() const { return file_.WritePath(); }
    bool Direct() const { return file_.Direct(); }

    // Puts the written content under the name. False, with *error, when
    // the rename fails (the temporary file is then removed).
    bool Commit(std::string* error);

    // Forgets the content: removes the temporary file.
    void Abort() { file_.Abort(); }

  private:
    zplatform::ReplacedFile file_;
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_OUTPUT_FILE_H
