/*
 * Turns the programs' names into host paths, and host paths and arguments into names the programs
 * can use. A name is first parsed as text alone; ResolveDosName then walks its components from the
 * root or the current directory and consults a folder's listing only where no entry has the exact
 * name. The way back also goes component by component, choosing between an entry's own name and
 * its alias. Relative names depend on the process's current directory, which
 * SetDosCurrentDirectory changes, and the setting behind NamesAreHostBytes decides whether a name
 * may bypass the DOS rules.
 */
#include "dosnames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "aliases.h"
#include "charset.h"
#include "folders.h"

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

// Why a name cannot be a path.
enum class ParseResult { kParsed, kEmpty, kOtherDrive, kCharacter, kTooLong };

// Works on the text alone and fills *out only on success. "C:\a\..\b" gives an absolute name with
// the one component "b"; "..\x" gives one parent step and the component "x".
ParseResult ParseDosName(const char* name, ParsedName* out) {
    if (name == nullptr || name[0] == '\0')
        return ParseResult::kEmpty;
    std::string_view text(name);
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        if (text[0] != 'C' && text[0] != 'c')
            return ParseResult::kOtherDrive;  // the one drive is C:
        // What follows the drive decides whether the name is absolute: "C:x" is relative to the
        // current directory, and "C:" alone is that directory itself.
        text.remove_prefix(2);
    }
    for (char c : text) {
        // Through unsigned char, so that letters from 0x80 up are not negative and taken for
        // control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '*' || c == '?')
            return ParseResult::kCharacter;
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
        // The host's limit counts bytes, not characters: 200 accented letters become 400 bytes in
        // UTF-8 and are too long.
        if (HostNameOf(component).size() > NAME_MAX)
            return ParseResult::kTooLong;
        if (component == "..") {
            // ".." cancels the component before it as text, without looking at links. At the root
            // of an absolute name it has no effect.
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
    return ParseResult::kParsed;
}

// lstat does not follow a link, so a link whose target is gone still counts as an entry.
bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    // The root already ends in '/', and adding another would give "//name".
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Wildcard match of [p, pe) against [s, se), '*' and '?', without regard to case.
bool Match(const char* p, const char* pe, const char* s, const char* se) {
    // The place after the latest '*' and the text position where its run ends. Going back to the
    // latest star is enough: "*ab" on "aab" fails at the second 'a', lets the star take the first
    // one and then matches.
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
    // The text is used up, so what is left of the pattern may only be stars, which match nothing
    // at all.
    while (p < pe && *p == '*')
        ++p;
    return p == pe;
}

}  // namespace

bool DosNameParses(const char* name) {
    return ParseDosName(name, nullptr) == ParseResult::kParsed;
}

std::string HostCurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return "/";
    return buffer.data();
}

bool ResolveDosName(const char* name, std::string* hostPath) {
    ParsedName parsed;
    const ParseResult parse = ParseDosName(name, &parsed);
    // This comes before the branch for host bytes, so from here on name is neither null nor empty.
    if (parse == ParseResult::kEmpty)
        return false;
    if (NamesAreHostBytes() && (parse != ParseResult::kParsed || EntryExists(name))) {
        // The host's own bytes that name an entry exactly, or that no
        // DOS-style name could be, stand as they are.
        std::string path = name[0] == '/' ? std::string(name) : Join(HostCurrentDirectory(), name);
        // PATH_MAX counts the terminating zero, so the longest path has one byte less.
        if (path.size() >= PATH_MAX)
            return false;
        if (hostPath)
            *hostPath = std::move(path);
        return true;
    }
    if (parse != ParseResult::kParsed)
        return false;
    std::string path = "/";
    if (!parsed.absolute) {
        path = HostCurrentDirectory();
        for (int i = 0; i < parsed.parentSteps; ++i) {
            size_t slash = path.find_last_of('/');
            // Cuts the last component but keeps the root: "/home/x" becomes "/home", that becomes
            // "/", and "/" stays as it is.
            path.erase(slash == 0 || slash == std::string::npos ? 1 : slash);
        }
    }
    bool matching = true;  // false once a component names nothing: the rest is kept as given
    for (const std::string& component : parsed.components) {
        std::string next = Join(path, HostNameOf(component));
        // The exact name is tried first, so of two entries that differ only in case the one
        // written is taken. Once a component is missing, nothing can exist below it and no more
        // folders are searched.
        if (matching && !EntryExists(next)) {
            const std::string found = FindInFolder(path, component);
            if (found.empty())
                matching = false;
            else
                next = Join(path, found);
        }
        path = std::move(next);
    }
    if (path.size() >= PATH_MAX)
        return false;
    if (hostPath)
        *hostPath = std::move(path);
    return true;
}

std::string DosFormOfHostPath(const std::string& hostPath) {
    std::string dos = "C:";
    // The host path walked so far, kept in the host's own names because the listing of each
    // component's folder is looked up by it.
    std::string dir = "/";
    size_t pos = 0;
    while (pos < hostPath.size()) {
        size_t end = hostPath.find('/', pos);
        if (end == std::string::npos)
            end = hostPath.size();
        const std::string component = hostPath.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;
        // Its own name where the name space holds it (it resolves exactly)
        // or where it names no entry, else the alias it is listed under.
        const ShownName shown = ShowHostName(component);
        const ProgramName listed = shown.plain || component == "." || component == ".."
                                       ? ProgramName{}
                                       : NameInFolder(dir, component);
        dos += '\\';
        dos += listed.reaches ? listed.name : NameOfHostName(component);
        dir = Join(dir, component);
    }
    if (dos.size() == 2)
        dos += '\\';
    return dos;
}

std::string DosCurrentDirectory() {
    return DosFormOfHostPath(HostCurrentDirectory());
}

ArgumentName DosNameOfArgument(std::string_view argument) {
    const std::string given(argument);
    ArgumentName result;
    // The fallback for every early return below: the argument merely converted to the platform's
    // set.
    result.name = NameOfHostName(given);
    struct stat st;
    // stat follows links, so a link to a file counts as that file and a link to a directory is
    // left as given.
    if (given.empty() || stat(given.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return result;
    const size_t slash = given.rfind('/');
    // The directory part keeps its final slash, so that a name can be appended directly:
    // "pics/a.bmp" splits into "pics/" and "a.bmp". Without a slash it is empty.
    const std::string place = slash == std::string::npos ? "" : given.substr(0, slash + 1);
    const std::string base = given.substr(place.size());

    // Every directory on the way must be reached by its own name upper-cased
    // (and ".." taken as the file system takes it, not as the programs do).
    std::string dir = given[0] == '/' ? "/" : HostCurrentDirectory();
    bool ownPath = true;
    size_t pos = 0;
    while (pos < place.size()) {
        // place ends in '/', so a separator is always found here.
        const size_t end = place.find('/', pos);
        const std::string component = place.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // The parser would cancel ".." against the name before it, which leads elsewhere when
            // that name is a link to a directory.
            ownPath = false;
        } else {
            const ProgramName p = NameInFolder(dir, component);
            ownPath = ownPath && p.own && p.reaches;
        }
        // The walk goes on even after ownPath is false, because dir must end up as the folder
        // whose listing names the file.
        dir = Join(dir, component);
    }
    const ProgramName file = NameInFolder(dir, base);
    if (!file.reaches)
        return result;
    const std::string path = NameOfHostName(place) + file.name;
    if (ownPath && path.size() <= kLongestDosName) {
        result.name = path;
        return result;
    }
    result.name = file.name;
    // The folder stays in the host's bytes, unlike the name, which is in the platform's set.
    result.folder = place;
    return result;
}

bool SetDosCurrentDirectory(const char* name) {
    std::string path;
    if (!ResolveDosName(name, &path))
        return false;
    struct stat st;
    // stat follows links, so a link to a directory is accepted too.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return chdir(path.c_str()) == 0;
}

bool DosPatternMatches(const char* pattern, const char* fileName) {
    if (pattern == nullptr || fileName == nullptr)
        return false;
    const char* pe = pattern + std::strlen(pattern);
    const char* se = fileName + std::strlen(fileName);
    // The pattern is tried as written first. For "*.*" and "README" that fails for want of a dot;
    // dropping the last two characters leaves "*", which matches.
    if (Match(pattern, pe, fileName, se))
        return true;
    // "NAME.*" also matches "NAME": a name without an extension.
    if (pe - pattern >= 2 && pe[-1] == '*' && pe[-2] == '.' &&
        std::strchr(fileName, '.') == nullptr)
        return Match(pattern, pe - 2, fileName, se);
    return false;
}

}  // namespace zplatform
