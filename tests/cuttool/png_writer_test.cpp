// The PNG writer: every file read back by libpng pixel for pixel, its zlib
// stream inflated whole (Adler-32 and end checked), the same bytes from one
// thread and from several, and every failure of the sink reported once and
// for good.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

using cuttool::PngSettings;
using cuttool::PngWriter;

// A picture as a function of its pixels.
struct Picture {
    const char* name;
    int width;
    int height;
    std::function<uint8_t(int x, int y)> pixel;
};

// A fixed pseudo-random byte for (x, y, salt).
uint8_t Noise(int x, int y, int salt = 0) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                 static_cast<uint32_t>(salt) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<uint8_t>(h);
}

std::vector<std::vector<uint8_t>> Rows(const Picture& p) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            rows[static_cast<size_t>(y)].push_back(p.pixel(x, y));
    return rows;
}

// The pictures: runs of one value (unfiltered rows suit them), a smooth
// field (the left neighbour), rows that follow the row above (each row's own
// filter), rows of noise that repeat every seven rows, across bands (zlib's
// fuller matching, with the band above as dictionary), and one value.
std::vector<Picture> Pictures() {
    const int band = PngWriter::RowsPerBand(2560);
    auto runs = [](int x, int y) { return Noise(x / (1 + Noise(0, y) % 8), y, 1); };
    auto smooth = [](int x, int y) {
        return static_cast<uint8_t>((x * 3 + y) / 16 + Noise(x, y) % 4);
    };
    auto falling = [](int x, int y) {
        return static_cast<uint8_t>(Noise(x + y, 0) / 2 + (x % 7) * 9 + Noise(x, y) % 3);
    };
    auto repeating = [](int x, int y) { return Noise(x, y % 7, 2); };
    return {
        {"runs", 2560, band + band / 2, runs},
        {"smooth", 2560, band + band / 2, smooth},
        {"falling", 2560, band + band / 2, falling},
        {"repeating", 2560, band + band / 2, repeating},
        {"one value", 2560, band + 1, [](int, int) { return uint8_t{200}; }},
        {"one row", 2560, 1, smooth},
        {"one band exactly", 2560, band, falling},
        {"one pixel wide", 1, PngWriter::RowsPerBand(1) + 1000,
         [](int, int y) { return static_cast<uint8_t>(y / 1000 * 37 + (y % 5 == 0)); }},
        {"one pixel", 1, 1, [](int, int) { return uint8_t{7}; }},
    };
}

// Writes the picture, returning the file's bytes ("" on failure, *error
// then says why).
std::string Write(const Picture& p, const PngSettings& settings, std::string* error) {
    std::string bytes;
    PngWriter writer([&bytes](const uint8_t* data, size_t size, std::string*) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    if (!writer.Begin(p.width, p.height, settings, error))
        return "";
    for (const auto& row : Rows(p))
        if (!writer.WriteRow(row.data(), error))
            return "";
    return writer.Finish(error) ? bytes : "";
}

// The file's rows as libpng reads them, samples of fewer bits widened to
// 0 to 255 by libpng; false with *problem when it refuses the file or finds
// it other than grey of that many bits, not interlaced.
bool ReadPng(const std::string& bytes, std::vector<std::vector<uint8_t>>* rows,
             std::string* problem, int depth = 8) {
    struct Source {
        const std::string* bytes;
        size_t at;
        char message[200];
    } source{&bytes, 0, ""};
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &source,
        [](png_structp p, png_const_charp message) {
            auto* s = static_cast<Source*>(png_get_error_ptr(p));
            std::snprintf(s->message, sizeof s->message, "%s", message);
            png_longjmp(p, 1);
        },
        nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        *problem = source.message;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, size_t size) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->at + size > s->bytes->size())
            png_error(p, "the file ends early");
        std::memcpy(data, s->bytes->data() + s->at, size);
        s->at += size;
    });
    png_read_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_bit_depth(png, info) != depth ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, "not a grey image of the bit depth expected");
    if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    rows->assign(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width)));
    for (auto& row : *rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (source.at != bytes.size()) {
        *problem = "bytes after the end";
        return false;
    }
    return true;
}

uint32_t Big32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// The IDAT chunks' data, one zlib stream, inflated by zlib: it must end
// (its Adler-32 checked) exactly where the data ends. The filter type of
// each row of the given width goes into *filters.
bool InflateIdat(const std::string& bytes, int width, std::multiset<int>* filters,
                 std::string* problem) {
    std::string stream;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t size = Big32(bytes, at);
        if (bytes.compare(at + 4, 4, "IDAT") == 0)
            stream += bytes.substr(at + 8, size);
        at += 12 + size;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) + 1);
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = raw.data();
        z.avail_out = static_cast<uInt>(raw.size());
        result = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0)
            filters->insert(raw[0]);
        else if (result != Z_STREAM_END || z.avail_out != raw.size())
            result = Z_DATA_ERROR;  // a row cut short
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) {
        *problem = std::string("inflate: ") + (z.msg ? z.msg : std::to_string(result));
        return false;
    }
    if (z.avail_in != 0) {
        *problem = "bytes after the zlib stream's end";
        return false;
    }
    return true;
}

// The picture written at the level on one thread and checked: libpng
// reads back exactly its rows, zlib inflates its one stream to the end (the
// filter types of its rows into *filters), and each of the thread counts
// gives the same bytes.
void CheckWrite(const Picture& p, const std::vector<std::vector<uint8_t>>& rows, int level,
                const std::vector<int>& threadCounts, std::multiset<int>* filters) {
    SCOPED_TRACE(std::string(p.name) + ", level " + std::to_string(level));
    std::string error;
    const std::string bytes = Write(p, {level, 1}, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::vector<std::vector<uint8_t>> read;
    ASSERT_TRUE(ReadPng(bytes, &read, &error)) << error;
    EXPECT_TRUE(read == rows);
    ASSERT_TRUE(InflateIdat(bytes, p.width, filters, &error)) << error;
    EXPECT_EQ(filters->size(), rows.size());
    for (int threads : threadCounts)
        EXPECT_TRUE(Write(p, {level, threads}, &error) == bytes)
            << threads << " threads made other bytes " << error;
}

// Each level on each picture, and on several threads wherever the picture
// has bands to share.
TEST(PngWriterTest, EveryLevelGivesThePicturesRowsWhateverTheThreads) {
    std::set<int> filtersSeen;
    for (const Picture& p : Pictures()) {
        const auto rows = Rows(p);
        const bool threaded = PngWriter::WorkerThreads(p.width, p.height, 8) != 0;
        for (int level = 0; level <= cuttool::kPngLevelMax; level++) {
            std::multiset<int> filters;
            CheckWrite(p, rows, level, threaded ? std::vector<int>{8} : std::vector<int>{},
                       &filters);
            filtersSeen.insert(filters.begin(), filters.end());
            if (level <= 1) {
                EXPECT_EQ(filters.count(0), rows.size())
                    << p.name << ": rows filtered at level " << level;
            }
        }
    }
    // Every filter was made, and read back, somewhere above.
    EXPECT_EQ(filtersSeen, (std::set<int>{0, 1, 2, 3, 4}));
}

// Below 8 bits: pictures of the values each depth holds, of widths that
// fill a last byte partly or not at all and of several bands, written at
// levels of every kind on one thread and on several: libpng reads back the
// values, zlib inflates rows of the packed width, and a value the depth
// cannot hold (or a depth PNG has not) fails the image.
TEST(PngWriterTest, EachGreyDepthHoldsItsOwnValues) {
    for (int depth : {1, 2, 4}) {
        const int step = 255 / ((1 << depth) - 1);
        const int levels = 256 / step;  // the values 0, step, ... 255
        auto value = [step, levels](int x, int y) {
            return static_cast<uint8_t>(Noise(x / 3, y / 2, 5) % (levels + 1) * step);
        };
        for (int width : {1, 3, 7, 8, 9, 13, 2560}) {
            const int rowBytes = (width * depth + 7) / 8;
            const int height = width == 2560 ? 2 * PngWriter::RowsPerBand(rowBytes) + 5 : 40;
            const Picture p{"values", width, height, value};
            const auto rows = Rows(p);
            for (int level : {0, 1, 4, 9}) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", width " + std::to_string(width) +
                             ", level " + std::to_string(level));
                std::string error;
                PngSettings settings{level, 1, depth};
                const std::string bytes = Write(p, settings, &error);
                ASSERT_FALSE(bytes.empty()) << error;
                std::vector<std::vector<uint8_t>> read;
                ASSERT_TRUE(ReadPng(bytes, &read, &error, depth)) << error;
                EXPECT_TRUE(read == rows);
                std::multiset<int> filters;
                ASSERT_TRUE(InflateIdat(bytes, rowBytes, &filters, &error)) << error;
                EXPECT_EQ(filters.size(), rows.size());
                settings.threads = 8;
                EXPECT_TRUE(Write(p, settings, &error) == bytes) << error;
            }
        }
        // One value off the depth's steps, anywhere in a row (among whole
        // groups of pixels or in the last few), fails the image.
        for (const auto& [width, at] : {std::pair{9, 8}, {40, 5}, {40, 37}}) {
            const int x0 = at;
            const Picture off{"off", width, 3, [step, x0](int x, int y) {
                                  return static_cast<uint8_t>(x == x0 && y == 1 ? step - 1 : 0);
                              }};
            std::string error;
            EXPECT_EQ(Write(off, {4, 1, depth}, &error), "") << width << " " << at;
            EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
        }
    }
    for (int depth : {0, 3, 16}) {
        std::string error;
        const Picture one{"one", 4, 4, [](int, int) { return uint8_t{0}; }};
        EXPECT_EQ(Write(one, {4, 1, depth}, &error), "");
        EXPECT_NE(error.find("grey depth"), std::string::npos) << error;
    }
}

// A picture of many more bands than are held at once, each band's bytes
// made while the bands around it are compressed or written: the same file
// from every thread count, read back whole, with the runs-only matching and
// with the fuller one that takes the band above as dictionary.
TEST(PngWriterTest, ManyBandsPassThroughFewBuffersInOrder) {
    const int band = PngWriter::RowsPerBand(2560);
    const Picture cases[] = {
        {"repeating", 2560, 12 * band + 5, [](int x, int y) { return Noise(x, y % 7, 3); }},
        {"smooth", 2560, 12 * band + 5,
         [](int x, int y) { return static_cast<uint8_t>((x + y) / 8 + Noise(x, y) % 4); }},
    };
    for (const Picture& p : cases) {
        const auto rows = Rows(p);
        for (int level : {1, 4}) {
            std::multiset<int> filters;
            CheckWrite(p, rows, level, {2, 3, 8}, &filters);
        }
    }
}

// The choices pay: a smooth field shrinks with its rows filtered, rows
// that repeat far apart shrink with zlib's fuller matching (their period
// crossing the bands), and level 0 stores everything.
TEST(PngWriterTest, FiltersAndFullerMatchingAreChosenWhereTheyGain) {
    std::string error;
    const auto pictures = Pictures();
    auto size = [&](const char* name, int level) {
        for (const Picture& p : pictures)
            if (std::string(p.name) == name)
                return Write(p, {level, 4}, &error).size();
        return size_t{0};
    };
    const size_t raw = static_cast<size_t>(pictures[1].height) * 2561;
    EXPECT_GT(size("smooth", 0), raw);
    EXPECT_LT(size("smooth", 2) * 2, size("smooth", 1));
    EXPECT_LT(size("repeating", 4) * 3, size("repeating", 1));
    EXPECT_LE(size("repeating", 9), size("repeating", 4));
}

// A sink that fails at its nth byte, as a disk fills: the failure comes
// back, with the sink's message, from the call that wrote it and from every
// call after it, nothing more is handed to the sink, and the workers stop.
TEST(PngWriterTest, AFailedWriteEndsTheImageAtAnyPoint) {
    const auto pictures = Pictures();
    const Picture& p = pictures[1];
    std::string error;
    const size_t total = Write(p, {4, 4}, &error).size();
    ASSERT_GT(total, 0u) << error;
    const auto rows = Rows(p);
    for (size_t failAt :
         {size_t{0}, size_t{8}, size_t{33}, size_t{40}, total / 2, total - 12, total - 1}) {
        SCOPED_TRACE("the write of byte " + std::to_string(failAt) + " of " +
                     std::to_string(total) + " fails");
        size_t taken = 0;
        int callsAfter = 0;
        PngWriter writer([&](const uint8_t*, size_t size, std::string* why) {
            if (taken > failAt)
                callsAfter++;
            if (taken + size > failAt) {
                taken = failAt + 1;
                *why = "Disk Is Full (No space left on device)";
                return false;
            }
            taken += size;
            return true;
        });
        bool ok = writer.Begin(p.width, p.height, {4, 4}, &error);
        for (size_t y = 0; ok && y < rows.size(); y++)
            ok = writer.WriteRow(rows[y].data(), &error);
        ok = ok && writer.Finish(&error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Disk Is Full (No space left on device)");
        error.clear();
        EXPECT_FALSE(writer.WriteRow(rows[0].data(), &error));
        EXPECT_EQ(error, "Disk Is Full (No space left on device)");
        EXPECT_FALSE(writer.Finish(&error));
        EXPECT_EQ(callsAfter, 0);
    }
}

// A picture given up half-way (its source failed), ended early, given too
// many rows or none: the writer says so, or is simply dropped, its workers
// stopping with it.
TEST(PngWriterTest, AnImageCutShortOrOverlongIsRefused) {
    const auto pictures = Pictures();
    const Picture& p = pictures[0];
    const auto rows = Rows(p);
    auto sink = [](const uint8_t*, size_t, std::string*) { return true; };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::string error;
        {
            PngWriter dropped(sink);
            ASSERT_TRUE(dropped.Begin(p.width, p.height, {9, threads}, &error));
            for (size_t y = 0; y < rows.size() / 2; y++)
                ASSERT_TRUE(dropped.WriteRow(rows[y].data(), &error)) << error;
        }
        PngWriter early(sink);
        ASSERT_TRUE(early.Begin(p.width, p.height, {4, threads}, &error));
        ASSERT_TRUE(early.WriteRow(rows[0].data(), &error));
        EXPECT_FALSE(early.Finish(&error));
        EXPECT_EQ(error, "cannot write the image (rows missing)");

        PngWriter empty(sink);
        EXPECT_FALSE(empty.Begin(0, 5, {4, threads}, &error));
        EXPECT_EQ(error, "cannot write the image (it has no pixels)");

        PngWriter overlong(sink);
        ASSERT_TRUE(overlong.Begin(p.width, 2, {4, threads}, &error));
        ASSERT_TRUE(overlong.WriteRow(rows[0].data(), &error));
        ASSERT_TRUE(overlong.WriteRow(rows[1].data(), &error));
        EXPECT_FALSE(overlong.WriteRow(rows[2].data(), &error));
        EXPECT_EQ(error, "cannot write the image (more rows than its height)");
    }
}

// Threads only where there are bands to share among them, and never more
// than the bands.
TEST(PngWriterTest, ThreadsOnlyForPicturesOfSeveralBands) {
    const int band = PngWriter::RowsPerBand(2560);
    struct {
        int width, height, threads, expected;
    } cases[] = {
        {2560, band, 8, 0},   {2560, band + 1, 8, 2},
        {2560, 32767, 1, 0},  {2560, 32767, 4, 4},
        {2560, 32767, 64, 8}, {2560, 3 * band, 16, 3},
        {1, 100, 8, 0},       {1, PngWriter::RowsPerBand(1) * 5, 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.threads) + " threads");
        EXPECT_EQ(PngWriter::WorkerThreads(c.width, c.height, c.threads), c.expected);
    }
}

}  // namespace
