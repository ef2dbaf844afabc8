/*
 * Drives a complete program run inside the test process and works out separately what its window
 * and picture buffer should hold. SetUp registers the instance that Run hands to WinMain and
 * resets the globals that successive runs share. The window readers go through hwndMain, so they
 * are meant to be called from a step passed to Run, while the window exists. Mapped and then
 * PackedRows build an expected buffer from pixel values; IndexAt and ShowsIndices go the other
 * way, from buffer bits to the colours painted.
 */
#include "cuttest.h"

#include <stdlib.h>

#include <QClipboard>
#include <algorithm>
#include <QGuiApplication>
#include <cstring>
#include <map>

#include "cutcodec.h"

namespace cuttest {

DisplayInfo CurrentDisplay() {
    const char* name = getenv("ZENDRY_DISPLAY");
    std::string n = name != nullptr ? name : "ega";
    if (n == "mono")
        return {n, 1, 1, 2};
    if (n == "vga256")
        return {n, 1, 8, 256};
    // An unset or unrecognised name ends up here too. In each entry colors is 2 to the power
    // planes * bitsPixel, here 2^(4*1) = 16.
    return {"ega", 4, 1, 16};
}

void WriteCut(const std::string& name, const std::vector<std::vector<uint8_t>>& rows) {
    // The first row alone sets the width; no rows at all gives a 0 by 0 picture.
    int16_t width = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
    ztest::WriteBytes(name, ztest::MakeCut(width, static_cast<int16_t>(rows.size()), rows));
}

void CutTest::SetUp() {
    ztest::PlatformTest::SetUp();
    display = CurrentDisplay();
    instance = zplatform::RegisterModule(&programResources);
    ASSERT_NE(instance, 0);
    // The state a fresh process starts with.
    hwndMain = 0;
    hPicture = 0;
    picWidth = picHeight = 0;
    std::memset(currentFileName, 0, sizeof currentFileName);
    QGuiApplication::clipboard()->clear();
    BoxAnswers::Install();
    DialogAnswers::Install();
}

void CutTest::TearDown() {
    ztest::PlatformTest::TearDown();
    QGuiApplication::clipboard()->clear();
}

int16_t CutTest::Run(std::vector<ztest::ProgramStep> steps, std::vector<std::string> args,
                     HANDLE hPrev) {
    // The argument list as the start-up code builds it; the program may
    // upper-case its entries in place.
    std::vector<std::string> storage = {"cut"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, since a later insertion could move the
    // strings and leave them dangling.
    for (std::string& s : storage)
        argv.push_back(s.data());
    // The closing null is not counted in __argc: one argument gives __argc 2 and three entries in
    // argv.
    argv.push_back(nullptr);
    int16_t savedArgc = __argc;
    char** savedArgv = __argv;
    __argc = static_cast<int16_t>(storage.size());
    __argv = argv.data();
    int16_t result = ztest::RunProgram(WinMain, instance, hPrev, &hwndMain, std::move(steps));
    // Restored before returning, because __argv points into local vectors that end with this call.
    __argc = savedArgc;
    __argv = savedArgv;
    return result;
}

std::string CutTest::Title() {
    char text[80];
    GetWindowText(hwndMain, text, sizeof text);
    return text;
}

std::vector<zt::TextDrawn> CutTest::Repaint() {
    // The log is emptied first so that the result holds this paint alone; pumping then delivers
    // the paint before the log is read.
    zt::ClearTextsDrawn(hwndMain);
    InvalidateRect(hwndMain, NULL, TRUE);
    zt::PumpMessages();
    return zt::TextsDrawn(hwndMain);
}

std::vector<std::string> CutTest::RepaintTexts() {
    std::vector<std::string> texts;
    for (const auto& t : Repaint())
        texts.push_back(t.text);
    return texts;
}

std::vector<WORD> CutTest::CheckedModes() {
    std::vector<WORD> checked;
    for (const auto& item : zt::MenuItems(GetSubMenu(GetMenu(hwndMain), MODEPOPUP)))
        if (item.checked)
            checked.push_back(item.id);
    return checked;
}

zt::MenuItemState CutTest::Item(WORD id) {
    HMENU menu = GetMenu(hwndMain);
    for (int popup = 0; popup < 3; ++popup)
        for (const auto& item : zt::MenuItems(GetSubMenu(menu, popup)))
            if (!item.separator && item.id == id)
                return item;
    // Records a failure without stopping the test, so the caller goes on with a default item.
    ADD_FAILURE() << "no menu item " << id;
    return {};
}

std::vector<std::string> CutTest::BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : boxes)
        texts.push_back(box.text);
    return texts;
}

std::vector<uint8_t> CutTest::PictureBytes() {
    std::vector<uint8_t> bytes;
    if (hPicture == 0)
        return bytes;
    LPSTR p = GlobalLock(hPicture);
    if (p == nullptr)
        return bytes;
    // Copies the whole block as GlobalSize reports it, while the lock still keeps the pointer
    // valid.
    bytes.assign(reinterpret_cast<uint8_t*>(p),
                 reinterpret_cast<uint8_t*>(p) + GlobalSize(hPicture));
    GlobalUnlock(hPicture);
    return bytes;
}

// With 16 colours, 18 becomes 1 under Mode A, 2 under Mode B (18 % 16) and 0 under the default
// threshold of 128. Mode B needs colors to be nonzero.
uint8_t Mapped(uint8_t v, WORD mode, int colors) {
    switch (mode) {
        case IDM_MODEA:
            return v != 0 ? 1 : 0;
        case IDM_MODEB:
            return static_cast<uint8_t>(v % colors);
        default:
            return v >= 128 ? 1 : 0;
    }
}

std::vector<uint8_t> PackedRows(const std::vector<std::vector<uint8_t>>& rows, int bitsPixel,
                                size_t size) {
    std::vector<uint8_t> buffer(size, 0);
    size_t position = 0;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            size_t bit = i * static_cast<size_t>(bitsPixel);
            // Pixel 10 at 1 bit lies in byte 1 with shift 8 - 1 - 2 = 5; at 8 bits the shift is 0.
            int shift = 8 - bitsPixel - static_cast<int>(bit % 8);
            // The OR relies on the zeroed buffer and on values that fit in bitsPixel bits, or they
            // would spill into a neighbour. A size too small for the rows makes at() throw.
            buffer.at(position + bit / 8) |= static_cast<uint8_t>(row[i] << shift);
        }
        size_t bytes = std::max<size_t>(1, (row.size() * static_cast<size_t>(bitsPixel) + 7) / 8);
        // Rounds the next row up to an even offset: 33 pixels at 1 bit take 5 bytes, so the row
        // after starts at 6. An empty row still takes 1 byte, hence 2.
        position += bytes + ((position + bytes) & 1);
    }
    return buffer;
}

CutContent ReadCut(const std::string& name) {
    CutContent content;
    std::vector<uint8_t> bytes = ztest::ReadBytes(name);
    // Low byte first, so 2D 00 reads as 45. It does no bounds check; each call must follow a size
    // test.
    auto word = [&](size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    if (bytes.size() < 6)
        return content;
    content.width = static_cast<int16_t>(word(0));
    content.height = static_cast<int16_t>(word(2));
    content.reserved = word(4);
    size_t at = 6;
    // Each row is a two-byte count followed by that many coded bytes. A file that ends early
    // returns with ok false but keeps the rows decoded so far.
    for (int y = 0; y < content.height; ++y) {
        if (at + 2 > bytes.size())
            return content;
        size_t count = static_cast<size_t>(word(at));
        at += 2;
        if (at + count > bytes.size())
            return content;
        std::vector<char> pixels(2560);
        int16_t last =
            DecodeCutLine(pixels.data(), 2560, reinterpret_cast<LPSTR>(bytes.data() + at),
                          static_cast<WORD>(count));
        // The codec's result is used as the index of the last pixel: 44 keeps 45 values, and -1
        // gives an empty row.
        content.rows.emplace_back(pixels.begin(), pixels.begin() + (last + 1));
        at += count;
    }
    content.ok = true;
    return content;
}

int IndexAt(const std::vector<uint8_t>& bits, int width, int height, int planes, int bitsPixel,
            int x, int y) {
    // Rounds up to whole 16-bit words: 37 pixels at 1 bit give 52 / 16 = 3 words, or 6 bytes.
    size_t rowBytes = static_cast<size_t>((width * bitsPixel + 15) / 16 * 2);
    size_t planeBytes = rowBytes * static_cast<size_t>(height);
    int index = 0;
    for (int p = 0; p < planes; ++p) {
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bitsPixel);
        size_t at =
            planeBytes * static_cast<size_t>(p) + rowBytes * static_cast<size_t>(y) + bit / 8;
        // A position past the end of the buffer counts as 0, so a short buffer is not read out of
        // bounds.
        int value = at < bits.size() ? bits[at] : 0;
        int shift = 8 - bitsPixel - static_cast<int>(bit % 8);
        // Plane p supplies bit p: at 1 bit per pixel, bits set in planes 0 and 2 alone give index
        // 5.
        index |= ((value >> shift) & ((1 << bitsPixel) - 1)) << p;
    }
    return index;
}

::testing::AssertionResult ShowsIndices(const QImage& image, int x, int y,
                                        const std::vector<std::vector<int>>& want) {
    // Two maps are needed to hold the pairing one to one: colorOf catches an index shown in two
    // colours, indexOf a colour shared by two indices. Actual colours are not checked, so a
    // picture with black and white swapped still passes.
    std::map<int, QRgb> colorOf;
    std::map<QRgb, int> indexOf;
    for (size_t row = 0; row < want.size(); ++row) {
        for (size_t col = 0; col < want[row].size(); ++col) {
            int px = x + static_cast<int>(col), py = y + static_cast<int>(row);
            if (!image.valid(px, py))
                return ::testing::AssertionFailure() << "(" << px << ", " << py << ") is outside";
            QRgb c = image.pixel(px, py);
            int index = want[row][col];
            auto known = colorOf.find(index);
            if (known != colorOf.end() && known->second != c)
                return ::testing::AssertionFailure()
                       << "index " << index << " shows two colours, at (" << px << ", " << py
                       << ")";
            auto other = indexOf.find(c);
            if (other != indexOf.end() && other->second != index)
                return ::testing::AssertionFailure()
                       << "indices " << other->second << " and " << index
                       << " show the same colour, at (" << px << ", " << py << ")";
            colorOf[index] = c;
            indexOf[c] = index;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace cuttest
