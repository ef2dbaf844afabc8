// Files for the tests of the programs that read and write CUT files: bytes
// read and written whole, what a folder holds, CUT files made with the line
// codec, pictures made from a seed, and a disk that fills up at a chosen
// size. Target
// ztestcutfiles: the line codec and the standard library, nothing of any
// program.
#ifndef ZENDRY_TESTS_SUPPORT_CUTFILES_H
#define ZENDRY_TESTS_SUPPORT_CUTFILES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "disklimit.h"

namespace ztest {

// The whole content of a file (empty when it cannot be read).
std::vector<uint8_t> ReadBytes(const std::string& name);
// Writes bytes as the whole content of a file.
void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
bool Exists(const std::string& name);

// Every entry under dir but its folders (hidden ones included), by name
// relative to dir: a regular file with its bytes, a symbolic link as
// "-> " and where it points (it is not followed), anything else (a pipe,
// a device) as "(special)", so that no entry is opened.
using Files = std::map<std::string, std::string>;
Files Snapshot(const std::filesystem::path& dir);
// The names and sizes, for a failure message: "a.cut (52), b.tif (0)".
std::string Describe(const Files& files);

// Targets that refuse a file written to them, made in the current folder
// for names with the extension ext (".CUT"): RO/OLD in a folder without
// write permission, ST/THEIRS in a sticky folder writable by all, the
// read-only RW/LOCKED; and OLD, LINK (a link to REAL), DANGLE (a link to
// MISSING, which does not exist) and LOST (a link into a folder that does
// not exist). Every file holds 01 02 03 and may be written by anyone but
// LOCKED; the current folder may be written by anyone. False when one
// could not be made.
bool MakeTargetsThatRefuse(const std::string& ext);

// A CUT file: the header words, then one record per row made by
// EncodeCutLine with capacity 2560.
std::vector<uint8_t> MakeCut(int16_t width, int16_t height,
                             const std::vector<std::vector<uint8_t>>& rows);
// A picture of height rows of width pixels, deterministic in seed, with runs
// and literals mixed.
std::vector<std::vector<uint8_t>> MakePicture(int width, int height, unsigned seed);

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_CUTFILES_H
