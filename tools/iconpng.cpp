// iconpng: the program's own icon resource as PNG files for the desktop's
// icon theme, made at build time so the art has one source. Linked with one
// program's resource tables, it writes DIR/NxN/apps/NAME.png for each size
// given, scaled from the icon by nearest neighbour, with the background
// transparent.
//
//   iconpng DIR NAME SIZE...
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources.h"

namespace {

// The pixel of an icon at x, y: where the AND mask is set the background
// shows (transparent); elsewhere the XOR mask gives black or white.
QRgb IconPixel(const IconResource& icon, int x, int y) {
    int i = y * (icon.width / 8) + x / 8;
    BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    if (icon.andMask[i] & bit)
        return qRgba(0, 0, 0, 0);
    return (icon.xorMask[i] & bit) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: iconpng DIR NAME SIZE...\n", stderr);
        return 2;
    }
    if (programResources.iconCount < 1) {
        std::fputs("iconpng: the program has no icon\n", stderr);
        return 1;
    }
    const IconResource& icon = programResources.icons[0];
    for (int a = 3; a < argc; a++) {
        int size = std::atoi(argv[a]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "iconpng: bad size '%s'\n", argv[a]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++)
                image.setPixel(x, y,
                               IconPixel(icon, x * icon.width / size, y * icon.height / size));
        }
        std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path dir = std::filesystem::path(argv[1]) / sizeName / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string file = (dir / (std::string(argv[2]) + ".png")).string();
        if (!image.save(QString::fromStdString(file), "PNG")) {
            std::fprintf(stderr, "iconpng: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
