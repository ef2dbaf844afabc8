// cuttool end to end: the built program run on small files these tests make,
// its exit status, its messages, the files it writes and leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <csetjmp>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cutbytes.h"
#include "names.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

using cutbytes::Word;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A CUT file: the header, then each record with its byte count.
std::string Cut(int16_t width, int16_t height, const std::vector<std::string>& records) {
    return cutbytes::CutOfRecords(width, height, records);
}

class CuttoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cuttoolXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    Result Run(const std::vector<std::string>& args) const {
        std::string command = Quote(CUTTOOL_PATH);
        for (const std::string& a : args) {
            command += ' ';
            command += Quote(a);
        }
        std::string out = (dir_.parent_path() / (dir_.filename().string() + ".out")).string();
        std::string err = (dir_.parent_path() / (dir_.filename().string() + ".err")).string();
        command = "cd " + Quote(dir_.string()) + " && " + command + " >" + Quote(out) + " 2>" +
                  Quote(err);
        int raw = std::system(command.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
        fs::remove(out);
        fs::remove(err);
        return r;
    }

    // Runs a shell command line in the directory, "cuttool" standing for the
    // program; standard error is captured unless the line redirects it.
    Result Shell(const std::string& line) const {
        std::string err = (dir_.parent_path() / (dir_.filename().string() + ".err")).string();
        std::string command = "cd " + Quote(dir_.string()) + " && cuttool() { " +
                              Quote(CUTTOOL_PATH) + " \"$@\"; } && " + line + " 2>" + Quote(err);
        int raw = std::system(("/bin/sh -c " + Quote(command)).c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ReadFile(err)};
        fs::remove(err);
        return r;
    }

    // A CUT file of two pixels of value 50 and a grey image of two pixels
    // of value 4.
    void WriteSmallPictures(const std::string& cut, const std::string& png) const {
        WriteFile(cut, Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
        QImage image(2, 1, QImage::Format_Grayscale8);
        image.fill(4);
        ASSERT_TRUE(image.save(QString::fromStdString(Path(png))));
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }
    // Every entry under the directory with what it holds ("" for a directory).
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            files[fs::relative(e.path(), dir_).string()] =
                e.is_regular_file() ? ReadFile(e.path().string()) : "";
        return files;
    }
    // The names in the directory and every directory under it.
    std::set<std::string> AllEntries() const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            names.insert(fs::relative(e.path(), dir_).string());
        return names;
    }

    fs::path dir_;
};

// The pixel values of an 8-bit grey image as rows of bytes.
std::vector<std::string> GreyRows(const QImage& image) {
    std::vector<std::string> rows;
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); y++)
        rows.emplace_back(reinterpret_cast<const char*>(grey.constScanLine(y)),
                          static_cast<size_t>(grey.width()));
    return rows;
}

TEST_F(CuttoolTest, CommandLineUsage) {
    struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // expected in standard output
        const char* err;  // expected in standard error
    } cases[] = {
        {{}, 2, "", "no command given"},
        {{"--help"}, 0, "Commands:", ""},
        {{"help", "decode"}, 0, "usage: cuttool decode", ""},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"info", "--help"}, 0, "usage: cuttool info FILE...", ""},
        {{"encode", "-h"}, 0, "usage: cuttool encode", ""},
        {{"sample", "--help"}, 0, "--width W", ""},
        {{"info"}, 2, "", "cuttool: info: no FILE given"},
        {{"decode", "a.cut"}, 2, "", "cuttool: decode: needs IN.CUT and OUT"},
        {{"decode", "a.cut", "b.bmp"}, 2, "", "OUT must end in .png or .pgm"},
        {{"decode", "--format", "gif", "a.cut", "b"}, 2, "", "--format must be png or pgm"},
        {{"decode", "--format"}, 2, "", "option '--format' needs a value"},
        {{"decode", "--level", "10", "a.cut", "b.png"},
         2,
         "",
         "--level takes a number from 0 to 9, not '10'"},
        {{"decode", "--level=fast", "a.cut", "b.png"}, 2, "", "--level takes a number from 0"},
        {{"decode", "--level", "9", "a.cut", "b.pgm"}, 2, "", "--level is for PNG images only"},
        {{"decode", "--level", "1", "--format", "pgm", "--output-dir", "d", "a.cut"},
         2,
         "",
         "--level is for PNG images only"},
        {{"encode", "a.bmp", "b.cut"},
         2,
         "",
         "IN must be a PNG image or a portable map (.png, .pbm, .pgm, .ppm or .pnm)"},
        {{"sample", "--width", "0", "s.cut"}, 2, "", "--width must be a number from 1 to 2560"},
        {{"sample", "--height=40000", "s.cut"}, 2, "", "--height must be"},
        {{"sample", "--depth", "3", "s.cut"}, 2, "", "unknown option '--depth'"},
        {{"sample"}, 2, "", "needs OUT.CUT"},
        // The batch options.
        {{"decode", "--output-dir", "d"}, 2, "", "cuttool: decode: no CUT file given"},
        {{"decode", "--output-dir", "d", "-"}, 2, "", "no output name can be proposed for '-'"},
        {{"decode", "--output-dir", "d", "x/a.cut", "y/A.CUT"},
         2,
         "",
         "two files would be written as 'd/A.png'"},
        {{"decode", "--files-from", "list", "a.cut", "b.png"},
         2,
         "",
         "--files-from needs --output-dir"},
        {{"tiff", "--files-from", "list", "a.cut"}, 2, "", "--files-from needs --output-dir"},
        {{"decode", "-0", "--output-dir", "d", "a.cut"}, 2, "", "-0 goes with --files-from"},
        {{"decode", "--jobs", "0", "a.cut", "b.png"}, 2, "", "--jobs takes a number from 1"},
        {{"tiff", "--shard", "3/3", "a.cut"}, 2, "", "--shard takes K/N with 0 <= K < N"},
        {{"tiff", "--shard", "1", "a.cut"}, 2, "", "--shard takes K/N"},
        {{"tiff", "--shard", "-1/2", "a.cut"}, 2, "", "--shard takes K/N"},
        {{"decode", "--skip-existing=yes", "a.cut", "b.png"},
         2,
         "",
         "option '--skip-existing' takes no value"},
        {{"decode", "--output-dir", "d", "--files-from", "missing"},
         1,
         "",
         "cuttool: missing: File Not Found"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(Entries(), std::set<std::string>{});  // usage errors write nothing
}

// A grey image becomes exactly the bytes the clipboard utility writes.
TEST_F(CuttoolTest, EncodeWritesTheProgramsBytes) {
    QImage image(4, 3, QImage::Format_Grayscale8);
    const uchar rows[3][4] = {{1, 2, 2, 2}, {5, 5, 5, 5}, {1, 1, 2, 3}};
    for (int y = 0; y < 3; y++)
        std::memcpy(image.scanLine(y), rows[y], 4);
    for (const char* name : {"grey.pgm", "grey.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image.save(QString::fromStdString(Path(name))));
        Result r = Run({"encode", name, "OUT.CUT"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string expected = Cut(4, 3,
                                   {Bytes({0x01, 1, 0x83, 2, 0x00}), Bytes({0x84, 5, 0x00}),
                                    Bytes({0x82, 1, 0x02, 2, 3, 0x00})});
        EXPECT_EQ(ReadFile(Path("OUT.CUT")), expected);
    }
}

// The ITU-R BT.601 luma of an 8-bit colour, rounded: the grey level a colour
// input gives.
int Luma(int r, int g, int b) {
    return static_cast<int>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
}

// The values of a colour or indexed image are the luma of its colours, of a
// one-bit image 0 for black and 255 for white; --raw keeps the palette
// indices and the one-bit image's 0 and 1.
TEST_F(CuttoolTest, EncodeTakesGreyLevelsOrLuma) {
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0)});
    indexed.setPixel(0, 0, 2);
    indexed.setPixel(1, 0, 0);
    indexed.setPixel(2, 0, 1);
    ASSERT_TRUE(indexed.save(QString::fromStdString(Path("indexed.png"))));

    QImage colour(3, 1, QImage::Format_RGB32);
    colour.setPixel(0, 0, qRgb(255, 0, 0));
    colour.setPixel(1, 0, qRgb(0, 255, 0));
    colour.setPixel(2, 0, qRgb(10, 20, 200));
    ASSERT_TRUE(colour.save(QString::fromStdString(Path("colour.png"))));

    QImage mono(3, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 1);
    mono.setPixel(1, 0, 0);
    mono.setPixel(2, 0, 1);
    ASSERT_TRUE(mono.save(QString::fromStdString(Path("mono.png"))));

    struct {
        const char* in;
        bool raw;
        std::string pixels;
    } cases[] = {
        {"indexed.png", false, Bytes({Luma(255, 0, 0), 255, 0})},
        {"indexed.png", true, Bytes({2, 0, 1})},
        {"colour.png", false, Bytes({Luma(255, 0, 0), Luma(0, 255, 0), Luma(10, 20, 200)})},
        {"mono.png", false, Bytes({255, 0, 255})},
        {"mono.png", true, Bytes({1, 0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + (c.raw ? " --raw" : ""));
        Result r =
            c.raw ? Run({"encode", "--raw", c.in, "out.cut"}) : Run({"encode", c.in, "out.cut"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string literal = Bytes({0x03}) + c.pixels + Bytes({0x00});
        EXPECT_EQ(ReadFile(Path("out.cut")), Cut(3, 1, {literal}));
    }
}

// Rows shorter than the width are filled with 0, longer ones cut; the
// values come out as they are, in PNG and PGM alike.
TEST_F(CuttoolTest, DecodeWritesTheValuesAsTheyAre) {
    WriteFile("in.cut", Cut(4, 3,
                            {Bytes({0x82, 200, 0x00}),                // 2 pixels
                             Bytes({0x03, 1, 2, 3, 0x81, 77, 0x00}),  // 4 pixels
                             Bytes({0x86, 9, 0x00})}));               // 6 pixels
    for (const char* out : {"out.png", "OUT.PGM"}) {
        SCOPED_TRACE(out);
        Result r = Run({"decode", "in.cut", out});
        ASSERT_EQ(r.status, 0) << r.err;
        QImage image(QString::fromStdString(Path(out)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 4);
        EXPECT_EQ(image.height(), 3);
        EXPECT_TRUE(image.isGrayscale());
        std::vector<std::string> expected = {Bytes({200, 200, 0, 0}), Bytes({1, 2, 3, 77}),
                                             Bytes({9, 9, 9, 9})};
        EXPECT_EQ(GreyRows(image), expected);
    }
}

// A PNG holds its picture at the fewest bits a sample that keep every value
// exactly under PNG's scaling (0 and 255 at 1 bit, multiples of 85 at 2, of
// 17 at 4), so that encoding it gives the CUT file's values back; only the
// pixels within the width count (a row cut at the width may hold others
// past it), and a row filled with 0 holds a value of every depth. Input that
// cannot be read twice (standard input, a pipe) keeps 8 bits.
TEST_F(CuttoolTest, DecodeToPngTakesTheFewestBitsThatHoldEveryValue) {
    struct Case {
        const char* name;
        std::vector<int> values;
        int depth;
    };
    std::vector<int> sixteen;
    for (int v = 0; v <= 255; v += 17)
        sixteen.push_back(v);
    const Case cases[] = {
        {"black and white", {0, 255}, 1},     {"white only", {255}, 1},
        {"four greys", {0, 85, 170, 255}, 2}, {"one of the four", {170}, 2},
        {"sixteen greys", sixteen, 4},        {"a 4-bit grey and white", {51, 255}, 4},
        {"one value more", {0, 255, 128}, 8}, {"the next value", {0, 1}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of 13 pixels from the values; row 2 decodes short (filled
        // with 0), row 3 long, with a value of 8 bits past the width.
        const int width = 13;
        std::vector<std::string> records, expected;
        for (int y = 0; y < 5; y++) {
            std::string row;
            for (int x = 0; x < width; x++)
                row += static_cast<char>(
                    c.values[static_cast<size_t>(x * 7 + y * 3) % c.values.size()]);
            if (y == 2) {
                records.push_back(Bytes({0x84, static_cast<uint8_t>(row[0]), 0x00}));
                expected.push_back(std::string(4, row[0]) + std::string(width - 4, '\0'));
            } else {
                records.push_back(Bytes({width}) + row +
                                  (y == 3 ? Bytes({0x83, 1, 0x00}) : Bytes({0x00})));
                expected.push_back(row);
            }
        }
        WriteFile("in.cut", Cut(width, 5, records));
        for (const char* level : {"0", "9", "4"}) {  // the default last
            Result r = Run({"decode", "--level", level, "in.cut", "out.png"});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string png = ReadFile(Path("out.png"));
            ASSERT_GT(png.size(), 25u);
            EXPECT_EQ(png[24], c.depth) << "level " << level;
            EXPECT_EQ(GreyRows(QImage(QString::fromStdString(Path("out.png")))), expected);
        }
        // Encoded again, the same values.
        ASSERT_EQ(Run({"encode", "out.png", "back.cut"}).status, 0);
        ASSERT_EQ(Run({"decode", "back.cut", "back.pgm"}).status, 0);
        ASSERT_EQ(Run({"decode", "in.cut", "in.pgm"}).status, 0);
        EXPECT_EQ(ReadFile(Path("back.pgm")), ReadFile(Path("in.pgm")));
        // In a batch, each file at its own depth.
        fs::create_directory(Path("batch"));
        ASSERT_EQ(Run({"decode", "--output-dir", "batch", "in.cut"}).status, 0);
        EXPECT_EQ(ReadFile(Path("batch/in.png")), ReadFile(Path("out.png")));
        fs::remove_all(Path("batch"));
        // Read once only: 8 bits, the same values.
        for (const char* line : {"cuttool decode - piped.png < in.cut",
                                 "cat in.cut | cuttool decode --format png - piped.png"}) {
            SCOPED_TRACE(line);
            ASSERT_EQ(Shell(line).status, 0);
            const std::string piped = ReadFile(Path("piped.png"));
            ASSERT_GT(piped.size(), 25u);
            EXPECT_EQ(piped[24], 8);
            EXPECT_EQ(GreyRows(QImage(QString::fromStdString(Path("piped.png")))), expected);
        }
    }
}

// A picture of many bands decoded to PNG at each level, on one CPU and on
// all of them, alone and in a batch of two: the same file every time, and
// the pixels those of the grey map.
TEST_F(CuttoolTest, DecodeToPngGivesOneFileAtEachLevelOnAnyNumberOfCpus) {
    ASSERT_EQ(Run({"sample", "--width", "2560", "--height", "700", "big.cut"}).status, 0);
    ASSERT_EQ(Run({"decode", "big.cut", "big.pgm"}).status, 0);
    const std::vector<std::string> rows = GreyRows(QImage(QString::fromStdString(Path("big.pgm"))));
    ASSERT_EQ(rows.size(), 700u);
    fs::copy_file(Path("big.cut"), Path("other.cut"));
    for (const char* level : {"0", "1", "4", "9"}) {
        SCOPED_TRACE(std::string("level ") + level);
        Result r = Run({"decode", "--level", level, "big.cut", "all.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(GreyRows(QImage(QString::fromStdString(Path("all.png")))), rows);
        r = Shell("taskset -c 0 " + Quote(CUTTOOL_PATH) + " decode --level " + level +
                  " big.cut one.png");
        ASSERT_EQ(r.status, 0) << r.err;
        fs::create_directory(Path("batch"));
        r = Run({"decode", "--level", level, "--jobs", "2", "--output-dir", "batch", "big.cut",
                 "other.cut"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string all = ReadFile(Path("all.png"));
        EXPECT_TRUE(ReadFile(Path("one.png")) == all);
        EXPECT_TRUE(ReadFile(Path("batch/big.png")) == all);
        EXPECT_TRUE(ReadFile(Path("batch/other.png")) == all);
        fs::remove_all(Path("batch"));
    }
}

TEST_F(CuttoolTest, InfoReportsRowsAndTheCapacityEnd) {
    WriteFile(
        "a.cut",
        Cut(5, 3, {Bytes({0x85, 1, 0x00}), Bytes({0x01, 7, 0x80}), Bytes({0x83, 4, 0x00, 0xAA})}) +
            "trailing bytes are not read");
    Result r = Run({"info", "a.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "a.cut:\n  width: 5\n  height: 3\n  rows read: 3\n  shortest row: 1 pixel\n"
              "  longest row: 5 pixels\n  records cut at capacity (0x80): 1\n"
              "  bytes after the last row: 27 (not read)\n  problem: none\n");

    // Records beyond the header's height.
    std::string row = Bytes({0x82, 9, 0x00});
    WriteFile("extra.cut", Cut(2, 1, {row, row, row}) + "x");
    r = Run({"info", "extra.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  rows read: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  bytes after the last row: 11 (not read; 2 whole records)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

// Every bad file: a message in the system's words, status 1, and no output
// file, nor anything else, left in the directory.
TEST_F(CuttoolTest, BadFilesAreRefused) {
    std::string good = Bytes({0x01, 5, 0x00});
    struct {
        const char* name;
        std::string bytes;
        const char* info;    // the info problem
        const char* decode;  // decode's message
    } cases[] = {
        {"empty.cut", "", "Not A Valid Cut File", "Not A Valid Cut File"},
        {"five.cut", Word(1) + Word(1) + std::string(1, '\0'), "Not A Valid Cut File",
         "Not A Valid Cut File"},
        {"nocount.cut", Cut(1, 1, {}), "Error Reading File (row 1: its byte count is missing)",
         "Error Reading File"},
        {"halfcount.cut", Cut(1, 1, {}) + "\x03", "Error Reading File", "Error Reading File"},
        {"toolong.cut", Word(1) + Word(1) + Word(0) + Word(2561) + std::string(2561, '\x01'),
         "Error Reading File (row 1: its byte count 2561 is above 2560)", "Error Reading File"},
        {"hostile.cut", Word(1) + Word(1) + Word(0) + Word(0xFFFF),
         "Error Reading File (row 1: its byte count 65535 is above 2560)", "Error Reading File"},
        {"truncated.cut", Cut(1, 2, {good}) + Word(3) + "\x01",
         "Error Reading File (row 2: the file ends inside its 3 bytes)", "Error Reading File"},
        {"fewrows.cut", Cut(1, 3, {good, good}), "Error Reading File (row 3", "Error Reading File"},
        {"zerowidth.cut", Cut(0, 1, {good}), "Not A Valid Cut File (the width 0",
         "Not A Valid Cut File (the width 0"},
        {"negheight.cut", Cut(3, -2, {}), "Not A Valid Cut File (the height -2",
         "Not A Valid Cut File (the height -2"},
        {"huge.cut", Cut(32767, 32767, {good}), "Not A Valid Cut File (the width 32767",
         "Not A Valid Cut File (the width 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        std::set<std::string> before = Entries();

        Result info = Run({"info", c.name});
        EXPECT_EQ(info.status, 1);
        EXPECT_NE(info.out.find(std::string("problem: ") + c.info), std::string::npos) << info.out;
        EXPECT_NE(info.err.find(std::string("cuttool: ") + c.name + ": " + c.info),
                  std::string::npos)
            << info.err;

        for (const char* out : {"out.png", "out.pgm"}) {
            Result decode = Run({"decode", c.name, out});
            EXPECT_EQ(decode.status, 1);
            EXPECT_EQ(decode.err.find(std::string("cuttool: ") + c.name + ": "), 0u) << decode.err;
            EXPECT_NE(decode.err.find(c.decode), std::string::npos) << decode.err;
        }
        EXPECT_EQ(Entries(), before);
    }

    Result missing = Run({"info", "missing.cut", "empty.cut"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cuttool: missing.cut: File Not Found"), std::string::npos);
    EXPECT_NE(missing.err.find("cuttool: empty.cut: Not A Valid Cut File"), std::string::npos);
}

TEST_F(CuttoolTest, BadImagesAreRefused) {
    WriteFile("garbage.png", "this is not a PNG file");
    QImage wide(2561, 2, QImage::Format_Grayscale8);
    wide.fill(3);
    ASSERT_TRUE(wide.save(QString::fromStdString(Path("wide.png"))));
    std::set<std::string> before = Entries();

    struct {
        const char* in;
        const char* err;
    } cases[] = {
        {"garbage.png", "cuttool: garbage.png: cannot read the image"},
        {"missing.pgm", "cuttool: missing.pgm: cannot read the image"},
        {"wide.png",
         "cuttool: wide.png: the image is 2561 pixels wide; a CUT row holds at most "
         "2560"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Result r = Run({"encode", c.in, "out.cut"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(Entries(), before);
    }
}

// A failed write leaves the old file; a successful one replaces it and
// keeps its permissions; no temporary file stays either way.
TEST_F(CuttoolTest, OutputsAreReplacedWholeOrNotAtAll) {
    WriteFile("good.cut", Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
    WriteFile("bad.cut", Cut(2, 2, {Bytes({0x82, 50, 0x00})}));
    WriteFile("out.png", "old picture");
    WriteFile("out.cut", "old cut file");
    fs::permissions(Path("out.png"), fs::perms(0640));
    std::set<std::string> before = Entries();

    Result r = Run({"decode", "bad.cut", "out.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(Path("out.png")), "old picture");
    EXPECT_EQ(Entries(), before);

    r = Run({"decode", "good.cut", "out.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(Path("out.png")));
    EXPECT_EQ(GreyRows(image), std::vector<std::string>{Bytes({50, 50})});
    EXPECT_EQ(fs::status(Path("out.png")).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(Entries(), before);

    WriteFile("broken.png", "not an image");
    r = Run({"encode", "broken.png", "out.cut"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(Path("out.cut")), "old cut file");

    // Through a symbolic link the file it names is replaced.
    fs::create_symlink("out.cut", Path("link.cut"));
    r = Run({"sample", "--width", "8", "--height", "2", "link.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Path("link.cut")));
    EXPECT_EQ(ReadFile(Path("out.cut")).substr(0, 6), Word(8) + Word(2) + Word(0));
}

TEST_F(CuttoolTest, UnwritableOutputsAreReported) {
    WriteSmallPictures("good.cut", "in.png");
    fs::create_directory(Path("sub"));
    fs::create_directory(Path("sub.png"));
    std::set<std::string> before = Entries();

    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"decode", "good.cut", "nodir/out.png"}, "cuttool: nodir/out.png: "},
        {{"encode", "in.png", "nodir/out.cut"}, "cuttool: nodir/out.cut: "},
        {{"decode", "good.cut", "sub.png"}, "cuttool: sub.png: is a directory"},
        {{"sample", "sub"}, "cuttool: sub: is a directory"},
        {{"decode", "--format", "png", "good.cut", "/dev/full"},
         "cuttool: /dev/full: Disk Is Full"},
        {{"encode", "in.png", "/dev/full"}, "cuttool: /dev/full: Disk Is Full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        if (c.args.back() == "/dev/full" && !fs::exists("/dev/full"))
            continue;
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(Entries(), before);
    }
    if (geteuid() != 0) {  // root writes into any directory
        fs::permissions(Path("sub"), fs::perms::owner_read | fs::perms::owner_exec);
        Result r = Run({"decode", "good.cut", "sub/out.png"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cuttool: sub/out.png: "), std::string::npos) << r.err;
    }

    // A device is written directly.
    Result r = Run({"decode", "--format", "pgm", "good.cut", "/dev/null"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A write stopped by a termination signal, or killed outright, leaves
// nothing behind: neither the output nor a temporary file (killed outright,
// where the file system has unnamed files). A large picture decoded to PNG
// is written from several threads.
// A picture large enough for its rows to be read on the band threads,
// whole and broken at a row, decoded to PGM and PNG and converted to TIFF
// on all the CPUs, on one, and in a batch of two: the same files, the same
// messages and exit status, and nothing written for a broken file.
TEST_F(CuttoolTest, LargePicturesGiveOneResultOnAnyNumberOfCpus) {
    ASSERT_EQ(Run({"sample", "--width", "2560", "--height", "1500", "big.cut"}).status, 0);
    const std::string big = ReadFile(Path("big.cut"));
    // The offset of row 900's record, from the byte counts.
    size_t at = 6;
    for (int row = 1; row < 900; row++)
        at += 2 + (static_cast<uint8_t>(big[at]) | static_cast<uint8_t>(big[at + 1]) << 8);
    std::string tooLong = big.substr(0, at) + Word(2561) + std::string(2561, 'x');
    const struct {
        const char* what;
        std::string bytes;
    } sources[] = {
        {"whole", big},
        {"ends inside row 900", big.substr(0, at + 5)},
        {"ends inside row 900's byte count", big.substr(0, at + 1)},
        {"row 900's byte count above 2560", tooLong},
    };
    const struct {
        const char* command;
        const char* format;
        const char* out;
    } outputs[] = {
        {"decode", "pgm", "out.pgm"},
        {"decode", "png", "out.png"},
        {"tiff", nullptr, "out.tif"},
        {"tiff --compression g4", nullptr, "out.tif"},
    };
    for (const auto& source : sources) {
        WriteFile("in.cut", source.bytes);
        WriteFile("other.cut", source.bytes);
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(source.what) + ", " + output.out);
            std::string args =
                std::string(output.command) + " " +
                (output.format != nullptr ? std::string("--format ") + output.format + " " : "");
            Result all = Shell("cuttool " + args + "in.cut " + output.out);
            const std::string allBytes = ReadFile(Path(output.out));
            const std::set<std::string> allEntries = Entries();
            fs::remove(Path(output.out));
            Result one =
                Shell("taskset -c 0 " + Quote(CUTTOOL_PATH) + " " + args + "in.cut " + output.out);
            EXPECT_EQ(all.status, one.status);
            EXPECT_EQ(all.err, one.err);
            EXPECT_EQ(Entries(), allEntries);
            EXPECT_TRUE(ReadFile(Path(output.out)) == allBytes) << "the output's bytes differ";
            if (std::string(source.what) == "whole") {
                EXPECT_EQ(all.status, 0) << all.err;
                if (output.format != nullptr && std::string(output.format) == "pgm") {
                    EXPECT_GT(allBytes.size(), 2560u * 1500);
                }
                // The disk holds no room beyond the output's end.
                struct stat st;
                ASSERT_EQ(stat(Path(output.out).c_str(), &st), 0);
                EXPECT_LE(static_cast<long long>(st.st_blocks) * 512,
                          static_cast<long long>(st.st_size) + 65536);
                // Standard output that already holds bytes: the image
                // follows them, on every CPU and on one.
                if (output.format != nullptr) {
                    for (const char* cpus : {"", "taskset -c 0 "}) {
                        Result piped =
                            Shell("{ printf abc; " + std::string(cpus) + Quote(CUTTOOL_PATH) + " " +
                                  args + "in.cut -; } > stdout.out");
                        EXPECT_EQ(piped.status, 0) << piped.err;
                        EXPECT_TRUE(ReadFile(Path("stdout.out")) == "abc" + allBytes)
                            << cpus << "standard output's bytes differ";
                        fs::remove(Path("stdout.out"));
                    }
                }
            } else {
                EXPECT_NE(all.status, 0);
                EXPECT_EQ(allEntries, (std::set<std::string>{"big.cut", "in.cut", "other.cut"}));
                EXPECT_NE(all.err.find("Error Reading File"), std::string::npos) << all.err;
            }
            fs::remove(Path(output.out));
            // A batch of two: each file read row by row.
            fs::create_directory(Path("batch"));
            Result batch =
                Shell("cuttool " + args + "--jobs 2 --output-dir batch in.cut other.cut");
            EXPECT_EQ(batch.status == 0, all.status == 0) << batch.err;
            if (all.status == 0) {
                const std::string name =
                    std::string("batch/") +
                    (output.format == nullptr ? "in.TIF" : std::string("in.") + output.format);
                EXPECT_TRUE(ReadFile(Path(name)) == allBytes) << name;
            }
            fs::remove_all(Path("batch"));
        }
    }
}

TEST_F(CuttoolTest, AStoppedOrKilledWriteLeavesNothing) {
    int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = probe >= 0;
    if (probe >= 0)
        close(probe);
    ASSERT_EQ(Run({"sample", "--width", "2560", "--height", "32767", "in.cut"}).status, 0);
    const std::string in = Path("in.cut");
    const struct {
        std::vector<std::string> args;
        const char* out;
    } commands[] = {
        {{"sample", "--width", "2560", "--height", "32767", Path("big.cut")}, "big.cut"},
        {{"decode", in, Path("big.png")}, "big.png"},
        {{"decode", "--format", "pgm", in, Path("big.pgm")}, "big.pgm"},
        {{"tiff", in, Path("big.tif")}, "big.tif"},
    };
    for (const auto& command : commands) {
        for (int sig : {SIGTERM, SIGKILL}) {
            SCOPED_TRACE(command.args[0] + ", " + strsignal(sig));
            if (sig == SIGKILL && !unnamed) {
                std::cout << "not killed outright: the file system of " << dir_
                          << " has no unnamed files (O_TMPFILE)\n";
                continue;
            }
            std::error_code ec;
            fs::remove(Path(command.out), ec);
            std::vector<std::string> args = command.args;
            args.insert(args.begin(), CUTTOOL_PATH);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid;
            ASSERT_EQ(posix_spawn(&pid, CUTTOOL_PATH, nullptr, nullptr, argv.data(), environ), 0);
            // Wait until the program holds a file open in the directory,
            // named or not, other than its input, then stop it.
            const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
            bool writing = false;
            for (int i = 0; i < 20000 && !writing; i++) {
                std::error_code gone;
                for (const auto& e : fs::directory_iterator(fds, gone)) {
                    std::error_code unreadable;
                    std::string to = fs::read_symlink(e.path(), unreadable).string();
                    writing = writing || (to.rfind(dir_.string() + "/", 0) == 0 && to != in);
                }
                if (!writing)
                    usleep(100);
            }
            kill(pid, sig);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            if (WIFSIGNALED(status)) {
                EXPECT_TRUE(writing);
                EXPECT_EQ(WTERMSIG(status), sig);
                EXPECT_EQ(Entries(), std::set<std::string>{"in.cut"});
            } else {  // it finished first
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_EQ(Entries(), (std::set<std::string>{"in.cut", command.out}));
            }
        }
    }
}

// The sample picture, decoded and encoded again, gives the same file; a
// row too varied for the record's capacity is refused, nothing written,
// unless --cut-rows asks for it: then it is reported and kept shortened.
TEST_F(CuttoolTest, RoundTripsAndRowsCutAtCapacity) {
    Result r = Run({"sample", "sample.cut"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"info", "sample.cut"});
    EXPECT_NE(r.out.find("width: 320\n  height: 200\n  rows read: 200\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("records cut at capacity (0x80): 0\n"), std::string::npos);

    ASSERT_EQ(Run({"decode", "sample.cut", "sample.png"}).status, 0);
    ASSERT_EQ(Run({"decode", "sample.cut", "sample.pgm"}).status, 0);
    ASSERT_EQ(Run({"encode", "sample.png", "again.cut"}).status, 0);
    ASSERT_EQ(Run({"encode", "sample.pgm", "again2.cut"}).status, 0);
    EXPECT_EQ(ReadFile(Path("again.cut")), ReadFile(Path("sample.cut")));
    EXPECT_EQ(ReadFile(Path("again2.cut")), ReadFile(Path("sample.cut")));
    // Its flat corner blocks.
    std::vector<std::string> sample = GreyRows(QImage(QString::fromStdString(Path("sample.png"))));
    ASSERT_EQ(sample.size(), 200u);
    EXPECT_EQ(static_cast<uchar>(sample[0][0]), 255);
    EXPECT_EQ(static_cast<uchar>(sample[0][319]), 0);
    EXPECT_EQ(static_cast<uchar>(sample[199][0]), 128);
    EXPECT_EQ(static_cast<uchar>(sample[199][319]), 1);

    // A row of 2560 pixels with no two neighbours equal keeps 2538.
    QImage noise(2560, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2560; x++)
            noise.scanLine(y)[x] = static_cast<uchar>(x * 3 + y);
    ASSERT_TRUE(noise.save(QString::fromStdString(Path("noise.png"))));
    WriteFile("noise.cut", "old");
    for (const char* out : {"noise.cut", "new.cut"}) {
        r = Run({"encode", "noise.png", out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "cuttool: noise.png: row 1 does not fit a CUT record: only 2538 of its 2560 "
                  "pixels fit the record's 2560 bytes; nothing written (--cut-rows writes such "
                  "rows cut short)\n");
    }
    EXPECT_EQ(ReadFile(Path("noise.cut")), "old");
    EXPECT_FALSE(fs::exists(Path("new.cut")));
    r = Run({"encode", "--cut-rows", "noise.png", "noise.cut"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("cuttool: noise.cut: 3 rows were cut short at the record capacity"),
              std::string::npos)
        << r.err;
    r = Run({"info", "noise.cut"});
    EXPECT_NE(r.out.find("shortest row: 2538 pixels\n  longest row: 2538 pixels\n  records "
                         "cut at capacity (0x80): 3\n"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(Run({"decode", "noise.cut", "noise2.png"}).status, 0);
    std::vector<std::string> rows = GreyRows(QImage(QString::fromStdString(Path("noise2.png"))));
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> original = GreyRows(noise);
    EXPECT_EQ(rows[1].substr(0, 2538), original[1].substr(0, 2538));
    EXPECT_EQ(rows[1].substr(2538), std::string(22, '\0'));
}

// The sizes of the 4-connected regions of equal value in a picture of
// width x height values.
std::vector<size_t> RegionSizes(const std::vector<int>& values, int width, int height) {
    std::vector<bool> seen(values.size());
    std::vector<size_t> sizes;
    std::vector<size_t> stack;
    for (size_t start = 0; start < values.size(); start++) {
        if (seen[start])
            continue;
        seen[start] = true;
        stack.push_back(start);
        size_t size = 0;
        while (!stack.empty()) {
            size_t i = stack.back();
            stack.pop_back();
            size++;
            int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
            const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
            for (int k = 0; k < 4; k++) {
                int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                size_t n = static_cast<size_t>(ny) * width + nx;
                if (!seen[n] && values[n] == values[i]) {
                    seen[n] = true;
                    stack.push_back(n);
                }
            }
        }
        sizes.push_back(size);
    }
    return sizes;
}

// The sample picture reads well under every conversion mode of both
// programs: each mode's picture is made of large flat shapes, not noise (at
// most a hundredth of it in specks, regions of under a 4000th of the
// picture: 16 pixels at 320 x 200), and a two-colour picture has a fair
// share of each colour.
TEST_F(CuttoolTest, TheSamplePictureShowsLargeShapesUnderEveryMode) {
    const struct {
        const char* mode;
        int (*map)(int v);
        bool twoColours;
    } modes[] = {
        {"A (both programs)", [](int v) { return v != 0 ? 1 : 0; }, true},
        {"C of cut", [](int v) { return v >= 128 ? 1 : 0; }, true},
        {"B of tiff, and of cut on two colours", [](int v) { return v % 2; }, true},
        {"C of tiff", [](int v) { return 1 - v % 2; }, true},
        {"B of cut on sixteen colours", [](int v) { return v % 16; }, false},
        {"B of cut on 256 colours", [](int v) { return v; }, false},
    };
    for (auto [width, height] : {std::pair<int, int>{320, 200}, {640, 480}, {200, 320}}) {
        ASSERT_EQ(Run({"sample", "--width", std::to_string(width), "--height",
                       std::to_string(height), "s.cut"})
                      .status,
                  0);
        ASSERT_EQ(Run({"decode", "s.cut", "s.pgm"}).status, 0);
        std::vector<std::string> rows = GreyRows(QImage(QString::fromStdString(Path("s.pgm"))));
        ASSERT_EQ(rows.size(), static_cast<size_t>(height));
        const size_t area = static_cast<size_t>(width) * height;
        for (const auto& m : modes) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", mode " +
                         m.mode);
            std::vector<int> picture;
            for (const std::string& row : rows)
                for (char v : row)
                    picture.push_back(m.map(static_cast<uchar>(v)));
            size_t inSmall = 0;
            for (size_t size : RegionSizes(picture, width, height))
                if (size * 4000 < area)
                    inSmall += size;
            EXPECT_LE(inSmall * 100, area) << inSmall << " pixels in small regions";
            if (m.twoColours) {
                size_t white = static_cast<size_t>(std::count(picture.begin(), picture.end(), 1));
                EXPECT_GE(white * 10, area) << white << " white";
                EXPECT_GE((area - white) * 10, area) << area - white << " black";
            }
        }
    }
}

// A picture of the largest size a CUT file holds goes through decode and
// encode unchanged, whatever Qt's own image allocation limit; one row higher
// is refused before it is read.
TEST_F(CuttoolTest, TheLargestPictureRoundTrips) {
    ASSERT_EQ(Run({"sample", "--width", "2560", "--height", "32767", "big.cut"}).status, 0);
    Result r = Run({"decode", "big.cut", "big.pgm"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"encode", "big.pgm", "again.cut"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("again.cut")), ReadFile(Path("big.cut")));

    QImage tall(1, 32768, QImage::Format_Grayscale8);
    tall.fill(5);
    ASSERT_TRUE(tall.save(QString::fromStdString(Path("tall.png"))));
    r = Run({"encode", "tall.png", "tall.cut"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cuttool: tall.png: the image is 32768 pixels high; a CUT file holds at "
                         "most 32767 rows"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Path("tall.cut")));
}

// A target that is the source, by whatever name, is refused before
// anything is written: the source stays as it was.
TEST_F(CuttoolTest, AnOutputThatIsTheInputIsRefused) {
    WriteSmallPictures("x.cut", "g.png");
    fs::create_hard_link(Path("x.cut"), Path("hard.png"));
    fs::create_symlink("x.cut", Path("soft.png"));
    fs::create_symlink("g.png", Path("g2.cut"));
    const std::string cut = ReadFile(Path("x.cut"));
    const std::string png = ReadFile(Path("g.png"));
    std::set<std::string> before = Entries();

    struct {
        std::vector<std::string> args;
        const char* name;
    } cases[] = {
        {{"tiff", "x.cut", "x.cut"}, "x.cut"},
        {{"tiff", "x.cut", "./X.CUT"}, "./X.CUT"},
        {{"tiff", "x.cut", "hard.png"}, "hard.png"},
        {{"tiff", "x.cut", "soft.png"}, "soft.png"},
        {{"decode", "--format", "png", "x.cut", "x.cut"}, "x.cut"},
        {{"decode", "x.cut", "HARD.PNG"}, "HARD.PNG"},
        {{"decode", "x.cut", "soft.png"}, "soft.png"},
        {{"encode", "g.png", "g.png"}, "g.png"},
        {{"encode", "g.png", "g2.cut"}, "g2.cut"},
        {{"thumbnail", "x.cut", "x.cut"}, "x.cut"},
        {{"thumbnail", "x.cut", "X.Cut"}, "X.Cut"},
        {{"thumbnail", "-s", "4", "x.cut", "hard.png"}, "hard.png"},
        {{"thumbnail", "x.cut", "soft.png"}, "soft.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.name);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  std::string("cuttool: ") + c.name + ": Source And Target Are The Same File\n");
        EXPECT_EQ(ReadFile(Path("x.cut")), cut);
        EXPECT_EQ(ReadFile(Path("g.png")), png);
        EXPECT_EQ(Entries(), before);
    }
    EXPECT_TRUE(fs::is_symlink(Path("soft.png")));

    // Standard output that is the input.
    for (const char* line :
         {"cuttool decode --format pgm x.cut - >> x.cut", "cuttool thumbnail x.cut - >> x.cut",
          "cuttool thumbnail x.cut - 1<> x.cut"}) {
        SCOPED_TRACE(line);
        Result r = Shell(line);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cuttool: -: Source And Target Are The Same File\n");
        EXPECT_EQ(ReadFile(Path("x.cut")), cut);
    }
}

// A thumbnailer host makes the output an empty file, keeps it open and reads
// the picture back through its own descriptor: thumbnail writes such a file
// in place, through a symbolic link too. Any other output that exists is
// replaced by a rename as ever (a descriptor held on it keeps the old
// bytes), and a thumbnail that fails leaves the empty file empty.
TEST_F(CuttoolTest, ThumbnailWritesAnEmptyOutputInPlace) {
    WriteFile("x.cut", Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
    WriteFile("bad.cut", Bytes({1, 0, 2}));
    fs::create_directory(Path("real"));
    fs::create_symlink("real/empty.png", Path("link.png"));
    struct {
        std::vector<std::string> args;
        const char* held;     // the file the host holds open
        std::string content;  // what it holds before the command
        int status;
        bool inPlace;  // the held descriptor reads the new picture
    } cases[] = {
        {{"thumbnail", "x.cut", "empty.png"}, "empty.png", "", 0, true},
        {{"thumbnail", "-s", "64", "x.cut", "LINK.PNG"}, "real/empty.png", "", 0, true},
        {{"thumbnail", "x.cut", "old.png"}, "old.png", "old picture", 0, false},
        {{"decode", "x.cut", "other.png"}, "other.png", "", 0, false},
        {{"thumbnail", "bad.cut", "failed.png"}, "failed.png", "", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        WriteFile(c.held, c.content);
        int held = open(Path(c.held).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        std::set<std::string> before = AllEntries();
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        struct stat st;
        ASSERT_EQ(fstat(held, &st), 0);
        std::string through(static_cast<size_t>(st.st_size), '\0');
        EXPECT_EQ(pread(held, through.data(), through.size(), 0),
                  static_cast<ssize_t>(through.size()));
        close(held);
        if (c.inPlace) {
            QImage image = QImage::fromData(reinterpret_cast<const uchar*>(through.data()),
                                            static_cast<int>(through.size()), "PNG");
            EXPECT_EQ(GreyRows(image), std::vector<std::string>{Bytes({50, 50})});
        } else {
            EXPECT_EQ(through, c.content);
        }
        if (c.status == 0) {
            QImage named(QString::fromStdString(Path(c.held)), "PNG");
            EXPECT_EQ(GreyRows(named), std::vector<std::string>{Bytes({50, 50})});
        } else {
            EXPECT_EQ(ReadFile(Path(c.held)), c.content);
        }
        EXPECT_EQ(AllEntries(), before);  // no temporary file left anywhere
    }
}

// Standard output closed: its number is not reused for an input, so a
// write to it fails and never reaches the input.
TEST_F(CuttoolTest, StandardOutputClosedNeverLeadsToAnInput) {
    WriteSmallPictures("x.cut", "g.png");
    const std::string cut = ReadFile(Path("x.cut"));
    const std::string png = ReadFile(Path("g.png"));
    for (const char* line :
         {"cuttool decode --format pgm x.cut /dev/stdout >&-",
          "cuttool decode --format png x.cut - >&-", "cuttool encode g.png /dev/stdout >&-",
          "cuttool tiff x.cut /dev/fd/1 >&-"}) {
        SCOPED_TRACE(line);
        Result r = Shell(line);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cuttool: "), std::string::npos);
        EXPECT_EQ(ReadFile(Path("x.cut")), cut);
        EXPECT_EQ(ReadFile(Path("g.png")), png);
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"g.png", "x.cut"}));
}

// "-" and device names write to the descriptor as it is open: appending
// stays appending, and nothing is renamed over what they lead to.
TEST_F(CuttoolTest, StandardOutputIsWrittenAsItIsOpen) {
    WriteFile("x.cut", Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
    ASSERT_EQ(Run({"decode", "x.cut", "alone.pgm"}).status, 0);
    const std::string pgm = ReadFile(Path("alone.pgm"));
    WriteFile("log", "earlier\n");
    Result r = Shell("cuttool decode --format pgm x.cut - >> log");
    EXPECT_EQ(r.status, 0) << r.err;
    r = Shell("cuttool decode --format pgm x.cut /dev/stdout >> log");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("log")), "earlier\n" + pgm + pgm);

    r = Shell("cuttool sample --width 4 --height 2 - > piped.cut");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"sample", "--width", "4", "--height", "2", "named.cut"}).status, 0);
    EXPECT_EQ(ReadFile(Path("piped.cut")), ReadFile(Path("named.cut")));
    r = Shell("cuttool decode --format pgm x.cut - | cat > through.pgm");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("through.pgm")), pgm);
}

// A file-size limit is a full disk: the programs' message about the file
// that could not be written, with the reason, status 1, and no temporary
// file left.
TEST_F(CuttoolTest, AFileSizeLimitIsAFullDisk) {
    ASSERT_EQ(Run({"sample", "--width", "600", "--height", "400", "big.cut"}).status, 0);
    ASSERT_EQ(Run({"decode", "big.cut", "big.png"}).status, 0);
    std::set<std::string> before = Entries();
    for (const char* command : {"decode big.cut out.png", "decode big.cut out.pgm",
                                "encode big.png out.cut", "sample --width 600 out.cut",
                                "tiff big.cut out.tif", "thumbnail -s 1024 big.cut out.png"}) {
        SCOPED_TRACE(command);
        std::string line = command;
        std::string target = line.substr(line.rfind(' ') + 1);
        Result r = Shell("ulimit -f 8 && cuttool " + line);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cuttool: " + target + ": Disk Is Full (File too large)\n");
        EXPECT_EQ(Entries(), before);
    }
}

// Each message names the file it is about (the target when the target
// cannot be written) and the real reason: a full disk, an owner that a
// replacement would change (another user's file in a shared or sticky
// folder), a group this user is not in, a folder without write permission.
// Nothing is written. The cases of other users and of a small file system
// need root: they run as user 1 (setpriv) or in a mount namespace of their
// own (unshare).
TEST_F(CuttoolTest, MessagesNameTheFileAndTheRealReason) {
    // A picture each of whose outputs (CUT, PNG, TIFF) is larger than the
    // small disk below.
    ASSERT_EQ(Run({"sample", "--width", "2560", "--height", "1200", "big.cut"}).status, 0);
    ASSERT_EQ(Run({"decode", "big.cut", "big.png"}).status, 0);
    const bool root = geteuid() == 0;
    const std::string tool = Quote(CUTTOOL_PATH);
    const std::string asUser = "setpriv --reuid=1 --regid=1 --clear-groups " + tool + " ";
    if (root) {
        fs::permissions(dir_, fs::perms(0755));
        fs::create_directory(Path("sticky"));
        fs::permissions(Path("sticky"), fs::perms(01777));
        fs::create_directory(Path("ro"));
        fs::create_directory(Path("shared"));
        fs::permissions(Path("shared"), fs::perms(0777));
        for (const char* name : {"sticky/theirs.tif", "sticky/theirs.png", "sticky/theirs.cut",
                                 "ro/mine.tif", "ro/mine.png", "shared/group.tif"}) {
            WriteFile(name, "old");
            fs::permissions(Path(name), fs::perms(0666));
        }
        for (const char* name : {"sticky/theirs.tif", "sticky/theirs.png", "sticky/theirs.cut"})
            ASSERT_EQ(chown(Path(name).c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(Path("shared/group.tif").c_str(), 1, 65534), 0);
        for (const char* name : {"ro/mine.tif", "ro/mine.png", "ro"})
            ASSERT_EQ(chown(Path(name).c_str(), 1, 1), 0);
        fs::permissions(Path("ro"), fs::perms(0555));
    }
    // A file system of 16 KiB holding "old" as full/out.*, in a mount
    // namespace that ends with the command; what it holds afterwards goes
    // to `listing`.
    auto onASmallDisk = [&tool](const std::string& command, const std::string& target) {
        return "unshare --mount --propagation private sh -c 'mkdir -p full && mount -t tmpfs -o "
               "size=16k tmpfs full && echo old > " +
               target + " && " + tool + " " + command + "; s=$?; ls -A full > listing; cat " +
               target + " >> listing; exit $s'";
    };
    const std::string kOwner =
        ": its owner (another user) cannot be kept: Operation not permitted\n";
    const std::string kFolder = ": its folder is not writable: Permission denied";
    const struct {
        bool needsRoot;
        std::string line;
        std::string err;
        const char* listing;  // what the small disk holds afterwards
    } cases[] = {
        {false, "cuttool tiff big.cut /dev/full",
         "cuttool: /dev/full: Disk Is Full (No space left on device)\n", nullptr},
        {true, onASmallDisk("tiff big.cut full/out.tif", "full/out.tif"),
         "cuttool: full/out.tif: Disk Is Full (No space left on device)\n", "out.tif\nold\n"},
        {true, onASmallDisk("decode big.cut full/out.png", "full/out.png"),
         "cuttool: full/out.png: Disk Is Full (No space left on device)\n", "out.png\nold\n"},
        {true, onASmallDisk("encode big.png full/out.cut", "full/out.cut"),
         "cuttool: full/out.cut: Disk Is Full (No space left on device)\n", "out.cut\nold\n"},
        {true, asUser + "tiff big.cut sticky/theirs.tif", "cuttool: sticky/theirs.tif" + kOwner,
         nullptr},
        {true, asUser + "decode big.cut sticky/theirs.png", "cuttool: sticky/theirs.png" + kOwner,
         nullptr},
        {true, asUser + "thumbnail big.cut sticky/theirs.png",
         "cuttool: sticky/theirs.png" + kOwner, nullptr},
        {true, asUser + "sample sticky/theirs.cut", "cuttool: sticky/theirs.cut" + kOwner, nullptr},
        {true, asUser + "tiff big.cut shared/group.tif",
         "cuttool: shared/group.tif: its group (one this user is not in) cannot be kept: "
         "Operation not permitted\n",
         nullptr},
        {true, asUser + "tiff big.cut ro/mine.tif", "cuttool: ro/mine.tif" + kFolder + "\n",
         nullptr},
        {true, asUser + "decode big.cut ro/mine.png", "cuttool: ro/mine.png" + kFolder + "\n",
         nullptr},
        {true, asUser + "tiff big.cut ro/new.tif",
         "cuttool: ro/new.tif: File Not Found (its folder is not writable: Permission denied)\n",
         nullptr},
        {true, asUser + "decode big.cut ro/new.png", "cuttool: ro/new.png" + kFolder + "\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.needsRoot && !root) {
            std::cout << "not run without root: " << c.line << "\n";
            continue;
        }
        const auto before = Contents();
        Result r = Shell(c.line);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        if (c.listing != nullptr) {
            EXPECT_EQ(ReadFile(Path("listing")), c.listing);
            fs::remove(Path("listing"));
            fs::remove(Path("full"));
        }
        EXPECT_EQ(Contents(), before);
    }
}

// A lost standard output is a failure.
TEST_F(CuttoolTest, AnUnwrittenStandardOutputFails) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    WriteFile("x.cut", Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
    for (const char* line : {"cuttool info x.cut > /dev/full", "cuttool --help > /dev/full",
                             "cuttool info --help > /dev/full", "cuttool help tiff > /dev/full",
                             "cuttool decode --format pgm x.cut - > /dev/full"}) {
        SCOPED_TRACE(line);
        Result r = Shell(line);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Disk Is Full"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Shell("cuttool info x.cut > /dev/null").status, 0);
}

// Every name, input or output, is taken as the programs take it: '\\' and
// '/' both separate, each part found without regard to case.
TEST_F(CuttoolTest, NamesFollowOneRule) {
    fs::create_directory(Path("d"));
    WriteFile("d/Y.CUT", Cut(2, 1, {Bytes({0x82, 50, 0x00})}));
    struct {
        std::vector<std::string> args;
        const char* written;
    } cases[] = {
        {{"decode", "d\\Y.CUT", "d\\y.png"}, "d/y.png"},
        {{"decode", "D\\y.cut", "D/z.PGM"}, "d/z.PGM"},
        {{"encode", "D\\Y.PNG", "d\\e.cut"}, "d/e.cut"},
        {{"tiff", "d\\Y.CUT"}, "d/Y.TIF"},
        {{"sample", "--width", "3", "--height", "1", "D\\S.CUT"}, "d/S.CUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(Path(c.written)));
    }
    Result r = Run({"info", "d\\e.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    // "-" is standard input where a file is read.
    r = Shell("cuttool decode - from-stdin.png < d/Y.CUT");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("from-stdin.png")), ReadFile(Path("d/y.png")));
    r = Shell("cat d/y.png | cuttool encode - from-pipe.cut");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("from-pipe.cut")), ReadFile(Path("d/e.cut")));
    r = Shell("cat d/Y.CUT | cuttool tiff - from-pipe.tif");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("from-pipe.tif")).substr(0, 4), "II*" + std::string(1, '\0'));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find('\\'), std::string::npos) << e.path();
    EXPECT_NE(Run({"--help"}).out.find("'\\' and '/'"), std::string::npos);
}

// A name that names a file exactly is that file, whatever bytes it holds:
// names the programs' name space cannot hold (wildcards, '\\', control
// characters, bytes that are not UTF-8), letters beyond the 8-bit set, and
// siblings that differ only in case. File i is i + 1 pixels wide, so what
// a command read tells which file it was.
TEST_F(CuttoolTest, ANameThatExistsIsTakenAsItStands) {
    // The table's names that fit the converter's name buffer.
    std::vector<std::string> names;
    for (const std::string& n : ztest::TableOfFileNames())
        if (n.size() <= 127)
            names.push_back(n);
    for (size_t i = 0; i < names.size(); i++)
        WriteFile(names[i], Cut(static_cast<int16_t>(i + 1), 1, {Bytes({0x81, 7, 0x00})}));
    auto width = [&](const std::string& pgm) {
        const std::string header = ReadFile(Path(pgm)).substr(0, 12);
        return header.rfind("P5\n", 0) == 0 ? std::atoi(header.c_str() + 3) : -1;
    };
    // What file i is read into. (Appended piece by piece: "read" + ... trips
    // a false -Wrestrict in GCC 12's optimiser.)
    auto readInto = [](size_t i) {
        std::string out = "read";
        out += std::to_string(i);
        out += ".pgm";
        return out;
    };
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        const std::string out = readInto(i);
        Result r = Run({"decode", names[i], out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(width(out), static_cast<int>(i + 1));
        r = Run({"info", names[i]});
        EXPECT_EQ(r.status, 0) << r.err;
        std::string said = "width: ";
        said += std::to_string(i + 1);
        EXPECT_NE(r.out.find(said + "\n"), std::string::npos) << r.out;
        std::string tiff = "t";
        tiff += std::to_string(i);
        r = Run({"tiff", names[i], tiff + ".tif"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // A new name that no DOS-style name could be is made as it stands.
    Result r = Run({"decode", "what?.cut", "new?.pgm"});
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t what =
        static_cast<size_t>(std::find(names.begin(), names.end(), "what?.cut") - names.begin());
    EXPECT_EQ(ReadFile(Path("new?.pgm")), ReadFile(Path(readInto(what))));
    r = Run({"tiff", "new\nline.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(Path("new\nline.TIF")));
    // Through a list separated by NUL: every name, the newline's too, but
    // the second of two case siblings (their outputs would be one file).
    std::string list;
    std::set<std::string> keys;
    std::vector<size_t> listed;
    for (size_t i = 0; i < names.size(); i++) {
        std::string key = names[i];
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (keys.insert(key).second) {
            list += names[i] + '\0';
            listed.push_back(i);
        }
    }
    WriteFile("list", list);
    fs::create_directory(Path("out"));
    r = Run({"decode", "--output-dir", "out", "--files-from", "list", "-0", "--format", "pgm"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (size_t i : listed) {
        if (names[i].find('\\') != std::string::npos)
            continue;  // its output name ends at the '\\', as a directory's would
        const std::string out = "out/" + names[i].substr(0, names[i].size() - 4) + ".pgm";
        EXPECT_EQ(width(out), static_cast<int>(i + 1)) << out;
    }
}

// What info says of headers the converter refuses and of bytes after the
// last row; what a source that cannot be read is called.
TEST_F(CuttoolTest, ReportsSayWhatIsWrong) {
    WriteFile("w0.cut", Cut(0, 1, {Bytes({0x81, 5, 0x00})}));
    WriteFile("w2561.cut", Cut(2561, 1, {Bytes({0x81, 5, 0x00})}));
    WriteFile("h0.cut", Cut(2, 0, {}));
    WriteFile("hneg.cut", Cut(2, static_cast<int16_t>(0x8000), {}));
    struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"w0.cut", "problem: Not A Valid Cut File (the width 0 is not from 1 to 2560)\n"},
        {"w2561.cut", "problem: Not A Valid Cut File (the width 2561 is not from 1 to 2560)\n"},
        {"h0.cut", "problem: Not A Valid Cut File (the height 0 is not from 1 to 32767)\n"},
        {"hneg.cut", "problem: Not A Valid Cut File (the height -32768 is not from 1 to 32767)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Run({"info", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.problem), std::string::npos) << r.out;
    }

    fs::create_directory(Path("dir.cut"));
    for (const char* command : {"info", "tiff"}) {
        SCOPED_TRACE(command);
        Result r = Run({command, "dir.cut"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cuttool: dir.cut: Error Reading File (is a directory)"),
                  std::string::npos)
            << r.err;
    }
    Result r = Run({"decode", "dir.cut", "o.png"});
    EXPECT_NE(r.err.find("cuttool: dir.cut: Error Reading File (is a directory)"),
              std::string::npos)
        << r.err;
    if (geteuid() != 0) {  // root reads any file
        WriteFile("locked.cut", Cut(2, 0, {}));
        fs::permissions(Path("locked.cut"), fs::perms::none);
        r = Run({"info", "locked.cut"});
        EXPECT_NE(r.err.find("cuttool: locked.cut: Error Reading File (Permission denied)"),
                  std::string::npos)
            << r.err;
    }
}

// A PNG of the given colour type, bit depth and interlace written sample by
// sample (rows of packed bytes as the format stores them), for the kinds
// of PNG no image library here writes on request.
std::string PngBytes(int width, int height, int colorType, int bitDepth, bool interlaced,
                     const std::vector<std::string>& rows, int paletteSize = 0) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(static_cast<size_t>(paletteSize));
    for (int i = 0; i < paletteSize; ++i)
        palette[static_cast<size_t>(i)] = png_color{png_byte(i * 16), png_byte(255 - i), 7};
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette.data(), paletteSize);
    std::vector<std::string> copy = rows;
    std::vector<png_bytep> pointers;
    for (std::string& r : copy)
        pointers.push_back(reinterpret_cast<png_bytep>(r.data()));
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Every kind of PNG and portable map gives the values the tool stores, its
// samples scaled as its format defines them: black 0 and white 255 at any
// depth (a PBM's 1 is black, a one-bit grey PNG's 1 white), samples of
// another maximum scaled to 0 to 255, colour as its luma with the alpha
// ignored. Under --raw, each sample of at most 8 bits as the file holds it
// (palette indices, a PBM's bits); an image of 16-bit or colour samples has
// no raw byte per pixel and is refused. A portable map of any kind is taken
// under any of the portable maps' names, and on standard input.
TEST_F(CuttoolTest, EncodeReadsEveryKindOfImageRowByRow) {
    const int red = Luma(255, 0, 0), green = Luma(0, 255, 0), blue = Luma(10, 20, 200);
    const std::string refused;  // a raw value no byte can hold
    const std::string p6 = "P6\n3 1\n255\n" + Bytes({255, 0, 0, 0, 255, 0, 10, 20, 200});
    struct {
        const char* name;
        std::string bytes;
        std::string values;  // one row of three pixels
        std::string raw;     // the same under --raw
    } cases[] = {
        {"p5.pgm", "P5\n3 1\n255\n" + Bytes({10, 200, 30}), Bytes({10, 200, 30}),
         Bytes({10, 200, 30})},
        {"p5max15.pgm", "P5\n# made by hand\n3 1\n15\n" + Bytes({0, 15, 7}), Bytes({0, 255, 119}),
         Bytes({0, 15, 7})},
        {"p5wide.pgm", "P5 3 1 65535\n" + Bytes({0, 0, 0xFF, 0xFF, 0x80, 0x00}),
         Bytes({0, 255, 128}), refused},
        {"p2.pgm", "P2\n3 1\n255\n 5 250\n# a comment\n 6\n", Bytes({5, 250, 6}),
         Bytes({5, 250, 6})},
        {"p4.pbm", "P4\n3 1\n" + Bytes({0xA0}), Bytes({0, 255, 0}), Bytes({1, 0, 1})},
        {"p1.pbm", "P1\n3 1\n101\n", Bytes({0, 255, 0}), Bytes({1, 0, 1})},
        {"p6.ppm", p6, Bytes({red, green, blue}), refused},
        {"p3.ppm", "P3\n3 1\n15\n15 0 0  0 15 0  0 0 0\n", Bytes({red, green, 0}), refused},
        {"p6.pnm", p6, Bytes({red, green, blue}), refused},
        {"p4.pnm", "P4\n3 1\n" + Bytes({0x40}), Bytes({255, 0, 255}), Bytes({0, 1, 0})},
        {"P5.PNM", "P5\n3 1\n3\n" + Bytes({3, 1, 0}), Bytes({255, 85, 0}), Bytes({3, 1, 0})},
        {"grey16.png",
         PngBytes(3, 1, PNG_COLOR_TYPE_GRAY, 16, false, {Bytes({0, 0, 0xFF, 0xFF, 0x80, 0x00})}),
         Bytes({0, 255, 128}), refused},
        {"grey1.png", PngBytes(3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {Bytes({0xA0})}),
         Bytes({255, 0, 255}), Bytes({1, 0, 1})},
        {"grey2.png", PngBytes(3, 1, PNG_COLOR_TYPE_GRAY, 2, false, {Bytes({0xC8})}),
         Bytes({255, 0, 170}), Bytes({3, 0, 2})},
        {"grey4.png", PngBytes(3, 1, PNG_COLOR_TYPE_GRAY, 4, false, {Bytes({0xF0, 0x70})}),
         Bytes({255, 0, 119}), Bytes({15, 0, 7})},
        // Palette entry i is (16 i, 255 - i, 7).
        {"palette4.png",
         PngBytes(3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {Bytes({0x92, 0xF0})}, 16),
         Bytes({Luma(144, 246, 7), Luma(32, 253, 7), Luma(240, 240, 7)}), Bytes({9, 2, 15})},
        {"greyalpha.png",
         PngBytes(3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {Bytes({40, 0, 41, 255, 42, 7})}),
         Bytes({40, 41, 42}), Bytes({40, 41, 42})},
        {"rgba.png",
         PngBytes(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                  {Bytes({255, 0, 0, 0, 0, 255, 0, 128, 10, 20, 200, 255})}),
         Bytes({red, green, blue}), refused},
        {"rgb16.png",
         PngBytes(
             3, 1, PNG_COLOR_TYPE_RGB, 16, false,
             {Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 10, 10, 20, 20, 200, 200})}),
         Bytes({red, green, blue}), refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        WriteFile(c.name, c.bytes);
        Result r = Run({"encode", c.name, "out.cut"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Path("out.cut")), Cut(3, 1, {Bytes({0x03}) + c.values + Bytes({0x00})}));
        // The same bytes on standard input.
        r = Shell(std::string("cat ") + c.name + " | cuttool encode - piped.cut");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Path("piped.cut")), ReadFile(Path("out.cut")));

        fs::remove(Path("raw.cut"));
        r = Run({"encode", "--raw", c.name, "raw.cut"});
        if (c.raw.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(std::string("cuttool: ") + c.name + ": --raw"), std::string::npos)
                << r.err;
            EXPECT_FALSE(fs::exists(Path("raw.cut")));
        } else {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(ReadFile(Path("raw.cut")),
                      Cut(3, 1, {Bytes({0x03}) + c.raw + Bytes({0x00})}));
        }
    }

    // An interlaced PNG is read whole before its first row is written.
    std::vector<std::string> rows = {Bytes({1, 2, 3}), Bytes({4, 5, 6}), Bytes({7, 8, 9})};
    WriteFile("interlaced.png", PngBytes(3, 3, PNG_COLOR_TYPE_GRAY, 8, true, rows));
    Result r = Run({"encode", "interlaced.png", "out.cut"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> records;
    for (const std::string& row : rows)
        records.push_back(Bytes({0x03}) + row + Bytes({0x00}));
    EXPECT_EQ(ReadFile(Path("out.cut")), Cut(3, 3, records));

    // From a pipe, a portable map and a PNG alike.
    WriteFile("p4.pbm", "P4\n3 1\n" + Bytes({0xA0}));
    r = Shell("cat p4.pbm | cuttool encode - piped.cut");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("piped.cut")), Cut(3, 1, {Bytes({0x03, 0, 255, 0, 0x00})}));
    r = Shell("cat grey2.png | cuttool encode - piped.cut");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("piped.cut")), Cut(3, 1, {Bytes({0x03, 255, 0, 170, 0x00})}));
}

// An image that ends early or is damaged after its header fails the
// command at the row it reaches, and nothing is left under the name.
TEST_F(CuttoolTest, EncodeOfAnImageThatEndsEarlyLeavesNoFile) {
    std::vector<std::string> rows;
    for (int y = 0; y < 64; ++y) {
        std::string row;
        for (int x = 0; x < 64; ++x)
            row += static_cast<char>((x * 7 + y * 13) & 0xFF);
        rows.push_back(row);
    }
    const std::string png = PngBytes(64, 64, PNG_COLOR_TYPE_GRAY, 8, false, rows);
    WriteFile("half.png", png.substr(0, png.size() / 2));
    WriteFile("short.pgm", "P5\n3 2\n255\n" + Bytes({1, 2, 3, 4}));
    WriteFile("shortascii.pgm", "P2\n3 1\n255\n1 2\n");
    WriteFile("badheader.pgm", "P5\n3 x\n255\n");
    for (const char* name : {"half.png", "short.pgm", "shortascii.pgm", "badheader.pgm"}) {
        SCOPED_TRACE(name);
        Result r = Run({"encode", name, "out.cut"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("cuttool: ") + name + ": cannot read the image ("),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(Path("out.cut")));
    }
    EXPECT_EQ(Entries(),
              (std::set<std::string>{"half.png", "short.pgm", "shortascii.pgm", "badheader.pgm"}));
}

// decode writes the portable grey map's own header and the rows as they
// are; a PNG reads back with the same values.
// verify reads each output back with libtiff or libpng: the converter's
// TIFF under each mode, the same pictures compressed by libtiff's own
// tools, a PNG and the same picture at one bit per pixel from netpbm all
// match; a pixel that differs, a row's end, another size, another file and
// files that cannot be read are each said, with exit 1.
TEST_F(CuttoolTest, VerifyComparesEveryPixelReadBackByAnotherReader) {
    // 6 x 3: a row of every kind of value, a row of 3 pixels (the rest are
    // 0), a run.
    const std::string row1 = Bytes({0x06, 0, 1, 2, 128, 255, 7, 0x00});
    const std::string row3 = Bytes({0x86, 200, 0x00});
    WriteFile("p.cut", Cut(6, 3, {row1, Bytes({0x03, 5, 6, 8, 0x00}), row3}));
    WriteFile("other.cut", Cut(6, 3, {row1, Bytes({0x03, 5, 9, 8, 0x00}), row3}));
    WriteFile("long.cut", Cut(6, 3, {row1, Bytes({0x06, 5, 6, 8, 0, 0, 4, 0x00}), row3}));
    WriteFile("tall.cut", Cut(6, 4, {row1, row1, row1, row3}));
    WriteFile(
        "bilevel.cut",
        Cut(9, 2, {Bytes({0x84, 255, 0x85, 0, 0x00}), Bytes({0x02, 0, 255, 0x87, 255, 0x00})}));
    WriteFile("bad.cut", Bytes({1, 0}));
    for (const char* mode : {"A", "B", "C"})
        ASSERT_EQ(Run({"tiff", "--mode", mode, "p.cut", std::string(mode) + ".tif"}).status, 0);
    ASSERT_EQ(Run({"tiff", "--mode", "B", "other.cut", "other.tif"}).status, 0);
    for (const char* cut : {"p", "other", "long", "tall", "bilevel"})
        ASSERT_EQ(Run({"decode", std::string(cut) + ".cut", std::string(cut) + ".png"}).status, 0);
    Result r = Shell(
        "tiffcp -c lzw A.tif lzw.tif && tiffcp -c g4 B.tif g4.tif && "
        "pngtopnm bilevel.png | pgmtopbm -threshold | pnmtopng > one.png && "
        "head -c 20 A.tif > short.tif && head -c 60 p.png > short.png");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(ReadFile(Path("one.png")).substr(24, 2), std::string("\x01\x00", 2))
        << "one.png is not one bit of grey a pixel";

    const std::string matches = ": every pixel matches p.cut (6 x 3)\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;  // the start of standard error
    } cases[] = {
        {{"verify", "p.cut", "A.tif"}, 0, "A.tif" + matches, ""},
        {{"verify", "--mode", "B", "p.cut", "B.tif"}, 0, "B.tif" + matches, ""},
        {{"verify", "--mode=c", "p.cut", "C.tif"}, 0, "C.tif" + matches, ""},
        {{"verify", "p.cut", "lzw.tif"}, 0, "lzw.tif" + matches, ""},
        {{"verify", "--mode", "B", "p.cut", "g4.tif"}, 0, "g4.tif" + matches, ""},
        {{"verify", "p.cut", "p.png"}, 0, "p.png" + matches, ""},
        {{"verify", "bilevel.cut", "one.png"},
         0,
         "one.png: every pixel matches bilevel.cut (9 x 2)\n",
         ""},
        {{"verify", "p.cut", "B.tif"},
         1,
         "",
         "cuttool: B.tif: row 1, column 3 is black where the source's value 2 gives white under "
         "Mode A (10 pixels differ)\n"},
        {{"verify", "--mode", "B", "p.cut", "other.tif"},
         1,
         "",
         "cuttool: other.tif: row 2, column 2 is white where the source's value 6 gives black "
         "under Mode B (1 pixel differs)\n"},
        {{"verify", "p.cut", "other.png"},
         1,
         "",
         "cuttool: other.png: row 2, column 2 holds 9 where the source holds 6 (1 pixel "
         "differs)\n"},
        {{"verify", "p.cut", "long.png"},
         1,
         "",
         "cuttool: long.png: row 2, column 6 holds 4 where the source's row, 3 pixels long, gives "
         "0 (1 pixel differs)\n"},
        {{"verify", "p.cut", "tall.png"},
         1,
         "",
         "cuttool: tall.png: it is 6 x 4 pixels where the source is 6 x 3\n"},
        {{"verify", "p.cut", "p.cut"},
         1,
         "",
         "cuttool: p.cut: it is neither a TIFF nor a PNG file\n"},
        {{"verify", "p.cut", "none.tif"}, 1, "", "cuttool: none.tif: File Not Found\n"},
        {{"verify", "p.cut", "short.tif"}, 1, "", "cuttool: short.tif: libtiff cannot read"},
        {{"verify", "p.cut", "short.png"}, 1, "", "cuttool: short.png: libpng: "},
        {{"verify", "bad.cut", "A.tif"}, 1, "", "cuttool: bad.cut: Not A Valid Cut File\n"},
        {{"verify", "p.cut"}, 2, "", "cuttool: verify: needs IN.CUT and OUT\n"},
        {{"verify", "--mode", "D", "p.cut", "A.tif"},
         2,
         "",
         "cuttool: verify: --mode takes A, B or C, not 'D'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(CuttoolTest, DecodeWritesTheGreyMapHeaderAndRows) {
    WriteFile("in.cut", Cut(3, 2, {Bytes({0x03, 9, 8, 7, 0x00}), Bytes({0x83, 5, 0x00})}));
    ASSERT_EQ(Run({"decode", "in.cut", "out.pgm"}).status, 0);
    EXPECT_EQ(ReadFile(Path("out.pgm")), "P5\n3 2\n255\n" + Bytes({9, 8, 7, 5, 5, 5}));
    ASSERT_EQ(Run({"decode", "in.cut", "out.png"}).status, 0);
    const std::vector<std::string> rows = GreyRows(QImage(QString::fromStdString(Path("out.png"))));
    EXPECT_EQ(rows, (std::vector<std::string>{Bytes({9, 8, 7}), Bytes({5, 5, 5})}));
}

}  // namespace

namespace {

// A CUT picture of width x height pixels, all of one value.
std::string FlatCut(int width, int height, int value) {
    std::string row;
    for (int left = width; left > 0; left -= 127)
        row += Bytes({0x80 | (left < 127 ? left : 127), value});
    row += Bytes({0x00});
    return Cut(static_cast<int16_t>(width), static_cast<int16_t>(height),
               std::vector<std::string>(static_cast<size_t>(height), row));
}

std::string LastComponentOf(const std::string& path) {
    return fs::path(path).filename().string();
}

// The lines of a report, each of which must be one JSON object.
std::vector<QJsonObject> ReportLines(const std::string& text) {
    std::vector<QJsonObject> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        QJsonParseError error;
        QByteArray line = QByteArray::fromStdString(text.substr(start, end - start));
        QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(doc.isObject())
            << line.toStdString() << ": " << error.errorString().toStdString();
        lines.push_back(doc.object());
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the report ends in a broken line";
    return lines;
}

std::string Text(const QJsonObject& line, const char* key) {
    return line.value(key).toString().toStdString();
}

// The names and the files left in a directory, hidden ones included.
std::set<std::string> EntriesOf(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

// Many files into a directory, in parallel: each output as the one-file
// command writes it, under the source's name with its extension replaced;
// a bad file fails alone and the run says so.
TEST_F(CuttoolTest, DecodeConvertsManyFilesIntoADirectory) {
    fs::create_directories(Path("in/sub.dir"));
    fs::create_directory(Path("out"));
    std::vector<std::string> args = {"decode", "--output-dir", "out", "--jobs", "4"};
    for (int i = 0; i < 12; i++) {
        std::string name = "in/f" + std::to_string(i) + (i % 2 ? ".cut" : ".CUT");
        WriteFile(name, FlatCut(30 + i, 1 + i % 5, 10 * i));
        args.push_back(name);
    }
    WriteFile("in/sub.dir/noext", FlatCut(8, 2, 99));
    WriteFile("in/bad.cut", Bytes({1, 0, 2}));
    args.push_back("in/sub.dir/noext");
    args.push_back("in/bad.cut");
    Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: in/bad.cut: Not A Valid Cut File\n");
    std::set<std::string> expected = {"noext.png"};
    for (int i = 0; i < 12; i++) {
        std::string name = std::string(1, 'f') + std::to_string(i);
        expected.insert(name + ".png");
        std::string source = "in/" + name + (i % 2 ? ".cut" : ".CUT");
        ASSERT_EQ(Run({"decode", source, "alone.png"}).status, 0);
        EXPECT_EQ(ReadFile(Path("out/" + name + ".png")), ReadFile(Path("alone.png"))) << name;
    }
    EXPECT_EQ(EntriesOf(Path("out")), expected);

    // --format pgm names the outputs .pgm.
    r = Run({"decode", "--format", "pgm", "--output-dir", "out", "in/f3.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    QImage pgm(QString::fromStdString(Path("out/f3.pgm")));
    EXPECT_EQ(GreyRows(pgm), std::vector<std::string>(4, std::string(33, 30)));
}

// An output directory that is not there is said once, before any input is
// touched, as a usage error; --parents makes it and the directories above
// it. A name in the way that is no directory is said once too.
TEST_F(CuttoolTest, AMissingOutputDirectoryIsSaidOnce) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; i++) {
        inputs.push_back(std::string(1, 'p') + std::to_string(i) + ".cut");
        WriteFile(inputs.back(), FlatCut(9, 2, 40 + i));
    }
    WriteFile("file", "not a directory");
    struct {
        const char* command;
        const char* dir;
        const char* err;
    } cases[] = {
        {"tiff", "missing",
         "cuttool: tiff: the output directory 'missing' does not exist (--parents creates it)\n"},
        {"decode", "missing/deeper",
         "cuttool: decode: the output directory 'missing/deeper' does not exist (--parents "
         "creates it)\n"},
        {"tiff", "file", "cuttool: tiff: the output directory 'file' is not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.dir);
        const std::set<std::string> before = AllEntries();
        std::vector<std::string> args = {c.command, "--report", "r.json", "--output-dir", c.dir};
        args.insert(args.end(), inputs.begin(), inputs.end());
        Result r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(AllEntries(), before);  // not even the report
    }

    // --parents: the directory and those above it made, every input in it.
    Result r = Run({"tiff", "--parents", "--output-dir", "made/a\\b", "p0.cut", "p1.cut"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(EntriesOf(Path("made/a/b")), (std::set<std::string>{"p0.TIF", "p1.TIF"}));
    r = Run({"decode", "--parents", "--output-dir", "made/a/b", "p2.cut"});  // there already
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("made/a/b/p2.png")));
    r = Run({"decode", "--parents", "--output-dir", "file/sub", "p2.cut"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("cuttool: decode: cannot make the output directory 'file/sub' ("), 0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    r = Run({"tiff", "--parents", "p2.cut", "x.tif"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cuttool: tiff: --parents goes with --output-dir"), std::string::npos)
        << r.err;
}

// The inputs come from the operands and then a list (by line, or by NUL
// from standard input); the report has one JSON line per input, whatever
// bytes its names hold.
TEST_F(CuttoolTest, ListsAndTheReport) {
    fs::create_directory(Path("out"));
    WriteFile("a.cut", FlatCut(20, 3, 7));
    WriteFile("q\"uote.cut", FlatCut(21, 4, 8));
    WriteFile("\xff\xfe-latin.cut", FlatCut(22, 5, 9));
    WriteFile("\xc3\xa9t\xc3\xa9.cut", FlatCut(23, 6, 10));
    WriteFile("broken.cut", Bytes({5, 0}));
    WriteFile("list", "q\"uote.cut\n\nbroken.cut\n\xff\xfe-latin.cut");  // no last newline
    Result r = Run({"decode", "--output-dir", "out", "--files-from", "list", "--report",
                    "report.json", "a.cut"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: broken.cut: Not A Valid Cut File\n");
    std::string report = ReadFile(Path("report.json"));
    std::vector<QJsonObject> lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 4u) << report;
    std::map<std::string, QJsonObject> bySource;
    for (const QJsonObject& line : lines)
        bySource[Text(line, "target")] = line;
    struct {
        const char* target;
        const char* status;
        int width, height;
    } cases[] = {{"out/a.png", "converted", 20, 3},
                 {"out/q\"uote.png", "converted", 21, 4},
                 {"out/broken.png", "failed", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(bySource.count(c.target), 1u);
        const QJsonObject& line = bySource[c.target];
        EXPECT_EQ(Text(line, "status"), c.status);
        if (c.width == 0) {
            EXPECT_EQ(Text(line, "message"), "broken.cut: Not A Valid Cut File");
            EXPECT_TRUE(line.value("bytes").isNull());
            EXPECT_FALSE(fs::exists(Path(c.target)));
        } else {
            EXPECT_EQ(Text(line, "message"), "");
            EXPECT_EQ(line.value("width").toInt(), c.width);
            EXPECT_EQ(line.value("height").toInt(), c.height);
            EXPECT_EQ(line.value("bytes").toInteger(),
                      static_cast<qint64>(fs::file_size(Path(c.target))));
        }
        EXPECT_GE(line.value("milliseconds").toDouble(-1), 0.0);
    }
    // Bytes that are not UTF-8 are told apart, each by its own escape;
    // UTF-8 stays as it is.
    EXPECT_NE(report.find("{\"source\":\"\\udcff\\udcfe-latin.cut\",\"target\":"
                          "\"out/\\udcff\\udcfe-latin.png\",\"status\":\"converted\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\"source\":\"q\\\"uote.cut\""), std::string::npos) << report;

    // Separated by NUL from standard input: a name with a newline is one
    // name (not one the programs take), reported on one line.
    r = Shell(
        "printf '\\303\\251t\\303\\251.cut\\000new\\nline.cut\\000' | "
        "cuttool decode --output-dir out --files-from - -0 --report - > report2.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cuttool: new\nline.cut: File Not Found"), std::string::npos) << r.err;
    report = ReadFile(Path("report2.json"));
    lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 2u) << report;
    EXPECT_NE(
        report.find("\"source\":\"\xc3\xa9t\xc3\xa9.cut\",\"target\":\"out/\xc3\xa9t\xc3\xa9.png\""
                    ",\"status\":\"converted\""),
        std::string::npos)
        << report;
    EXPECT_NE(report.find("\"source\":\"new\\u000aline.cut\""), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(Path("out/\xc3\xa9t\xc3\xa9.png")));

    // An empty list is nothing to do; a report that cannot be written
    // stops the run before it converts anything.
    WriteFile("empty", "");
    fs::create_directory(Path("out2"));
    EXPECT_EQ(Run({"decode", "--output-dir", "out2", "--files-from", "empty"}).status, 0);
    r = Run({"decode", "--report", "nodir/r.json", "a.cut", "a2.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("cuttool: nodir/r.json: "), 0u) << r.err;
    EXPECT_FALSE(fs::exists(Path("a2.png")));
}

// A report is never a file the run reads or writes: one that is the list,
// an input or an output, by whatever name, is a usage error before anything
// is converted; every file stays as it was, and a report made only to be
// compared is removed again.
TEST_F(CuttoolTest, AReportIsNeverTheListAnInputOrAnOutput) {
    fs::create_directory(Path("out"));
    WriteFile("a.cut", FlatCut(4, 2, 7));
    WriteFile("b.cut", FlatCut(5, 2, 8));
    WriteFile("out/b.png", "an earlier output");
    WriteFile("list", "b.cut\n");
    fs::create_hard_link(Path("a.cut"), Path("hard.json"));
    fs::create_symlink("list", Path("soft.json"));
    const std::string kList = "decode --output-dir out --files-from list ";
    struct {
        std::string line;
        const char* problem;
    } cases[] = {
        {kList + "--report list", "the report 'list' is the same file as the list 'list'"},
        {kList + "--report LIST", "the report 'LIST' is the same file as the list 'list'"},
        {kList + "--report soft.json a.cut",
         "the report 'soft.json' is the same file as the list 'list'"},
        {"decode --output-dir out --files-from - --report list < list",
         "the report 'list' is the same file as the list '-'"},
        {"tiff --output-dir out --report A.CUT a.cut",
         "the report 'A.CUT' is the same file as the input 'a.cut'"},
        {"tiff --output-dir out --files-from list --report hard.json a.cut",
         "the report 'hard.json' is the same file as the input 'a.cut'"},
        {kList + "--report - a.cut >> b.cut",
         "the report '-' is the same file as the input 'b.cut'"},
        {"decode --output-dir out --report out/B.PNG a.cut b.cut",
         "the report 'out/B.PNG' is the same file as the output 'out/b.png'"},
        {"decode --output-dir out --report missing.cut a.cut MISSING.CUT",
         "the report 'missing.cut' is the same file as the input 'MISSING.CUT'"},
    };
    const auto before = Contents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Result r = Shell("cuttool " + c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_EQ(Contents(), before);
    }
}

// An existing report is appended to, never emptied, so a resumed run keeps
// the first attempt's lines after its own; every line names its run (the
// UTC time it started and the process), so that attempts and shards can be
// told apart, after the fields it has always had.
TEST_F(CuttoolTest, AReportIsAppendedToAndEachLineNamesItsRun) {
    fs::create_directory(Path("out"));
    WriteFile("a.cut", FlatCut(4, 2, 7));
    WriteFile("b.cut", FlatCut(5, 2, 8));
    Result r = Run({"decode", "--output-dir", "out", "--report", "report.json", "a.cut"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string first = ReadFile(Path("report.json"));
    r = Run({"decode", "--output-dir", "out", "--skip-existing", "--report", "report.json", "a.cut",
             "b.cut"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Shell("cuttool tiff --output-dir out --report - b.cut >> report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string all = ReadFile(Path("report.json"));
    EXPECT_EQ(all.substr(0, first.size()), first);

    std::vector<QJsonObject> lines = ReportLines(all);
    ASSERT_EQ(lines.size(), 4u) << all;
    // The lines of one run come in the order its files finish.
    std::sort(lines.begin() + 1, lines.begin() + 3, [](const QJsonObject& a, const QJsonObject& b) {
        return Text(a, "source") < Text(b, "source");
    });
    const struct {
        const char* source;
        const char* status;
        int run;
    } expected[] = {{"a.cut", "converted", 0},
                    {"a.cut", "skipped", 1},
                    {"b.cut", "converted", 1},
                    {"b.cut", "converted", 2}};
    std::vector<std::string> runs(3);
    const std::regex format(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z-([1-9]\d*))");
    const std::time_t now = std::time(nullptr);
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(lines[i], "source"), expected[i].source);
        EXPECT_EQ(Text(lines[i], "status"), expected[i].status);
        std::string run = Text(lines[i], "run");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run, m, format)) << run;
        std::tm utc{};
        utc.tm_year = std::stoi(m[1]) - 1900;
        utc.tm_mon = std::stoi(m[2]) - 1;
        utc.tm_mday = std::stoi(m[3]);
        utc.tm_hour = std::stoi(m[4]);
        utc.tm_min = std::stoi(m[5]);
        utc.tm_sec = std::stoi(m[6]);
        EXPECT_LE(std::abs(std::difftime(timegm(&utc), now)), 300.0) << run;
        if (runs[expected[i].run].empty())
            runs[expected[i].run] = run;
        EXPECT_EQ(run, runs[expected[i].run]);
    }
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_NE(runs[1], runs[2]);
    // "run" comes last: the fields before the digests are as they have
    // always been, and the digests and the verification follow them.
    const std::regex line(
        R"(\{"source":"[^"]*","target":"[^"]*","status":"[a-z]+","message":"[^"]*",)"
        R"("width":(\d+|null),"height":(\d+|null),"bytes":\d+,"milliseconds":[0-9.]+,)"
        R"("source_sha256":("[0-9a-f]{64}"|null),"target_sha256":("[0-9a-f]{64}"|null),)"
        R"("verified":(true|false|null),"run":"[^"]+"\})");
    size_t start = 0, end;
    while ((end = all.find('\n', start)) != std::string::npos) {
        EXPECT_TRUE(std::regex_match(all.substr(start, end - start), line))
            << all.substr(start, end - start);
        start = end + 1;
    }
}

// A list separated by NUL characters read as lines is a usage error that
// says to give -0, before anything is converted or reported; with -0 the
// same list converts every name.
TEST_F(CuttoolTest, AListHoldingANulNeedsTheNulOption) {
    fs::create_directory(Path("out"));
    WriteFile("a.cut", FlatCut(4, 2, 7));
    WriteFile("b.cut", FlatCut(5, 2, 8));
    const std::string lists[] = {std::string("a.cut\0b.cut\0", 12),
                                 std::string("a.cut\nb.cut\0\n", 13)};
    for (const std::string& list : lists) {
        SCOPED_TRACE(list);
        WriteFile("list", list);
        Result r = Run(
            {"decode", "--output-dir", "out", "--files-from", "list", "--report", "report.json"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("cuttool: decode: the list 'list' holds a NUL character: give -0"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(EntriesOf(Path("out")), std::set<std::string>{});
        EXPECT_FALSE(fs::exists(Path("report.json")));
        r = Shell("cuttool tiff --output-dir out --files-from - < list");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("the list '-' holds a NUL character: give -0"), std::string::npos)
            << r.err;
        EXPECT_EQ(EntriesOf(Path("out")), std::set<std::string>{});
    }
    WriteFile("list", lists[0]);
    Result r = Run({"decode", "--output-dir", "out", "--files-from", "list", "-0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(EntriesOf(Path("out")), (std::set<std::string>{"a.png", "b.png"}));
}

// A batch of four workers stopped by a signal (a terminal's interrupt to
// the whole group, a termination of the group or of the parent alone)
// hands out no more files, reports every file its workers finish, and ends
// by that signal; it leaves only complete outputs, each one on a line of
// the report. A rerun with --skip-existing and the same report converts
// exactly the missing ones, says which it skipped, and keeps the first
// run's lines.
TEST_F(CuttoolTest, AnInterruptedBatchResumes) {
    const int kFiles = 240;
    std::string list;
    for (int i = 0; i < kFiles; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "p%d.cut", i);
        WriteFile(name, FlatCut(2560, 400, i % 250));
        list += std::string(name) + "\n";
    }
    WriteFile("list", list);

    const struct {
        int signal;
        bool group;
    } stops[] = {{SIGINT, true}, {SIGTERM, true}, {SIGTERM, false}};
    std::set<std::string> done;
    for (const auto& stop : stops) {
        SCOPED_TRACE(std::string(strsignal(stop.signal)) + (stop.group ? " to the group" : ""));
        std::error_code ec;
        fs::remove_all(Path("out"), ec);
        fs::remove(Path("r1.json"), ec);
        fs::create_directory(Path("out"));
        std::vector<std::string> args = {
            CUTTOOL_PATH, "decode",       "--output-dir", Path("out"), "--jobs",
            "4",          "--files-from", Path("list"),   "--report",  Path("r1.json")};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attr, 0);
        std::string cwd = fs::current_path().string();
        fs::current_path(dir_);
        pid_t pid;
        int spawned = posix_spawn(&pid, CUTTOOL_PATH, nullptr, &attr, argv.data(), environ);
        fs::current_path(cwd);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(spawned, 0);
        // Stop it once a few files are done.
        for (int i = 0; i < 20000; i++) {
            std::string r1 = ReadFile(Path("r1.json"));
            if (std::count(r1.begin(), r1.end(), '\n') >= 5)
                break;
            usleep(500);
        }
        kill(stop.group ? -pid : pid, stop.signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the batch finished before it could be stopped";
        EXPECT_EQ(WTERMSIG(status), stop.signal);
        for (int i = 0; i < 5000 && kill(-pid, 0) == 0; i++)
            usleep(1000);  // the workers have ended too
        EXPECT_NE(kill(-pid, 0), 0);

        // Only whole outputs, no temporary file; each one is reported, and
        // each one reported is there.
        done = EntriesOf(Path("out"));
        EXPECT_GT(done.size(), 0u);
        EXPECT_LT(done.size(), static_cast<size_t>(kFiles));
        for (const std::string& name : done) {
            ASSERT_EQ(name.rfind(".", 0), std::string::npos) << name;
            QImage image(QString::fromStdString(Path("out/" + name)));
            EXPECT_EQ(image.size(), QSize(2560, 400)) << name;
        }
        std::set<std::string> reported;
        for (const QJsonObject& line : ReportLines(ReadFile(Path("r1.json")))) {
            EXPECT_EQ(Text(line, "status"), "converted");
            reported.insert(LastComponentOf(Text(line, "target")));
        }
        EXPECT_EQ(reported, done);
    }

    const std::string first = ReadFile(Path("r1.json"));
    Result r = Run({"decode", "--output-dir", "out", "--jobs", "4", "--files-from", "list",
                    "--skip-existing", "--report", "r1.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string all = ReadFile(Path("r1.json"));
    EXPECT_EQ(all.substr(0, first.size()), first);
    std::vector<QJsonObject> lines = ReportLines(all.substr(first.size()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kFiles));
    std::set<std::string> sources;
    for (const QJsonObject& line : lines) {
        std::string target = LastComponentOf(Text(line, "target"));
        sources.insert(Text(line, "source"));
        EXPECT_EQ(Text(line, "status"), done.count(target) ? "skipped" : "converted") << target;
    }
    EXPECT_EQ(sources.size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(EntriesOf(Path("out")).size(), static_cast<size_t>(kFiles));
    for (int i : {0, kFiles / 2, kFiles - 1}) {
        QImage image(QString::fromStdString(Path("out/p" + std::to_string(i) + ".png")));
        ASSERT_EQ(image.size(), QSize(2560, 400));
        EXPECT_EQ(GreyRows(image)[399], std::string(2560, static_cast<char>(i % 250)));
    }
}

// --shard K/N over one list, by hand, as a Kubernetes Indexed Job or a
// Slurm job array sets its variables, and over GNU parallel's "hosts":
// every input is taken exactly once, by the shard of its position.
TEST_F(CuttoolTest, ShardsCoverTheListExactlyOnce) {
    const int kFiles = 23;
    std::string list;
    for (int i = 0; i < kFiles; i++) {
        std::string name = std::string(1, 's') + std::to_string(i) + ".cut";
        WriteFile(name, FlatCut(9, 2, i));
        list += name + "\n";
    }
    WriteFile("list", list);
    const std::string kRun = "cuttool decode --output-dir out --files-from list --report ";
    struct {
        const char* recipe;
        int shards;
        std::string line;  // the runs of every shard; each writes report-K.json
    } cases[] = {
        {"one shard", 1, kRun + "report-0.json --shard 0/1"},
        {"by hand", 5, "for k in 0 1 2 3 4; do " + kRun + "report-$k.json --shard $k/5; done"},
        {"Indexed Job", 4,
         "for i in 0 1 2 3; do export JOB_COMPLETION_INDEX=$i; " + kRun +
             "report-$JOB_COMPLETION_INDEX.json --shard $JOB_COMPLETION_INDEX/4; done"},
        {"Slurm array", 3,
         "for i in 1 2 3; do export SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_MIN=1 "
         "SLURM_ARRAY_TASK_COUNT=3; k=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN)); " +
             kRun + "report-$k.json --shard $k/$SLURM_ARRAY_TASK_COUNT; done"},
        {"GNU parallel", 3,
         "parallel --will-cite -S : -j 3 --halt never " + Quote(CUTTOOL_PATH) +
             " decode --output-dir out --files-from list --report report-{}.json --shard {}/3 "
             "::: 0 1 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::error_code ec;
        fs::remove_all(Path("out"), ec);
        fs::create_directory(Path("out"));
        for (int k = 0; k < 5; k++)
            fs::remove(Path("report-" + std::to_string(k) + ".json"), ec);
        Result r = Shell(c.line);
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, int> shardOf;
        for (int k = 0; k < c.shards; k++) {
            for (const QJsonObject& line :
                 ReportLines(ReadFile(Path("report-" + std::to_string(k) + ".json")))) {
                std::string source = Text(line, "source");
                EXPECT_EQ(shardOf.count(source), 0u) << source << " taken twice";
                shardOf[source] = k;
            }
        }
        EXPECT_EQ(shardOf.size(), static_cast<size_t>(kFiles));
        for (int i = 0; i < kFiles; i++) {
            std::string source = std::string(1, 's') + std::to_string(i) + ".cut";
            ASSERT_EQ(shardOf.count(source), 1u) << source;
            EXPECT_EQ(shardOf[source], i % c.shards) << source;
        }
        EXPECT_EQ(EntriesOf(Path("out")).size(), static_cast<size_t>(kFiles));
    }
}

// A batch of three inputs into out/: two pictures, the output of the
// second there already, and a file that is no picture.
class CuttoolBatchTest : public CuttoolTest {
  protected:
    void WriteThreeInputs(const std::string& secondsOutput) const {
        fs::create_directory(Path("out"));
        WriteFile("a.cut", FlatCut(8, 2, 1));
        WriteFile("b.cut", FlatCut(8, 2, 2));
        WriteFile("bad.cut", Bytes({1, 0}));
        WriteFile(secondsOutput, "done");
    }
};

// On a terminal a batch draws its progress on one line, which each message
// clears first so that it stands on a line of its own.
TEST_F(CuttoolBatchTest, TheProgressLineOnATerminal) {
    WriteThreeInputs("out/b.png");
    Result r = Shell("script -qec \"" + Quote(CUTTOOL_PATH) +
                     " decode --jobs 1 --skip-existing --output-dir out a.cut b.cut bad.cut\" "
                     "/dev/null > tty.txt");
    ASSERT_EQ(r.status, 1) << r.err;  // the failed file, through script -e
    std::string tty = ReadFile(Path("tty.txt"));
    EXPECT_NE(tty.find("\r\033[Kcuttool decode: 1 of 3 files"), std::string::npos) << tty;
    EXPECT_NE(tty.find("\r\033[Kcuttool: bad.cut: Not A Valid Cut File\r\n"), std::string::npos)
        << tty;
    EXPECT_NE(tty.find("cuttool decode: 3 of 3 files, 1 skipped, 1 failed\r\033[K"),
              std::string::npos)
        << tty;
    // Once the batch is done, a summary that stays on the screen: the last
    // line, ended by a newline.
    EXPECT_TRUE(std::regex_search(
        tty, std::regex("\r\033\\[Kcuttool decode: 3 files: 1 converted, 1 failed, 1 skipped, "
                        "[0-9]+\\.[0-9] s\r\n$")))
        << tty;
    // Without a terminal there is neither.
    r = Run({"decode", "--jobs", "1", "--skip-existing", "--output-dir", "out", "a.cut", "b.cut"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// With --verify every output of a batch is read back and marked verified
// in the report, with the SHA-256 of each source and output (null for a
// skipped input and for an output not written); without it, verified is
// null. An output that cannot be read back (standard output, a grey map)
// and a source that cannot be read again (standard input) are refused
// before anything is converted.
TEST_F(CuttoolBatchTest, ABatchVerifiesAndReportsTheDigests) {
    WriteThreeInputs("out/b.TIF");
    auto sha = [this](const std::string& name) {
        return QCryptographicHash::hash(QByteArray::fromStdString(ReadFile(Path(name))),
                                        QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    };
    Result r = Run({"tiff", "--verify", "--mode", "B", "--jobs", "2", "--skip-existing", "--report",
                    "r.json", "--output-dir", "out", "a.cut", "b.cut", "bad.cut"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cuttool: bad.cut: Not A Valid Cut File\n");
    std::map<std::string, QJsonObject> lines;
    for (const QJsonObject& line : ReportLines(ReadFile(Path("r.json"))))
        lines[Text(line, "source")] = line;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Text(lines["a.cut"], "status"), "converted");
    EXPECT_TRUE(lines["a.cut"]["verified"].toBool(false));
    EXPECT_EQ(Text(lines["a.cut"], "source_sha256"), sha("a.cut"));
    EXPECT_EQ(Text(lines["a.cut"], "target_sha256"), sha("out/a.TIF"));
    EXPECT_EQ(Text(lines["b.cut"], "status"), "skipped");
    EXPECT_TRUE(lines["b.cut"]["verified"].isNull());
    EXPECT_TRUE(lines["b.cut"]["source_sha256"].isNull());
    EXPECT_TRUE(lines["b.cut"]["target_sha256"].isNull());
    EXPECT_EQ(Text(lines["bad.cut"], "status"), "failed");
    EXPECT_EQ(Text(lines["bad.cut"], "source_sha256"), sha("bad.cut"));
    EXPECT_TRUE(lines["bad.cut"]["target_sha256"].isNull());
    EXPECT_TRUE(lines["bad.cut"]["verified"].isNull());

    r = Run({"decode", "--report", "-", "a.cut", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<QJsonObject> one = ReportLines(r.out);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0]["verified"].isNull());
    EXPECT_EQ(Text(one[0], "target_sha256"), sha("a.png"));
    r = Run({"decode", "--verify", "--report", "-", "a.cut", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    one = ReportLines(r.out);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0]["verified"].toBool(false));

    const auto before = Contents();
    for (const auto& [args, err] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"tiff", "--verify", "a.cut", "-"},
              "cuttool: tiff: --verify reads each output back: give a file, not standard output\n"},
             {{"decode", "--verify", "a.cut", "a.pgm"},
              "cuttool: decode: --verify reads PNG images back, not grey maps\n"},
             {{"decode", "--verify", "-", "a.png"},
              "cuttool: decode: --verify reads each source again: give a file, not standard "
              "input\n"},
         }) {
        r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, err.size()), err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Contents(), before);
}
