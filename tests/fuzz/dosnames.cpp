// DOS-style names: the bytes, cut at a zero byte, are parsed, resolved
// against a small directory tree, given to OpenFile to parse and to test
// for existence, matched as a pattern, and made the current directory. A
// resolved name is absolute, holds no "." or ".." or empty component,
// resolves again to itself from its DOS form, and every name matches
// itself and "*" as a pattern. Nothing is created, changed or left open.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "fuzz.h"
#include "kernel/dosnames.h"
#include "kernel/testing.h"
#include "windows.h"

using zfuzz::Check;

namespace {

// The tree the names are resolved in: mixed-case names, a subdirectory,
// an 8-bit name, and names that differ only in case.
const std::string& Tree() {
    static const std::string root = [] {
        std::string dir = zfuzz::ScratchDirectory() + "/names";
        mkdir(dir.c_str(), 0777);
        mkdir((dir + "/Sub").c_str(), 0777);
        for (const char* name :
             {"Photo.cut", "PHOTO.CUT", "Sub/Inner.TIF", "\xc3\x84rger.cut", "a b"})
            zfuzz::WriteScratchFile(("names/" + std::string(name)).c_str(),
                                    reinterpret_cast<const uint8_t*>("x"), 1);
        return dir;
    }();
    return root;
}

bool SoundHostPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.size() >= PATH_MAX)
        return false;
    size_t pos = 1;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(pos, end - pos);
        if (component.empty() || component == "." || component == "..")
            return false;
        pos = end + 1;
    }
    return path.size() == 1 || path.back() != '/';
}

}  // namespace

int FuzzDosNames(const uint8_t* data, size_t size) {
    const std::string& tree = Tree();
    Check(chdir(tree.c_str()) == 0);
    std::string name(reinterpret_cast<const char*>(data),
                     strnlen(reinterpret_cast<const char*>(data), size));
    const char* text = name.c_str();

    std::string path;
    const bool resolved = zplatform::ResolveDosName(text, &path);
    if (resolved) {
        Check(zplatform::DosNameParses(text));
        Check(SoundHostPath(path));
        std::string dos = zplatform::DosFormOfHostPath(path);
        Check(dos.rfind("C:\\", 0) == 0 && dos.find('/') == std::string::npos);
        std::string again;
        Check(zplatform::ResolveDosName(dos.c_str(), &again));
        Check(again == path);
    }

    OFSTRUCT of;
    Check((OpenFile(text, &of, OF_PARSE) == 0) == resolved);
    Check(std::memchr(of.szPathName, 0, sizeof of.szPathName) != nullptr);
    HFILE exists = OpenFile(text, &of, OF_EXIST);
    if (exists != HFILE_ERROR) {
        struct stat st;
        Check(resolved && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode));
    }

    Check(zplatform::DosPatternMatches(text, text));
    Check(zplatform::DosPatternMatches("*", text));
    // The first half as a pattern for the second.
    std::string pattern = name.substr(0, name.size() / 2);
    std::string file = name.substr(name.size() / 2);
    zplatform::DosPatternMatches(pattern.c_str(), file.c_str());

    if (zplatform::SetDosCurrentDirectory(text)) {
        char cwd[PATH_MAX + 1];
        Check(getcwd(cwd, sizeof cwd) != nullptr);
        Check(resolved);
        std::string dos = zplatform::DosCurrentDirectory();
        Check(dos.rfind("C:\\", 0) == 0);
        Check(chdir(tree.c_str()) == 0);
    }
    Check(zplatform::testing::CountKernelObjects().openFiles == 0);
    return 0;
}
