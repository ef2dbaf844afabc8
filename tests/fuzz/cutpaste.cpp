// Another program's image pasted by the clipboard utility: the first byte
// picks the emulated display, the colour setting before the paste and the
// type the rest of the bytes are offered as. A paste either gives a picture
// of the bitmap's size in a buffer that holds the bitmap's bits, or fails
// with one message. A picture is then drawn under both colour settings,
// copied to the clipboard and pasted back at the same size. Nothing stays
// open or allocated but what the clipboard keeps.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "cut.h"
#include "cutsupport.h"
#include "fuzz.h"
#include "gdi/surface.h"
#include "host/clipboard.h"
#include "host/qt.h"

using zfuzz::Check;

int FuzzCutPaste(const uint8_t* data, size_t size) {
    cutfuzz::Setup();
    if (size < 1)
        return 0;
    cutfuzz::ChooseDisplay(data[0] % 3);
    colorSetting = (data[0] / 3) % 2 == 0 ? IDM_MONOCHROME : IDM_COLOR;
    static const char* const types[3] = {"image/png", "image/bmp", "image/gif"};
    const QLatin1String type(types[(data[0] / 6) % 3]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), (qsizetype)(size - 1));
    // A header may declare less than the image holds: the decoded size is
    // what counts.
    QImage image;
    if (zfuzz::DeclaresLargeImage(data + 1, size - 1, types[(data[0] / 6) % 3] + 6) ||
        (zplatform::DecodeClipboardImage(bytes, type, zplatform::PictureSizeAllowed, &image) ==
             zplatform::ImageResult::Found &&
         zfuzz::IsLargeImage(image.size())))
        return 0;
    auto* offered = new QMimeData;
    offered->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(offered);

    cutfuzz::errorsShown = 0;
    const int16_t pasted = PasteFromClipboard();
    if (pasted != 1) {
        Check(pasted == 0 && cutfuzz::errorsShown == 1);
        DiscardPicture(FALSE);
        cutfuzz::CheckNothingLeft();
        return 0;
    }
    Check(cutfuzz::errorsShown == 0 && hPicture != 0 && picWidth >= 1 && picHeight >= 1);
    Check((LONG)GlobalSize(hPicture) >= PictureBufferSize(picPlanes));

    const int16_t setting = colorSetting;
    for (int16_t drawn : {IDM_MONOCHROME, IDM_COLOR}) {
        colorSetting = drawn;
        cutfuzz::Draw();
    }
    colorSetting = setting;

    const int16_t width = picWidth, height = picHeight;
    Check(CopyToClipboard() == 1 && cutfuzz::errorsShown == 0);
    Check(PasteFromClipboard() == 1 && cutfuzz::errorsShown == 0);
    Check(picWidth == width && picHeight == height);
    DiscardPicture(FALSE);
    cutfuzz::CheckNothingLeft();
    return 0;
}
