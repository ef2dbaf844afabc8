// cuttool tiff --compression: every compressed file read back pixel for
// pixel by libtiff and by netpbm's tifftopnm, the default still the
// converter's own bytes, the failures of the converter's writer (a short
// source, a full disk at any point, the same file, an output that cannot be
// written from its start) leaving nothing under the name, and a batch whose
// workers all compress, each file verified.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tifftest.h"

using namespace tifftest;

namespace {

struct Result {
    int status;
    std::string err;
};

// Runs a shell line in the current directory, "cuttool" standing for the
// program; standard error is captured.
Result Shell(const std::string& line) {
    std::string command = std::string("cuttool() { '") + CUTTOOL_EXE + "' \"$@\"; } && { " + line +
                          "; } 2> stderr.txt";
    int raw = std::system(command.c_str());
    std::vector<uint8_t> err = ReadBytes("stderr.txt");
    std::filesystem::remove("stderr.txt");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

struct Compression {
    const char* name;
    uint16_t tag;
};
const Compression kCompressions[] = {{"g4", 4}, {"lzw", 5}, {"deflate", 8}, {"packbits", 32773}};

// A packed row without the bits past the picture's width (which an
// uncompressed strip keeps for a row that decodes longer than the width).
std::vector<uint8_t> Masked(std::vector<uint8_t> row, int width) {
    if (width % 8 != 0 && !row.empty())
        row.back() &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    return row;
}

// The rows of a PBM file as tifftopnm writes a bilevel TIFF (P4, a 1 bit
// black), turned to the TIFF's sense (a 1 bit white); empty when it is not
// a P4 file of width x height.
std::vector<std::vector<uint8_t>> PbmAsTiffRows(const std::vector<uint8_t>& pbm, int width,
                                                int height) {
    std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    if (pbm.size() != header.size() + rowBytes * static_cast<size_t>(height) ||
        std::string(pbm.begin(), pbm.begin() + static_cast<long>(header.size())) != header)
        return {};
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        auto at =
            pbm.begin() + static_cast<long>(header.size() + rowBytes * static_cast<size_t>(y));
        std::vector<uint8_t> row(at, at + static_cast<long>(rowBytes));
        for (size_t i = 0; i < rowBytes; ++i) {
            row[i] = static_cast<uint8_t>(~row[i]);
        }
        rows.push_back(Masked(row, width));
    }
    return rows;
}

class TiffCompressionTest : public ::testing::Test {
  protected:
    ScratchDir dir;
};

// The compressed file read back by libtiff and by tifftopnm: both see the
// pixels of the converter's own file of the same picture (plain), row by
// row; libtiff's reading of the file is returned for its directory.
TiffImage ExpectThePixelsOf(const TiffImage& plain, const std::string& name) {
    TiffImage t = ReadTiff(name);
    EXPECT_TRUE(t.ok) << name << ": " << t.errors;
    const int width = static_cast<int>(plain.width);
    EXPECT_EQ(t.width, plain.width) << name;
    EXPECT_EQ(t.height, plain.height) << name;
    EXPECT_EQ(t.rows.size(), plain.rows.size()) << name;
    for (size_t y = 0; y < t.rows.size() && y < plain.rows.size(); ++y) {
        if (Masked(t.rows[y], width) != Masked(plain.rows[y], width)) {
            ADD_FAILURE() << name << ": libtiff reads row " << y << " other than the converter's";
            break;
        }
    }
    EXPECT_EQ(Shell("tifftopnm '" + name + "' > seen.pbm").status, 0) << name;
    std::vector<std::vector<uint8_t>> seen =
        PbmAsTiffRows(ReadBytes("seen.pbm"), width, static_cast<int>(plain.height));
    EXPECT_EQ(seen.size(), plain.rows.size()) << name << ": tifftopnm gave no P4 file of its size";
    for (size_t y = 0; y < seen.size() && y < plain.rows.size(); ++y) {
        if (seen[y] != Masked(plain.rows[y], width)) {
            ADD_FAILURE() << name << ": tifftopnm reads row " << y << " other than the converter's";
            break;
        }
    }
    return t;
}

// Pictures of several widths (a last byte partly filled, the widest row),
// rows that decode shorter and longer than the header's width, under each
// mode: libtiff and tifftopnm read back the converter's pixels, and the
// directory is the converter's but for the compression and the strips.
TEST_F(TiffCompressionTest, EveryCompressionGivesBackEveryPixel) {
    struct Picture {
        const char* name;
        int width, height;
        unsigned seed;
    };
    const Picture kPictures[] = {{"narrow", 37, 61, 3}, {"wide", 2560, 70, 4}, {"one", 1, 1, 5}};
    for (const Picture& p : kPictures) {
        std::vector<std::vector<uint8_t>> rows = MakePicture(p.width, p.height, p.seed);
        if (p.height > 2) {
            rows[1].resize(static_cast<size_t>(p.width / 2));     // short: filled with 0 bits
            rows[2].resize(static_cast<size_t>(p.width) + 9, 7);  // long: cut at the width
        }
        WriteBytes(std::string(p.name) + ".cut",
                   MakeCut(static_cast<int16_t>(p.width), static_cast<int16_t>(p.height), rows));
    }
    for (const Picture& p : kPictures) {
        for (char mode : {'A', 'B', 'C'}) {
            std::string source = std::string(p.name) + ".cut";
            std::string modeArg = std::string("--mode ") + mode + " ";
            ASSERT_EQ(Shell("cuttool tiff " + modeArg + source + " plain.tif").status, 0);
            TiffImage plain = ReadTiff("plain.tif");
            ASSERT_TRUE(plain.ok) << plain.errors;
            for (const Compression& c : kCompressions) {
                SCOPED_TRACE(std::string(p.name) + " mode " + mode + " " + c.name);
                Result r = Shell("cuttool tiff " + modeArg + "--compression " + c.name + " " +
                                 source + " out.tif");
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                TiffImage t = ExpectThePixelsOf(plain, "out.tif");
                EXPECT_EQ(t.compression, c.tag);
                EXPECT_EQ(t.width, static_cast<uint32_t>(p.width));
                EXPECT_EQ(t.height, static_cast<uint32_t>(p.height));
                EXPECT_EQ(t.bitsPerSample, 1);
                EXPECT_EQ(t.samplesPerPixel, 1);
                EXPECT_EQ(t.photometric, 1);
                EXPECT_EQ(t.xResolution, 300.0f);
                EXPECT_EQ(t.yResolution, 300.0f);
                EXPECT_EQ(t.documentName, source);
            }
        }
    }
    // And the converter's file itself holds the pixels of the picture.
    std::vector<std::vector<uint8_t>> rows = MakePicture(37, 61, 3);
    ASSERT_EQ(Shell("cuttool tiff --mode B --compression g4 narrow.cut g4.tif").status, 0);
    TiffImage t = ReadTiff("g4.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.rows[0], ExpectedBits(rows[0], 'B', 37));
    EXPECT_EQ(t.rows[1],
              ExpectedBits(std::vector<uint8_t>(rows[1].begin(), rows[1].begin() + 18), 'B', 37));
    EXPECT_EQ(t.rows[60], ExpectedBits(rows[60], 'B', 37));
}

// Without the option, and with none in any case, the file is the
// converter's, byte for byte; an unknown compression is a usage error.
TEST_F(TiffCompressionTest, NoneIsTheConvertersOwnFile) {
    WriteBytes("pic.cut", MakeCut(45, 12, MakePicture(45, 12, 9)));
    ASSERT_EQ(Shell("cuttool tiff pic.cut plain.tif").status, 0);
    for (const char* none : {"none", "NONE", "None"}) {
        SCOPED_TRACE(none);
        ASSERT_EQ(
            Shell(std::string("cuttool tiff --compression ") + none + " pic.cut none.tif").status,
            0);
        EXPECT_EQ(ReadBytes("none.tif"), ReadBytes("plain.tif"));
    }
    ASSERT_EQ(Shell("cuttool tiff --compression G4 pic.cut g4.tif").status, 0);
    EXPECT_EQ(ReadTiff("g4.tif").compression, 4);

    for (const char* bad : {"--compression jpeg", "--compression", "--compression ''"}) {
        SCOPED_TRACE(bad);
        Result r = Shell(std::string("cuttool tiff ") + bad + " pic.cut bad.tif");
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(Exists("bad.tif"));
    }
    Result r = Shell("cuttool tiff --compression jpeg pic.cut bad.tif");
    EXPECT_NE(r.err.find("--compression takes none, g4, lzw, deflate or packbits, not 'jpeg'"),
              std::string::npos)
        << r.err;
}

// The converter's failure rules hold for a compressed file: a source that
// ends early, a disk that fills up while the strips, the directory or the
// last bytes are written, and an output that is the source leave the name
// as it was, with nothing beside it; an output that cannot be written from
// its start (standard output, a pipe) is refused before anything is read.
TEST_F(TiffCompressionTest, AFailedFileLeavesNothingUnderItsName) {
    std::filesystem::create_directory("out");
    // Large enough for its strips to be encoded on several threads.
    WriteBytes("big.cut", MakeCut(2560, 2000, MakePicture(2560, 2000, 11)));
    std::vector<uint8_t> shortFile = MakeCut(64, 30, MakePicture(64, 30, 12));
    shortFile.resize(shortFile.size() - 5);
    WriteBytes("short.cut", shortFile);
    const std::vector<uint8_t> kept = {7, 7, 7};
    ASSERT_EQ(Shell("cuttool tiff big.cut plain.tif").status, 0);
    const TiffImage plain = ReadTiff("plain.tif");

    for (const Compression& c : kCompressions) {
        SCOPED_TRACE(c.name);
        std::string option = std::string("--compression ") + c.name + " ";
        WriteBytes("out/keep.tif", kept);
        Result r = Shell("cuttool tiff " + option + "short.cut out/keep.tif");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cuttool: short.cut: Error Reading File\n");
        EXPECT_EQ(ReadBytes("out/keep.tif"), kept);

        ASSERT_EQ(Shell("cuttool tiff " + option + "big.cut whole.tif").status, 0);
        ExpectThePixelsOf(plain, "whole.tif");
        const long size = static_cast<long>(ReadBytes("whole.tif").size());
        ASSERT_GT(size, 4096);
        // Limits in blocks of 512 bytes: inside the first strips, halfway,
        // and the last block that falls short of the whole file (the
        // directory and the strip tables come last).
        for (long blocks : {1L, size / 1024, (size - 1) / 512}) {
            SCOPED_TRACE(blocks);
            r = Shell("ulimit -f " + std::to_string(blocks) + " && cuttool tiff " + option +
                      "big.cut out/keep.tif");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "cuttool: out/keep.tif: Disk Is Full (File too large)\n");
            EXPECT_EQ(ReadBytes("out/keep.tif"), kept);
        }
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("out"))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"keep.tif"});

        r = Shell("cuttool tiff " + option + "big.cut ./BIG.CUT");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cuttool: ./BIG.CUT: Source And Target Are The Same File\n");

        for (const char* target : {"-", "/dev/stdout"}) {
            r = Shell("cuttool tiff " + option + "big.cut " + target + " | cat > piped.tif");
            EXPECT_EQ(r.status, 0);  // the pipe's last command
            EXPECT_NE(r.err.find("writes a file with seeks: give a file name"), std::string::npos)
                << r.err;
            EXPECT_EQ(ReadBytes("piped.tif"), std::vector<uint8_t>{});
        }
        r = Shell("cuttool tiff " + option + "big.cut - > redirected.tif");
        EXPECT_EQ(r.status, 2) << r.err;

        // A file that succeeds replaces the old one whole.
        ASSERT_EQ(Shell("cuttool tiff " + option + "big.cut out/keep.tif").status, 0);
        EXPECT_EQ(ReadBytes("out/keep.tif"), ReadBytes("whole.tif"));
    }
    EXPECT_EQ(ReadBytes("big.cut"), MakeCut(2560, 2000, MakePicture(2560, 2000, 11)));
}

// A large picture's strips are encoded on several threads: the file is the
// one a single CPU writes, and its pixels are the converter's.
TEST_F(TiffCompressionTest, OneFileOnAnyNumberOfCpus) {
    WriteBytes("big.cut", MakeCut(2560, 3000, MakePicture(2560, 3000, 21)));
    ASSERT_EQ(Shell("cuttool tiff big.cut plain.tif").status, 0);
    const TiffImage plain = ReadTiff("plain.tif");
    ASSERT_TRUE(plain.ok) << plain.errors;
    for (const Compression& c : kCompressions) {
        SCOPED_TRACE(c.name);
        std::string option = std::string("--compression ") + c.name + " ";
        Result r = Shell("cuttool tiff " + option + "big.cut all.tif");
        ASSERT_EQ(r.status, 0) << r.err;
        r = Shell("taskset -c 0 '" + std::string(CUTTOOL_EXE) + "' tiff " + option +
                  "big.cut one.tif");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadBytes("all.tif") == ReadBytes("one.tif"));
        TiffImage t = ExpectThePixelsOf(plain, "all.tif");
        EXPECT_EQ(t.compression, c.tag);
        EXPECT_GT(t.stripOffsets.size(), 100u);
    }
}

// Large pictures of different layouts converted one after another by one
// process, their strips encoded on several threads: each file is the one
// it is alone (no thread encodes a strip with what it kept of the file
// before). On two CPUs the converting thread, whose life spans the files,
// encodes bands of its own while it waits for the workers.
TEST_F(TiffCompressionTest, LargeFilesInTurnEachGiveTheirOwnFile) {
    std::filesystem::create_directory("out");
    WriteBytes("wide.cut", MakeCut(2560, 3000, MakePicture(2560, 3000, 31)));
    WriteBytes("tall.cut", MakeCut(1000, 6000, MakePicture(1000, 6000, 32)));
    for (const Compression& c : kCompressions) {
        SCOPED_TRACE(c.name);
        const std::string option = std::string("--compression ") + c.name + " ";
        Result r = Shell("taskset -c 0,1 '" + std::string(CUTTOOL_EXE) + "' tiff " + option +
                         "--jobs 1 --output-dir out wide.cut tall.cut");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* name : {"wide", "tall"}) {
            SCOPED_TRACE(name);
            r = Shell("cuttool tiff " + option + name + ".cut alone.tif");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(ReadBytes(std::string("out/") + name + ".TIF") == ReadBytes("alone.tif"));
        }
    }
}

// In a batch every worker writes the compression asked for, each file what
// it is alone; a report names them all converted.
TEST_F(TiffCompressionTest, EveryFileOfABatchIsCompressed) {
    std::filesystem::create_directory("out");
    std::string names;
    for (int i = 0; i < 12; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i) + ".cut";
        WriteBytes(name, MakeCut(static_cast<int16_t>(30 + 7 * i), static_cast<int16_t>(5 + i),
                                 MakePicture(30 + 7 * i, 5 + i, static_cast<unsigned>(40 + i))));
        names += " " + name;
    }
    Result r = Shell(
        "cuttool tiff --compression lzw --mode C --jobs 4 --verify --report report.json "
        "--output-dir out" +
        names);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> report = ReadBytes("report.json");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12);
    // Each compressed file was read back and checked under the batch's mode.
    std::string lines(report.begin(), report.end());
    size_t verified = 0;
    for (size_t at = lines.find("\"verified\":true"); at != std::string::npos;
         at = lines.find("\"verified\":true", at + 1))
        verified++;
    EXPECT_EQ(verified, 12u) << lines;
    for (int i = 0; i < 12; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i);
        SCOPED_TRACE(name);
        ASSERT_EQ(Shell("cuttool tiff --mode C " + name + ".cut plain.tif").status, 0);
        TiffImage t = ExpectThePixelsOf(ReadTiff("plain.tif"), "out/" + name + ".TIF");
        EXPECT_EQ(t.compression, 5);
        ASSERT_EQ(
            Shell("cuttool tiff --compression lzw --mode C " + name + ".cut alone.tif").status, 0);
        EXPECT_EQ(ReadBytes("out/" + name + ".TIF"), ReadBytes("alone.tif"));
    }
}

}  // namespace
