// The table of names that the tests of names share: names the programs'
// 8-bit name space holds as they are, siblings that differ only in case,
// and every kind of name it cannot hold (letters it lacks, bytes that are
// not UTF-8, wildcards, '\', control characters, too many characters).
// Header-only (target ztestscratch).
#ifndef ZENDRY_TESTS_SUPPORT_NAMES_H
#define ZENDRY_TESTS_SUPPORT_NAMES_H

#include <string>
#include <vector>

namespace ztest {

// Folders in the scripts of the languages the set lacks.
inline const std::string kCyrillicFolder =
    "\xD0\x98\xD0\xB7\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F";
inline const std::string kGreekFolder = "\xCE\x95\xCE\xB9\xCE\xBA\xCF\x8C\xCE\xBD\xCE\xB5\xCF\x82";
inline const std::string kCjkFolder = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本

// File names, each ending in ".cut".
inline const std::vector<std::string>& TableOfFileNames() {
    static const std::vector<std::string> names = {
        "photo.cut",
        "PHOTO.CUT",
        "hello.cut",
        "Hello.Cut",
        "\xC3\x9Cn\xC3\xAF"
        "code.cut",                              // Ünïcode.cut: in the set
        kCjkFolder + ".cut",                     // 日本.cut
        "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.cut",  // фото.cut
        "\xCF\x86\xCF\x89\xCF\x84\xCE\xBF.cut",  // φωτο.cut
        "caf\xE9.cut",                           // a Latin-1 byte, not UTF-8
        "what?.cut",
        "star*.cut",
        "back\\slash.cut",
        "new\nline.cut",
        "tab\there.cut",
        std::string(140, 'L') + ".cut",  // more than a name buffer holds
    };
    return names;
}

// Folder names, siblings differing only in case among them.
inline const std::vector<std::string>& TableOfFolderNames() {
    static const std::vector<std::string> names = {
        kCyrillicFolder, kGreekFolder, kCjkFolder, "Bilder-\xC3\x84", "Pics", "PICS", "pics?",
    };
    return names;
}

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_NAMES_H
