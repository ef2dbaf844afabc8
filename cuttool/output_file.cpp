// Output files written beside their name and renamed into place.
#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cuttool {

bool OutputFile::Begin(const std::string& path, std::string* error) {
    int err = file_.Begin(path);
    if (err != 0) {
        *error = err == EISDIR ? "is a directory" : std::strerror(err);
        return false;
    }
    // The content is written through WritePath.
    close(file_.ReleaseDescriptor());
    return true;
}

bool OutputFile::Commit(std::string* error) {
    int err = file_.Commit();
    if (err != 0) {
        *error = std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace cuttool
