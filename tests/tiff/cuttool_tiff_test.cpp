// cuttool tiff from the shell: the converter's bytes for the source name as
// given, the proposed output name, many files in parallel, the system's
// messages on failure and no broken file under the name asked for.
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

// Runs cuttool in the current directory with the given arguments (quoted
// by the caller as the shell needs them).
Result Cuttool(const std::string& args) {
    std::string command = std::string("'") + CUTTOOL_EXE + "' " + args + " 2> stderr.txt";
    int raw = std::system(command.c_str());
    std::vector<uint8_t> err = ReadBytes("stderr.txt");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

class CuttoolTiffTest : public ::testing::Test {
  protected:
    ScratchDir dir;
};

TEST_F(CuttoolTiffTest, ProposedNameAndTheSourceNameAsDocumentName) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(33, 9, 2);
    WriteBytes("pic.cut", MakeCut(33, 9, rows));
    Result r = Cuttool("tiff --mode C pic.cut");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(Exists("pic.TIF"));
    TiffImage t = ReadTiff("pic.TIF");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.documentName, "pic.cut");
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(t.rows[y], ExpectedBits(rows[y], 'C', 33));

    r = Cuttool("tiff ./pic.cut named.tif");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadTiff("named.tif").documentName, "./pic.cut");
}

TEST_F(CuttoolTiffTest, ManyFilesInParallelGiveEachFilesOwnBytes) {
    std::filesystem::create_directory("out");
    std::string args = "tiff --mode B --output-dir out";
    for (int i = 0; i < 40; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i) + ".cut";
        WriteBytes(name, MakeCut(static_cast<int16_t>(20 + i), static_cast<int16_t>(1 + i % 7),
                                 MakePicture(20 + i, 1 + i % 7, static_cast<unsigned>(i))));
        args += " " + name;
    }
    Result r = Cuttool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 40; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i);
        // One file alone gives the same bytes as in the batch.
        ASSERT_EQ(Cuttool("tiff --mode B " + name + ".cut alone.tif").status, 0);
        EXPECT_EQ(ReadBytes("out/" + name + ".TIF"), ReadBytes("alone.tif")) << name;
    }
}

TEST_F(CuttoolTiffTest, FailuresPrintTheSystemsTextAndLeaveNoBrokenFile) {
    WriteBytes("good.cut", MakeCut(16, 2, MakePicture(16, 2, 1)));
    std::vector<uint8_t> shortFile = MakeCut(16, 3, MakePicture(16, 3, 1));
    shortFile.resize(shortFile.size() - 2);
    WriteBytes("short.cut", shortFile);
    WriteBytes("tiny.cut", {1, 0, 2});
    WriteBytes("keep.tif", {7, 7, 7});

    Result r = Cuttool("tiff short.cut keep.tif");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: short.cut: Error Reading File\n");
    EXPECT_EQ(ReadBytes("keep.tif"), (std::vector<uint8_t>{7, 7, 7}));

    r = Cuttool("tiff missing.cut");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: missing.cut: File Not Found\n");

    r = Cuttool("tiff tiny.cut");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: tiny.cut: Not A Valid Cut File\n");
    EXPECT_FALSE(Exists("tiny.TIF"));

    // In a batch the good files are converted and the run fails.
    std::filesystem::create_directory("out");
    r = Cuttool("tiff --output-dir out good.cut tiny.cut short.cut");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cuttool: tiny.cut: Not A Valid Cut File\n"), std::string::npos);
    EXPECT_NE(r.err.find("cuttool: short.cut: Error Reading File\n"), std::string::npos);
    EXPECT_TRUE(ReadTiff("out/good.TIF").ok);
    EXPECT_FALSE(Exists("out/tiny.TIF"));
    EXPECT_FALSE(Exists("out/short.TIF"));
    // Nothing half-written is left beside the names either.
    for (const auto& entry : std::filesystem::directory_iterator("out"))
        EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
            << entry.path();
}

// A header of no rows describes no picture: refused, and nothing written.
TEST_F(CuttoolTiffTest, AHeaderOfNoRowsIsRefused) {
    WriteBytes("flat.cut", MakeCut(16, 0, {}));
    WriteBytes("neg.cut", MakeCut(16, static_cast<int16_t>(0x9000), {}));
    for (const char* name : {"flat", "neg"}) {
        SCOPED_TRACE(name);
        Result r = Cuttool(std::string("tiff ") + name + ".cut");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("cuttool: ") + name + ".cut: Not A Valid Cut File\n");
        EXPECT_FALSE(Exists(std::string(name) + ".TIF"));
    }
}

// The proposed name replaces the file name's own extension, whatever dots
// the directories hold, and never takes a file that is not the TIFF name.
TEST_F(CuttoolTiffTest, TheProposedNameKeepsTheDirectoriesDots) {
    std::filesystem::create_directory("my.pics");
    std::filesystem::create_directory("D");
    WriteBytes("notes.CUT", MakeCut(8, 1, MakePicture(8, 1, 1)));
    WriteBytes("notes", {'k', 'e', 'e', 'p'});
    WriteBytes("my.pics/PIC.CUT", MakeCut(8, 1, MakePicture(8, 1, 2)));
    Result r = Cuttool("tiff ./notes.CUT");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes("notes"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(ReadTiff("notes.TIF").ok);
    r = Cuttool("tiff --output-dir D my.pics/PIC.CUT");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadTiff("D/PIC.TIF").ok);
    EXPECT_FALSE(Exists("D/PIC"));
    r = Cuttool("tiff my.pics/PIC.CUT");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadTiff("my.pics/PIC.TIF").ok);

    // A source that is its own proposed name is not converted onto itself.
    WriteBytes("SELF.TIF", MakeCut(8, 1, MakePicture(8, 1, 3)));
    std::vector<uint8_t> self = ReadBytes("SELF.TIF");
    r = Cuttool("tiff SELF.TIF");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: SELF.TIF: Source And Target Are The Same File\n");
    EXPECT_EQ(ReadBytes("SELF.TIF"), self);

    // A name with no room left for the extension has no proposed name.
    std::string longName = std::string(124, 'n') + ".cut";
    WriteBytes(longName, MakeCut(8, 1, MakePicture(8, 1, 4)));
    WriteBytes(std::string(124, 'n'), {1});
    r = Cuttool("tiff " + longName);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no output name can be proposed"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(std::string(124, 'n')), std::vector<uint8_t>{1});
}

// Standard output as the target: appended to as it is open.
TEST_F(CuttoolTiffTest, StandardOutputIsAppendedTo) {
    WriteBytes("pic.cut", MakeCut(16, 2, MakePicture(16, 2, 1)));
    ASSERT_EQ(Cuttool("tiff pic.cut alone.tif").status, 0);
    std::vector<uint8_t> tiff = ReadBytes("alone.tif");
    WriteBytes("log", {'l', 'o', 'g'});
    Result r = Cuttool("tiff pic.cut /dev/stdout >> log");
    EXPECT_EQ(r.status, 0) << r.err;
    r = Cuttool("tiff pic.cut - >> log");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> expected = {'l', 'o', 'g'};
    expected.insert(expected.end(), tiff.begin(), tiff.end());
    expected.insert(expected.end(), tiff.begin(), tiff.end());
    EXPECT_EQ(ReadBytes("log"), expected);
}

TEST_F(CuttoolTiffTest, UsageErrors) {
    WriteBytes("a.cut", MakeCut(8, 1, MakePicture(8, 1, 1)));
    EXPECT_EQ(Cuttool("tiff").status, 2);
    EXPECT_EQ(Cuttool("tiff --mode D a.cut").status, 2);
    EXPECT_EQ(Cuttool("tiff a.cut b.tif c.tif").status, 2);
    std::filesystem::create_directory("x");
    std::filesystem::create_directory("y");
    WriteBytes("x/a.cut", MakeCut(8, 1, MakePicture(8, 1, 1)));
    Result r = Cuttool("tiff --output-dir . x/a.cut a.cut");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("two files would be written"), std::string::npos);
}

// The batch options: a NUL-separated list, a report with each picture's
// size, and a rerun that leaves each existing output (by whatever case of
// its name) as it is.
TEST_F(CuttoolTiffTest, ListsReportsAndSkippedOutputs) {
    std::filesystem::create_directory("out");
    std::string list;
    for (int i = 0; i < 6; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i) + ".cut";
        WriteBytes(name, MakeCut(static_cast<int16_t>(20 + i), static_cast<int16_t>(2 + i),
                                 MakePicture(20 + i, 2 + i, static_cast<unsigned>(i))));
        list += name + '\0';
    }
    WriteBytes("list", std::vector<uint8_t>(list.begin(), list.end()));
    Result r = Cuttool(
        "tiff --mode B --output-dir out --files-from list -0 --jobs 2 "
        "--report report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = ReadBytes("report.json");
    std::string report(bytes.begin(), bytes.end());
    for (int i = 0; i < 6; ++i) {
        std::string name = std::string(1, 'f') + std::to_string(i);
        ASSERT_EQ(Cuttool("tiff --mode B " + name + ".cut alone.tif").status, 0);
        std::vector<uint8_t> alone = ReadBytes("alone.tif");
        EXPECT_EQ(ReadBytes("out/" + name + ".TIF"), alone) << name;
        std::string line =
            "{\"source\":\"" + name + ".cut\",\"target\":\"out/" + name +
            ".TIF\",\"status\":\"converted\",\"message\":\"\",\"width\":" + std::to_string(20 + i) +
            ",\"height\":" + std::to_string(2 + i) + ",\"bytes\":" + std::to_string(alone.size()) +
            ",\"milliseconds\":";
        EXPECT_NE(report.find(line), std::string::npos) << report;
    }

    std::filesystem::remove("out/f1.TIF");
    std::filesystem::remove("out/f2.TIF");
    WriteBytes("out/f2.tif", {7, 7, 7});
    r = Cuttool(
        "tiff --mode B --output-dir out --files-from list -0 --skip-existing "
        "--report report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    bytes = ReadBytes("report.json");
    report.assign(bytes.begin(), bytes.end());
    // The rerun's six lines follow the first run's six.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12) << report;
    EXPECT_NE(
        report.find("\"source\":\"f1.cut\",\"target\":\"out/f1.TIF\",\"status\":\"converted\""),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("\"source\":\"f2.cut\",\"target\":\"out/f2.TIF\",\"status\":\"skipped\""),
              std::string::npos)
        << report;
    EXPECT_TRUE(ReadTiff("out/f1.TIF").ok);
    EXPECT_EQ(ReadBytes("out/f2.tif"), (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_FALSE(Exists("out/f2.TIF"));

    // Standard output is written whatever it is redirected to.
    r = Cuttool("tiff --mode B --skip-existing f1.cut - > piped.tif");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes("piped.tif"), ReadBytes("out/f1.TIF"));
}

}  // namespace
