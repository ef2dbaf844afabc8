// Soak of the clipboard utility: 2 000 cycles in one run of cut (WinMain
// under Qt's offscreen platform, the cycles run from its message loop),
// each a load of a CUT file, a paint, a copy, a paste, a paste of another
// program's image, and a save over the same file (the replace question
// answered Yes). Memory, descriptors, open files, memory blocks and
// drawing objects are measured before the first cycle, after a warm-up
// and at the end; the run fails when the end differs from the warm-up or
// a cycle did not succeed.
//
//   soak_cut [CYCLES]
#include <stdlib.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <string>

#include "cut.h"
#include "gdi/gdiobjects.h"
#include "platform.h"
#include "soak.h"
#include "testing.h"

namespace {

long boxesShown = 0;  // other than the replace question

size_t DrawingObjects() {
    size_t n = 0;
    zplatform::Bitmaps().ForEach(
        [&n](uint16_t, const zplatform::Bitmap& bm) { n += bm.stock ? 0 : 1; });
    return n + zplatform::DCs().size();
}

QByteArray OtherProgramsImage() {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            image.setPixel(x, y, ((x / 7) ^ (y / 5)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One cycle; false when a step failed.
bool Cycle(const QByteArray& png) {
    lstrcpy(currentFileName, "GOOD.CUT");
    if (ReadCutFile(currentFileName) != 1)
        return false;
    InvalidateRect(hwndMain, NULL, TRUE);
    UpdateWindow(hwndMain);
    if (CopyToClipboard() != 1 || PasteFromClipboard() != 1)
        return false;
    auto* offered = new QMimeData;
    offered->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(offered);
    if (PasteFromClipboard() != 1 || picWidth != 300)
        return false;
    InvalidateRect(hwndMain, NULL, TRUE);
    UpdateWindow(hwndMain);
    lstrcpy(currentFileName, "SAVED.CUT");
    return WriteCutFile(currentFileName) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::atol(argv[1]) : 2000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int programArgc = 1;
    if (!zplatform::Start(programArgc, argv, zplatform::HostMode::Windowed)) {
        std::fputs("soak_cut: the platform's host did not start\n", stderr);
        return 2;
    }
    soak::ScratchDir dir;
    zplatform::testing::SetMessageBoxResponder(
        [](const zplatform::testing::MessageBoxCall& box) -> int16_t {
            if ((box.style & 0x0F) == MB_YESNO)
                return IDYES;  // replace the saved file
            boxesShown++;
            std::fprintf(stderr, "soak_cut: %s\n", box.text.c_str());
            return (box.style & 0x0F) == MB_OK ? IDOK : IDNO;
        });
    HANDLE hInst = zplatform::RegisterModule(&programResources);
    if (!soak::WritePicture("GOOD.CUT", 640, 200)) {
        std::fputs("soak_cut: cannot write the picture\n", stderr);
        return 2;
    }
    const QByteArray png = OtherProgramsImage();

    long done = 0;
    soak::Usage start{}, warm{}, end{};
    const long warmUp = cycles < 20 ? cycles : 20;
    std::function<void()> work = [&] {
        if (hwndMain == 0 || !IsWindow(hwndMain)) {
            QTimer::singleShot(1, work);
            return;
        }
        start = soak::Measure(DrawingObjects());
        for (long i = 0; i < cycles; i++) {
            if (i == warmUp)
                warm = soak::Measure(DrawingObjects());
            if (!Cycle(png))
                break;
            done++;
        }
        end = soak::Measure(DrawingObjects());
        DiscardPicture(FALSE);
        PostMessage(hwndMain, WM_CLOSE, 0, 0);
    };
    QTimer::singleShot(0, work);
    WinMain(hInst, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);

    std::printf(
        "soak_cut: %ld of %ld cycles of load, paint, copy, paste, paste of another "
        "program's image, paint, save\n",
        done, cycles);
    soak::Print("before the first:", start);
    soak::Print(("after " + std::to_string(warmUp) + ":").c_str(), warm);
    soak::Print(("after " + std::to_string(done) + ":").c_str(), end);
    bool flat = soak::Flat(warm, end, 1024);
    return flat && done == cycles && boxesShown == 0 ? 0 : 1;
}
