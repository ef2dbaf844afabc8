// libtiff found by its shared object's name (the one cuttool was built
// against) and its routines looked up by name.
#include "tiff_library.h"

#include <dlfcn.h>

#include <mutex>

namespace cuttool {
namespace {

// Load alone writes these three, inside the call_once below; afterwards they are only read. The
// pointers start null, so Tiff() gives nothing that can be called until a load has succeeded.
TiffCalls calls;
bool loaded = false;
std::string loadError;

// F is deduced from the field passed in, so the pointer gets the type that tiffio.h declares. The
// calls are chained with && in Load, so the first missing routine ends the search and is the one
// named in loadError.
template <class F>
bool Find(void* library, const char* name, F* routine) {
    *routine = reinterpret_cast<F>(dlsym(library, name));
    if (*routine == nullptr)
        loadError = std::string("cannot load " ZENDRY_LIBTIFF_SONAME " (") + name + " is missing)";
    return *routine != nullptr;
}

void Load() {
    // RTLD_NOW resolves every symbol here, so an unresolved one fails the load instead of a later
    // call. RTLD_LOCAL keeps libtiff's names out of the lookups of objects loaded later.
    void* library = dlopen(ZENDRY_LIBTIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        loadError = std::string("cannot load " ZENDRY_LIBTIFF_SONAME " (") +
                    (why != nullptr ? why : "not found") + ")";
        return;
    }
    // Kept to the end of the process.
    loaded = Find(library, "TIFFClientOpen", &calls.ClientOpen) &&
             Find(library, "TIFFOpen", &calls.Open) && Find(library, "TIFFClose", &calls.Close) &&
             Find(library, "TIFFCleanup", &calls.Cleanup) &&
             Find(library, "TIFFFlush", &calls.Flush) &&
             Find(library, "TIFFSetField", &calls.SetField) &&
             Find(library, "TIFFGetField", &calls.GetField) &&
             Find(library, "TIFFGetFieldDefaulted", &calls.GetFieldDefaulted) &&
             Find(library, "TIFFDefaultStripSize", &calls.DefaultStripSize) &&
             Find(library, "TIFFWriteEncodedStrip", &calls.WriteEncodedStrip) &&
             Find(library, "TIFFWriteRawStrip", &calls.WriteRawStrip) &&
             Find(library, "TIFFScanlineSize", &calls.ScanlineSize) &&
             Find(library, "TIFFReadScanline", &calls.ReadScanline) &&
             Find(library, "TIFFIsTiled", &calls.IsTiled) &&
             Find(library, "TIFFSetErrorHandler", &calls.SetErrorHandler) &&
             Find(library, "TIFFSetWarningHandler", &calls.SetWarningHandler);
}

}  // namespace

bool LoadTiffLibrary(std::string* error) {
    static std::once_flag once;
    // Threads that arrive during the load wait for it, so loaded and loadError are settled when
    // read below. Load returns normally on failure too, so a failed load is not tried again and
    // each later caller gets the same text.
    std::call_once(once, Load);
    if (!loaded)
        *error = loadError;
    return loaded;
}

const TiffCalls& Tiff() {
    return calls;
}

}  // namespace cuttool
