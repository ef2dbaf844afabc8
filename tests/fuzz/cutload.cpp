// A CUT file loaded by the clipboard utility: the first byte picks the
// emulated display, the conversion mode and the colour setting, the rest is
// the file. A load either gives a picture of the header's size in a buffer
// of the size its format needs, or fails with one message and leaves no
// picture and the default name. A picture is then drawn under both colour
// settings (the bitmap never reads past the buffer) and saved, and the
// saved file loads again (a save that would cut rows short asks first,
// and is answered Yes). Nothing stays open or allocated.
#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "cut.h"
#include "cutsupport.h"
#include "fuzz.h"

using zfuzz::Check;

int FuzzCutLoad(const uint8_t* data, size_t size) {
    cutfuzz::Setup();
    if (size < 1)
        return 0;
    cutfuzz::ChooseDisplay(data[0] % 3);
    static const int16_t modes[3] = {IDM_MODEA, IDM_MODEB, IDM_MODEC};
    convMode = modes[(data[0] / 3) % 3];
    colorSetting = (data[0] / 9) % 2 == 0 ? IDM_MONOCHROME : IDM_COLOR;
    std::string source = zfuzz::WriteScratchFile("IN.CUT", data + 1, size - 1);
    Check(source.size() < FILENAME_SIZE);
    const int16_t headerWidth = size >= 3 ? (int16_t)(data[1] | data[2] << 8) : 0;
    const int16_t headerHeight = size >= 5 ? (int16_t)(data[3] | data[4] << 8) : 0;

    lstrcpy(currentFileName, source.c_str());
    cutfuzz::errorsShown = 0;
    const int16_t loaded = ReadCutFile(currentFileName);
    cutfuzz::CheckNothingLeft();
    if (loaded != 1) {
        Check(loaded == 0 && cutfuzz::errorsShown == 1);
        Check(hPicture == 0 && picWidth == 0 && picHeight == 0);
        Check(std::strcmp(currentFileName, "CUT.CUT") == 0);
        return 0;
    }
    Check(cutfuzz::errorsShown == 0 && hPicture != 0);
    Check(picWidth == headerWidth && picHeight == headerHeight);
    Check((LONG)GlobalSize(hPicture) >=
          PictureBufferSize(colorSetting == IDM_COLOR ? picPlanes : 1));

    const int16_t setting = colorSetting;
    for (int16_t drawn : {IDM_MONOCHROME, IDM_COLOR}) {
        colorSetting = drawn;
        cutfuzz::Draw();
    }
    colorSetting = setting;

    std::string saved = zfuzz::ScratchDirectory() + "/SAVED.CUT";
    std::remove(saved.c_str());
    Check(WriteCutFile(const_cast<LPSTR>(saved.c_str())) == 1 && cutfuzz::errorsShown == 0);
    const int16_t width = picWidth, height = picHeight;
    lstrcpy(currentFileName, saved.c_str());
    Check(ReadCutFile(currentFileName) == 1 && cutfuzz::errorsShown == 0);
    Check(picWidth == width && picHeight == height);
    DiscardPicture(FALSE);
    cutfuzz::CheckNothingLeft();
    return 0;
}
