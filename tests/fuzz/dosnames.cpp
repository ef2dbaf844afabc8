// DOS-style names: the bytes, cut at a zero byte, are parsed, resolved
// against a small directory tree, given to OpenFile to parse and to test
// for existence, matched as a pattern, and made the current directory. A
// resolved name is absolute, holds no "." or ".." or empty component,
// resolves again to itself from its DOS form, and every name matches
// itself and "*" as a pattern. Nothing is created, changed or left open.
// The bytes after the zero byte are a script of entries coming and going
// in a folder's names ("+NAME/" adds, "-NAME/" removes): whatever the
// order, the names end as a folder of the same entries read afresh has
// them, each its own and leading back to its entry.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fuzz.h"
#include "kernel/aliases.h"
#include "kernel/dosnames.h"
#include "kernel/testhooks.h"
#include "windows.h"

using zfuzz::Check;

namespace {

// The tree the names are resolved in: mixed-case names, a subdirectory,
// an 8-bit name, names that differ only in case, and names reached only by
// their aliases: CJK, a wildcard, bytes that are not UTF-8, a Cyrillic
// directory, a name too long for a name buffer.
const std::string& Tree() {
    static const std::string root = [] {
        std::string dir = zfuzz::ScratchDirectory() + "/names";
        mkdir(dir.c_str(), 0777);
        mkdir((dir + "/Sub").c_str(), 0777);
        const std::string cyrillic =
            "\xD0\x98\xD0\xB7\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD1"
            "\x8F";
        mkdir((dir + "/" + cyrillic).c_str(), 0777);
        for (const std::string& name :
             {std::string("Photo.cut"), std::string("PHOTO.CUT"), std::string("Sub/Inner.TIF"),
              std::string("\xc3\x84rger.cut"), std::string("a b"),
              std::string("\xE6\x97\xA5\xE6\x9C\xAC.cut"), std::string("a?b.cut"),
              std::string("caf\xE9.cut"), cyrillic + "/photo.cut", std::string(140, 'x')})
            zfuzz::WriteScratchFile(("names/" + name).c_str(),
                                    reinterpret_cast<const uint8_t*>("x"), 1);
        return dir;
    }();
    return root;
}

std::map<std::string, std::string> NamesOf(const zplatform::FolderNames& names) {
    std::map<std::string, std::string> out;
    names.ForEach([&](const std::string& host, const std::string& dos) { out[host] = dos; });
    return out;
}

// Runs a script of entries coming and going ("+NAME/", "-NAME/").
void FolderNamesScript(const char* script, size_t size) {
    zplatform::FolderNames names;
    std::set<std::string> present;
    size_t pos = 0;
    while (pos < size) {
        const char op = script[pos++];
        const char* end = static_cast<const char*>(std::memchr(script + pos, '/', size - pos));
        const size_t length =
            end != nullptr ? static_cast<size_t>(end - (script + pos)) : size - pos;
        const std::string name(script + pos, length);
        pos += length + 1;
        if (name.empty() || name.find('\0') != std::string::npos)
            continue;
        if (op == '-') {
            names.Remove(name);
            present.erase(name);
        } else {
            names.Add(name);
            present.insert(name);
        }
    }
    zplatform::FolderNames fresh;
    for (const std::string& name : present)
        fresh.Add(name);
    const std::map<std::string, std::string> now = NamesOf(names);
    Check(now == NamesOf(fresh));
    std::set<std::string> seen;
    for (const auto& [host, dos] : now) {
        Check(seen.insert(dos).second);
        const std::string* found = names.Find(dos);
        Check(found != nullptr && *found == host);
        Check(!dos.empty() && dos.size() <= zplatform::kLongestDosName);
        Check(zplatform::DosNameParses(dos.c_str()));
    }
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

    if (name.size() < size)
        FolderNamesScript(reinterpret_cast<const char*>(data) + name.size() + 1,
                          size - name.size() - 1);
    return 0;
}
