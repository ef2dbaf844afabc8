// libtiff, loaded the first time a command needs it (a compressed TIFF
// written, a TIFF verified): loading it and the libraries it brings costs
// about 3.5 ms, more than most commands' own work, so no other command
// waits for it.
#ifndef ZENDRY_CUTTOOL_TIFF_LIBRARY_H
#define ZENDRY_CUTTOOL_TIFF_LIBRARY_H

#include <tiffio.h>

#include <string>

namespace cuttool {

// The routines of libtiff that cuttool calls, under their own names
// without the TIFF prefix.
struct TiffCalls {
    decltype(&::TIFFClientOpen) ClientOpen;
    decltype(&::TIFFOpen) Open;
    decltype(&::TIFFClose) Close;
    decltype(&::TIFFCleanup) Cleanup;
    decltype(&::TIFFFlush) Flush;
    decltype(&::TIFFSetField) SetField;
    decltype(&::TIFFGetField) GetField;
    decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;
    decltype(&::TIFFDefaultStripSize) DefaultStripSize;
    decltype(&::TIFFWriteEncodedStrip) WriteEncodedStrip;
    decltype(&::TIFFWriteRawStrip) WriteRawStrip;
    decltype(&::TIFFScanlineSize) ScanlineSize;
    decltype(&::TIFFReadScanline) ReadScanline;
    decltype(&::TIFFIsTiled) IsTiled;
    decltype(&::TIFFSetErrorHandler) SetErrorHandler;
    decltype(&::TIFFSetWarningHandler) SetWarningHandler;
};

// Loads libtiff, once for the process (several threads may ask at once):
// false, with *error ("cannot load libtiff.so.6 (why)"), when it or one of
// its routines cannot be found.
bool LoadTiffLibrary(std::string* error);

// Its routines, once LoadTiffLibrary has returned true.
const TiffCalls& Tiff();

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_TIFF_LIBRARY_H
