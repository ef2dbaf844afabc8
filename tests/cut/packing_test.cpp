// The picture buffer's pixel packing without a display: the picture format
// is set by hand, as the display or a pasted bitmap would set it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cut.h"

namespace {

// The picture format of a display with `bits` bits per pixel and `colors`
// colours, under a conversion mode.
void UseFormat(int16_t bits, int16_t planes, int16_t colors, int16_t mode) {
    picBitsPerPixel = bits;
    picPlanes = planes;
    pixelsPerByte = static_cast<int16_t>(8 / bits);
    deviceColors = colors;
    convMode = mode;
    SetPixelMask();
}

std::vector<BYTE> Pack(std::vector<BYTE> row, int16_t* result, size_t bufferSize = 64,
                       BYTE fill = 0) {
    std::vector<BYTE> buffer(bufferSize, fill);
    *result = PackLine(buffer.data(), row.data(), static_cast<int16_t>(row.size() - 1));
    return buffer;
}

TEST(PixelMask, HoldsTheLowBitsOfAPixel) {
    for (auto [bits, mask] : {std::pair{1, 0x0001}, {2, 0x0003}, {4, 0x000F}, {8, 0x00FF}}) {
        UseFormat(static_cast<int16_t>(bits), 1, 2, IDM_MODEA);
        EXPECT_EQ(pixelMask, mask) << bits << " bits per pixel";
    }
}

TEST(ConversionModes, MapEachByte) {
    struct Case {
        int16_t mode, bits, planes, colors;
        BYTE in, out;
    };
    const Case cases[] = {
        {IDM_MODEA, 1, 1, 2, 0, 0},
        {IDM_MODEA, 1, 1, 2, 1, 1},
        {IDM_MODEA, 1, 1, 2, 255, 1},
        {IDM_MODEC, 1, 1, 2, 127, 0},
        {IDM_MODEC, 1, 1, 2, 128, 1},
        {IDM_MODEC, 1, 1, 2, 255, 1},
        {IDM_MODEC, 1, 1, 2, 0, 0},
        {IDM_MODEB, 1, 4, 16, 20, 4},
        {IDM_MODEB, 1, 4, 16, 0x83, 3},
        {IDM_MODEB, 1, 1, 2, 0xFF, 1},
        {IDM_MODEB, 1, 1, 2, 0xFE, 0},
        {IDM_MODEB, 8, 1, 256, 200, 200},
        // A display that reports no colours: 2 to the power of its bits
        // per pixel times planes, at most 256.
        {IDM_MODEB, 1, 4, 0, 20, 4},
        {IDM_MODEB, 1, 1, 0, 3, 1},
        {IDM_MODEB, 8, 1, 0, 200, 200},
        {IDM_MODEB, 8, 4, 0, 255, 255},
        {IDM_MODEB, 2, 1, -1, 7, 3},
        {IDM_MODEB, 1, 1, -16, 6, 0},
    };
    for (const Case& c : cases) {
        UseFormat(c.bits, c.planes, c.colors, c.mode);
        BYTE row[2] = {c.in, c.in};
        MapPixels(row, 0);
        EXPECT_EQ(row[0], c.out) << "mode " << c.mode << " colours " << c.colors << " value "
                                 << int(c.in);
        EXPECT_EQ(row[1], c.in) << "a pixel past lastIndex is left alone";
    }
}

// Worked rows at each depth: the packed bytes, the count returned, and the
// row unpacked again.
TEST(PackLine, PacksFromTheTopBitsAtEachDepth) {
    struct Case {
        int16_t bits;
        std::vector<BYTE> pixels;
        std::vector<BYTE> bytes;
    };
    const std::vector<Case> cases = {
        {1, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, {0xB1, 0xC0}},
        {1, std::vector<BYTE>(17, 1), {0xFF, 0xFF, 0x80}},
        {2, {0, 1, 2, 3, 3}, {0x1B, 0xC0}},
        {4, {0xA, 0x7, 0x1}, {0xA7, 0x10}},
        {8, {0x00, 0x7F, 0xFF}, {0x00, 0x7F, 0xFF}},
    };
    for (const Case& c : cases) {
        // Mode B over as many colours as a pixel holds passes values as they are.
        UseFormat(c.bits, 1, static_cast<int16_t>(1 << c.bits), IDM_MODEB);
        int16_t n = 0;
        std::vector<BYTE> buffer = Pack(c.pixels, &n);
        ASSERT_EQ(n, static_cast<int16_t>(c.bytes.size())) << c.bits << " bits";
        EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + n), c.bytes)
            << c.bits << " bits";
        std::vector<BYTE> back(c.pixels.size(), 0xEE);
        EXPECT_EQ(UnpackLine(buffer.data(), back.data(), static_cast<int16_t>(back.size() - 1)), n);
        EXPECT_EQ(back, c.pixels) << c.bits << " bits";
    }
}

TEST(PackLine, UnpacksFourBitPixelsOfOneByte) {
    UseFormat(4, 1, 16, IDM_MODEA);
    BYTE byte = 0xA7;
    BYTE row[2] = {0, 0};
    EXPECT_EQ(UnpackLine(&byte, row, 1), 1);
    EXPECT_EQ(row[0], 0x0A);
    EXPECT_EQ(row[1], 0x07);
}

TEST(PackLine, EmptyRowTakesOneByteAndTwoAfterStepping) {
    UseFormat(1, 1, 2, IDM_MODEA);
    std::vector<BYTE> buffer(4, 0xFF);
    BYTE row[1] = {0x55};
    EXPECT_EQ(PackLine(buffer.data(), row, -1), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0xFF);
    EXPECT_EQ(NextRowOffset(0, 1), 2);
    EXPECT_EQ(UnpackLine(buffer.data(), row, -1), 1);
    EXPECT_EQ(row[0], 0x55);
}

// A row that ends on a byte boundary clears the byte after it (the next
// row's first byte or the pad); one that does not leaves the pad alone.
TEST(PackLine, ClearsTheByteAfterAWholeRow) {
    UseFormat(1, 1, 2, IDM_MODEA);
    int16_t n = 0;
    std::vector<BYTE> buffer = Pack(std::vector<BYTE>(16, 9), &n, 4, 0xAA);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(buffer, (std::vector<BYTE>{0xFF, 0xFF, 0x00, 0xAA}));
    buffer = Pack(std::vector<BYTE>(17, 9), &n, 4, 0xAA);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(buffer, (std::vector<BYTE>{0xFF, 0xFF, 0x80, 0xAA}));
}

TEST(RowStepping, EveryRowStartsAtAnEvenOffset) {
    EXPECT_EQ(NextRowOffset(0, 1), 2);
    EXPECT_EQ(NextRowOffset(0, 2), 2);
    EXPECT_EQ(NextRowOffset(0, 3), 4);
    EXPECT_EQ(NextRowOffset(65534, 3), 65538);
    EXPECT_EQ(NextRowOffset(131070, 126), 131196);
}

// A Mode B value wider than a pixel is not cut to the pixel's bits: at one
// bit per pixel with 16 colours, 3 and 3 give 0x80, then 0xC0.
TEST(PackLine, ModeBValuesWiderThanAPixelSmearIntoTheirNeighbours) {
    UseFormat(1, 4, 16, IDM_MODEB);
    int16_t n = 0;
    std::vector<BYTE> buffer = Pack({3}, &n);
    EXPECT_EQ(buffer[0], 0x80);
    buffer = Pack({3, 3}, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(buffer[0], 0xC0);
    // 0x83 -> 3 in the third slot sets bits 6 and 5; 20 -> 4 in the fourth
    // sets bit 6 again, not bit 4.
    buffer = Pack({0, 0, 0x83, 20}, &n);
    EXPECT_EQ(buffer[0], 0x60);
}

TEST(BufferSize, FollowsTheFormula) {
    struct Case {
        int16_t width, height, bits, planes;
        LONG size;
    };
    const Case cases[] = {
        {640, 200, 1, 1, 16200}, {640, 200, 1, 4, 64800},  {1000, 500, 1, 4, 252000},
        {100, 50, 1, 1, 700},    {640, 200, 8, 1, 131000}, {10, 3, 4, 1, 36},
        {10, 3, 2, 1, 18},       {1, 1, 1, 1, 2},          {2560, 32767, 8, 1, 84375025},
    };
    for (const Case& c : cases) {
        UseFormat(c.bits, c.planes, 2, IDM_MODEA);
        picWidth = c.width;
        picHeight = c.height;
        EXPECT_EQ(PictureBufferSize(c.planes), c.size) << c.width << " x " << c.height;
    }
    // No pixel, or no pixels per byte: no buffer.
    UseFormat(1, 1, 2, IDM_MODEA);
    picWidth = 0;
    picHeight = 10;
    EXPECT_EQ(PictureBufferSize(1), 0);
    picWidth = 10;
    pixelsPerByte = 0;
    EXPECT_EQ(PictureBufferSize(1), 0);
}

// Rows of 1000 pixels, 126 bytes each, packed one after another over
// 252000 bytes: the rows that cross each 64 KB boundary come back whole.
TEST(PackLine, RowsAcrossSixtyFourKilobytes) {
    for (int16_t bits : {1, 8}) {
        UseFormat(bits, 1, static_cast<int16_t>(bits == 8 ? 256 : 2), IDM_MODEB);
        picWidth = 1000;
        picHeight = static_cast<int16_t>(bits == 8 ? 300 : 2000);
        std::vector<BYTE> buffer(static_cast<size_t>(PictureBufferSize(1)));
        std::mt19937 rng(bits);
        std::vector<std::vector<BYTE>> rows(picHeight, std::vector<BYTE>(1000));
        for (auto& row : rows)
            for (BYTE& v : row)
                v = static_cast<BYTE>(rng() % (bits == 8 ? 256 : 2));
        LONG position = 0;
        int crossings = 0;
        for (auto row : rows) {
            int16_t n = PackLine(buffer.data() + position, row.data(), 999);
            ASSERT_EQ(n, bits == 8 ? 1000 : 125);
            if (position / 65536 != (position + n - 1) / 65536)
                ++crossings;
            position = NextRowOffset(position, n);
            ASSERT_LE(position, static_cast<LONG>(buffer.size()));
        }
        EXPECT_GE(crossings, 3) << bits << " bits";
        position = 0;
        for (const auto& row : rows) {
            std::vector<BYTE> back(1000);
            int16_t n = UnpackLine(buffer.data() + position, back.data(), 999);
            ASSERT_EQ(back, row) << "row starting at " << position;
            position = NextRowOffset(position, n);
        }
    }
}

}  // namespace
