#include "dosnames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "charset.h"

namespace zplatform {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The name taken apart: whether it starts at the root, and its components
// with "." dropped and ".." applied.
struct ParsedName {
    bool absolute = false;
    std::vector<std::string> components;
    int parentSteps = 0;  // leading ".." of a relative name, applied to the current directory
};

bool ParseDosName(const char* name, ParsedName* out) {
    if (name == nullptr || name[0] == '\0')
        return false;
    std::string_view text(name);
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        if (text[0] != 'C' && text[0] != 'c')
            return false;  // the one drive is C:
        text.remove_prefix(2);
    }
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '*' || c == '?')
            return false;
    }
    ParsedName parsed;
    parsed.absolute = !text.empty() && IsSeparator(text[0]);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        std::string_view component = text.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (HostNameOf(component).size() > NAME_MAX)
            return false;
        if (component == "..") {
            if (!parsed.components.empty())
                parsed.components.pop_back();
            else if (!parsed.absolute)
                ++parsed.parentSteps;
            continue;
        }
        parsed.components.emplace_back(component);
    }
    if (out)
        *out = std::move(parsed);
    return true;
}

bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The entry of dir (its host name) whose name in the platform's set equals
// name without regard to case; the first in byte order when several do.
// Empty when there is none. An entry whose name the set cannot hold matches
// nothing.
std::string FindEntryNoCase(const std::string& dir, const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d)
        return {};
    std::string best;
    std::string shown;
    while (struct dirent* entry = readdir(d.get())) {
        const char* entryName = entry->d_name;
        if (NamesAreHostBytes()) {
            shown = entryName;
        } else if (!AnsiFromUtf8(entryName, &shown)) {
            continue;
        }
        if (AnsiCompareNoCase(shown.c_str(), name.c_str()) != 0)
            continue;
        if (best.empty() || std::strcmp(entryName, best.c_str()) < 0)
            best = entryName;
    }
    return best;
}

std::string CurrentHostDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return "/";
    return buffer.data();
}

// Wildcard match of [p, pe) against [s, se), '*' and '?', without regard to case.
bool Match(const char* p, const char* pe, const char* s, const char* se) {
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (s < se) {
        if (p < pe && *p == '*') {
            starP = ++p;
            starS = s;
        } else if (p < pe && (*p == '?' || AnsiUpperChar(static_cast<unsigned char>(*p)) ==
                                               AnsiUpperChar(static_cast<unsigned char>(*s)))) {
            ++p;
            ++s;
        } else if (starP != nullptr) {
            p = starP;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < pe && *p == '*')
        ++p;
    return p == pe;
}

}  // namespace

bool DosNameParses(const char* name) {
    return ParseDosName(name, nullptr);
}

bool ResolveDosName(const char* name, std::string* hostPath) {
    ParsedName parsed;
    if (!ParseDosName(name, &parsed))
        return false;
    std::string path = "/";
    if (!parsed.absolute) {
        path = CurrentHostDirectory();
        for (int i = 0; i < parsed.parentSteps; ++i) {
            size_t slash = path.find_last_of('/');
            path.erase(slash == 0 || slash == std::string::npos ? 1 : slash);
        }
    }
    bool matching = true;  // false once a component names nothing: the rest is kept as given
    for (const std::string& component : parsed.components) {
        std::string exact = Join(path, HostNameOf(component));
        if (matching && !EntryExists(exact)) {
            std::string found = FindEntryNoCase(path, component);
            if (found.empty()) {
                matching = false;
            } else {
                exact = Join(path, found);
            }
        }
        path = std::move(exact);
    }
    if (path.size() >= PATH_MAX)
        return false;
    if (hostPath)
        *hostPath = std::move(path);
    return true;
}

std::string DosFormOfHostPath(const std::string& hostPath) {
    std::string dos = "C:";
    for (char c : NameOfHostName(hostPath))
        dos += (c == '/') ? '\\' : c;
    if (dos.size() == 2)
        dos += '\\';
    return dos;
}

std::string DosCurrentDirectory() {
    return DosFormOfHostPath(CurrentHostDirectory());
}

bool SetDosCurrentDirectory(const char* name) {
    std::string path;
    if (!ResolveDosName(name, &path))
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return chdir(path.c_str()) == 0;
}

bool DosPatternMatches(const char* pattern, const char* fileName) {
    if (pattern == nullptr || fileName == nullptr)
        return false;
    const char* pe = pattern + std::strlen(pattern);
    const char* se = fileName + std::strlen(fileName);
    if (Match(pattern, pe, fileName, se))
        return true;
    // "NAME.*" also matches "NAME": a name without an extension.
    if (pe - pattern >= 2 && pe[-1] == '*' && pe[-2] == '.' &&
        std::strchr(fileName, '.') == nullptr)
        return Match(pattern, pe - 2, fileName, se);
    return false;
}

}  // namespace zplatform
