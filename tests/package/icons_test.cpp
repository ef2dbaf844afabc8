// The icons of the desktop's icon theme, made at build time: every size
// shows the programs' icon art, scaled by nearest neighbour, with the
// background transparent.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "iconart.h"

namespace {

// The colour the art gives at x, y of a size x size icon: '#' black, '.'
// white, ' ' transparent; where the overlay has a pixel, it counts.
QRgb Expected(const IconArt& art, const IconArt* overlay, int size, int x, int y) {
    int ax = x * ICON_SIZE / size, ay = y * ICON_SIZE / size;
    char c = art[ay][ax];
    if (overlay != nullptr && (*overlay)[ay][ax] != ' ')
        c = (*overlay)[ay][ax];
    if (c == ' ')
        return qRgba(0, 0, 0, 0);
    return c == '.' ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

TEST(IconsTest, EverySizeShowsTheProgramsArt) {
    struct Program {
        const char* name;
        const IconArt* overlay;
    } programs[] = {{"zendry-cut", nullptr}, {"zendry-tiff", &kTeeArt}};
    for (const Program& program : programs) {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            std::string s = std::to_string(size);
            std::string file =
                std::string(ICON_DIR) + "/" + s + "x" + s + "/apps/" + program.name + ".png";
            SCOPED_TRACE(file);
            QImage image(QString::fromStdString(file), "PNG");
            ASSERT_FALSE(image.isNull());
            ASSERT_EQ(image.size(), QSize(size, size));
            ASSERT_TRUE(image.hasAlphaChannel());
            image = image.convertToFormat(QImage::Format_ARGB32);
            int wrong = 0;
            for (int y = 0; y < size; y++) {
                for (int x = 0; x < size; x++) {
                    QRgb want = Expected(kScissorsArt, program.overlay, size, x, y);
                    QRgb got = image.pixel(x, y);
                    bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
                    wrong += !same;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
