/*
 * Prepares what CUT tests start from and records what they leave behind. Pixel rows from
 * MakePicture go through MakeCut, which encodes each one with the line codec, and WriteBytes can
 * put the resulting bytes on disk. Snapshot turns a folder into a sorted map that can be compared
 * before and after a write, and Describe renders such a map for a failure message.
 * MakeTargetsThatRefuse works on the current folder, so a test has to be in its own scratch
 * directory first.
 */
#include "cutfiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "asuser.h"
#include "cutcodec.h"

namespace ztest {

std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& name) {
    // exists() follows symbolic links, so a link whose target is missing, such as DANGLE, counts
    // as not there.
    return std::filesystem::exists(name);
}

Files Snapshot(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Lexically: relative() would follow a link to the name it leads to.
        const std::string name = entry.path().lexically_relative(dir).string();
        // Links are tested first because is_directory and is_regular_file follow them; a link to a
        // file would otherwise be recorded with its target's bytes.
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            // A folder gets no key of its own, so an empty one leaves no trace; files inside it
            // appear under names like RO/OLD.
            continue;
        } else if (!entry.is_regular_file()) {
            files[name] = "(special)";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

bool MakeTargetsThatRefuse(const std::string& ext) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* folder : {"RO", "ST", "RW"})
        fs::create_directories(folder, ec);
    for (const char* name : {"RO/OLD", "ST/THEIRS", "RW/LOCKED", "OLD", "REAL"}) {
        WriteBytes(name + ext, {1, 2, 3});
        // The mode is set explicitly because the umask takes bits away from the mode a new file is
        // created with.
        fs::permissions(name + ext,
                        std::string(name) == "RW/LOCKED" ? fs::perms(0444) : fs::perms(0666), ec);
        if (ec)
            return false;
        // The user the writes run as owns every file but the other user's
        // (a replacement keeps a file's owner or is refused).
        if (geteuid() == 0 && std::string(name) != "ST/THEIRS" &&
            chown((name + ext).c_str(), ztest::AsUnprivilegedUser::kNobody,
                  ztest::AsUnprivilegedUser::kNobody) != 0)
            return false;
    }
    const std::pair<const char*, const char*> links[] = {
        {"LINK", "REAL"}, {"DANGLE", "MISSING"}, {"LOST", "NODIR/X"}};
    for (const auto& [link, to] : links) {
        // The link text is relative to the link's own folder. A name already taken makes this
        // fail, so a second call in the same folder returns false.
        fs::create_symlink(to + ext, link + ext, ec);
        if (ec)
            return false;
    }
    // Folder modes come last: with 0555 already on RO, an ordinary user could not create OLD in
    // it. The sticky bit in 01777 lets anyone add files to ST but not replace another user's.
    const std::pair<const char*, fs::perms> folders[] = {{"RO", fs::perms(0555)},
                                                         {"ST", fs::perms(01777)},
                                                         {"RW", fs::perms(0777)},
                                                         {".", fs::perms(0777)}};
    for (const auto& [folder, perms] : folders) {
        fs::permissions(folder, perms, ec);
        if (ec)
            return false;
    }
    return true;
}

std::string Describe(const Files& files) {
    std::string text;
    for (const auto& [name, bytes] : files)
        text += (text.empty() ? "" : ", ") + name + " (" + std::to_string(bytes.size()) + ")";
    return text.empty() ? "no file" : text;
}

static void PutWord(std::vector<uint8_t>& out, uint16_t v) {
    // The low byte goes first: 0x0102 is stored as 02 01.
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> MakeCut(int16_t width, int16_t height,
                             const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    PutWord(out, static_cast<uint16_t>(width));
    PutWord(out, static_cast<uint16_t>(height));
    PutWord(out, 0);
    for (const auto& row : rows) {
        char record[2560];
        std::vector<char> pixels(row.begin(), row.end());
        // The length comes from the row itself, not from width, so the header and the rows may
        // disagree if a test wants that.
        WORD n = EncodeCutLine(record, 2560, pixels.data(), static_cast<int16_t>(pixels.size()));
        PutWord(out, static_cast<uint16_t>(n));
        out.insert(out.end(), record, record + n);
    }
    return out;
}

std::vector<std::vector<uint8_t>> MakePicture(int width, int height, unsigned seed) {
    // The standard fixes this generator's sequence, and no library distribution is used, so a seed
    // gives the same picture everywhere.
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width));
    for (auto& row : rows) {
        int x = 0;
        while (x < width) {
            // A stretch is 1 to 12 pixels long and is cut at the row's end: at x 15 of width 20, a
            // length of 9 fills only 5.
            int length = 1 + static_cast<int>(rng() % 12);
            bool run = rng() % 2 == 0;
            uint8_t v = static_cast<uint8_t>(rng());
            for (int i = 0; i < length && x < width; ++i, ++x)
                row[x] = run ? v : static_cast<uint8_t>(rng());
        }
    }
    return rows;
}

}  // namespace ztest
