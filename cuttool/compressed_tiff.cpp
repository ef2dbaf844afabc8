// Compressed TIFF files through libtiff. ConvertFile reads, decodes and packs
// each row as it does for its own file and hands the packed row to the
// routines here in place of its writer's: the first opens a libtiff file on
// the converter's target handle (libtiff reads, writes and seeks through the
// platform's _l* calls); the rows are gathered into strips, a band of strips
// at a time, which the target's own codec encodes or, for a large picture,
// the platform's band threads encode each with a libtiff file of the same layout that
// writes nowhere, and which go to the target in order; the last step, before
// the converter commits the file, has libtiff write its directory. A write
// that falls short (a full disk) stops every later write, and the converter
// removes the file.
#include "compressed_tiff.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "tiff.h"
#include "tiff_library.h"
#include "windows.h"

namespace cuttool {
namespace {

// The file libtiff is writing, and what became of it.
TIFF* tiffFile = nullptr;
uint16_t compressionTag = COMPRESSION_NONE;
bool writeFailed = false;  // a write fell short: nothing more goes to the file
int writeErrno = 0;        // the errno that write left
std::mutex errorMutex;     // libtiff reports from the workers too
std::string libtiffError;  // the first error libtiff reported for the file

void CollectError(const char* module, const char* format, va_list args) {
    std::lock_guard<std::mutex> lock(errorMutex);
    if (!libtiffError.empty())
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    libtiffError = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
}

HFILE HandleOf(thandle_t handle) {
    return static_cast<HFILE>(reinterpret_cast<intptr_t>(handle));
}

// The largest transfer one _lread or _lwrite makes.
constexpr tmsize_t kTransferMax = 0x8000;

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    tmsize_t done = 0;
    while (done < size && !writeFailed) {
        WORD part = static_cast<WORD>(std::min(size - done, kTransferMax));
        WORD n = _lread(HandleOf(handle), static_cast<LPSTR>(buffer) + done, part);
        if (n == static_cast<WORD>(-1))
            return done > 0 ? done : -1;
        done += n;
        if (n < part)
            break;
    }
    return done;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    tmsize_t done = 0;
    while (done < size && !writeFailed) {
        WORD part = static_cast<WORD>(std::min(size - done, kTransferMax));
        errno = 0;
        WORD n = _lwrite(HandleOf(handle), static_cast<LPCSTR>(buffer) + done, part);
        if (n != part) {
            writeFailed = true;
            writeErrno = errno;
            if (n != static_cast<WORD>(-1))
                done += n;
            break;
        }
        done += n;
    }
    return done;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    const auto signedOffset = static_cast<int64_t>(offset);
    if (writeFailed || signedOffset > 0x7FFFFFFF || signedOffset < -0x7FFFFFFF)
        return static_cast<toff_t>(-1);
    errno = 0;
    LONG at =
        _llseek(HandleOf(handle), static_cast<LONG>(signedOffset), static_cast<int16_t>(whence));
    if (at < 0) {
        // The file's bytes go out before it seeks: a failed seek of the
        // file written from its start is a write that fell short.
        writeFailed = true;
        writeErrno = errno;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(at);
}

// The converter closes its target itself.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    HFILE h = HandleOf(handle);
    LONG at = _llseek(h, 0, 1);
    LONG end = at < 0 ? -1 : _llseek(h, 0, 2);
    if (end < 0 || _llseek(h, at, 0) != at)
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(end);
}

int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// ---- strips encoded on worker threads ------------------------------------

// What every libtiff file of one picture shares: the target's and each
// worker's, so a strip encoded by a worker is the strip the target's own
// codec would make.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowsPerStrip = 1;
    uint16_t compression = COMPRESSION_NONE;
    size_t rowBytes = 0;  // of a packed row of width pixels
};

// The fields of a picture of layout that the codec reads.
bool SetPictureFields(TIFF* tif, const Layout& layout) {
    return Tiff().SetField(tif, TIFFTAG_IMAGEWIDTH, layout.width) &&
           Tiff().SetField(tif, TIFFTAG_IMAGELENGTH, layout.height) &&
           Tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, 1) &&
           Tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
           Tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
           Tiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           Tiff().SetField(tif, TIFFTAG_COMPRESSION, layout.compression) &&
           Tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
}

// One file's strips as the workers see them: its layout, and a number no
// other file of the process has, which tells a thread's encoder whether it
// was made for this file.
struct StripJob {
    uint64_t id = 0;
    Layout layout;
};

// The packed rows of a few strips in a row (a band: a worker's piece of
// work), and once encoded each strip's bytes, one after the other.
struct Band {
    const StripJob* job = nullptr;
    uint32_t firstStrip = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> encoded;
    std::vector<size_t> ends;  // where each strip's bytes end in encoded
    bool failed = false;
};

// Encodes the band's strips through tif's codec, one strip at a time; with
// markEnds, where each strip's bytes end in band.encoded (which tif's
// writes fill) is noted after it.
bool EncodeStrips(TIFF* tif, Band& band, const Layout& layout, bool markEnds) {
    const size_t stripBytes = layout.rowsPerStrip * layout.rowBytes;
    const size_t bytes = band.rows * layout.rowBytes;
    bool ok = true;
    for (size_t at = 0, i = 0; ok && at < bytes; at += stripBytes, i++) {
        const size_t n = std::min(stripBytes, bytes - at);
        ok = Tiff().WriteEncodedStrip(tif, band.firstStrip + static_cast<uint32_t>(i),
                                      band.raw.data() + at, static_cast<tmsize_t>(n)) >= 0;
        if (markEnds)
            band.ends.push_back(band.encoded.size());
    }
    return ok;
}

// A band of about this many bytes of packed rows (whole strips, at least one).
constexpr size_t kBandBytes = 64 * 1024;

// A libtiff file of the picture's layout that is no file: what its codec
// writes for a strip is gathered in the strip's encoded bytes, everything
// else (its header, its directory) goes nowhere.
class StripEncoder {
  public:
    explicit StripEncoder(const Layout& layout) {
        tif_ = Tiff().ClientOpen("strip", "wl", reinterpret_cast<thandle_t>(this), Read, Write,
                                 Seek, Close, Size, MapProc, UnmapProc);
        if (tif_ != nullptr && !SetPictureFields(tif_, layout)) {
            Tiff().Cleanup(tif_);
            tif_ = nullptr;
        }
    }
    ~StripEncoder() {
        if (tif_ != nullptr) {
            sink_ = nullptr;
            Tiff().Cleanup(tif_);
        }
    }
    StripEncoder(const StripEncoder&) = delete;
    StripEncoder& operator=(const StripEncoder&) = delete;

    bool Encode(Band& band, const Layout& layout) {
        if (tif_ == nullptr)
            return false;
        band.encoded.clear();
        band.ends.clear();
        sink_ = &band.encoded;
        const bool ok = EncodeStrips(tif_, band, layout, true);
        sink_ = nullptr;
        return ok;
    }

  private:
    static StripEncoder& Of(thandle_t h) { return *reinterpret_cast<StripEncoder*>(h); }
    static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
    static tmsize_t Write(thandle_t h, void* buffer, tmsize_t size) {
        StripEncoder& e = Of(h);
        if (e.sink_ != nullptr) {
            const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
            e.sink_->insert(e.sink_->end(), bytes, bytes + size);
        }
        e.at_ += static_cast<toff_t>(size);
        e.end_ = std::max(e.end_, e.at_);
        return size;
    }
    static toff_t Seek(thandle_t h, toff_t offset, int whence) {
        StripEncoder& e = Of(h);
        e.at_ = (whence == SEEK_END ? e.end_ : whence == SEEK_CUR ? e.at_ : 0) + offset;
        return e.at_;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return Of(h).end_; }

    TIFF* tif_ = nullptr;
    std::vector<uint8_t>* sink_ = nullptr;
    toff_t at_ = 0;
    toff_t end_ = 0;
};

// Each thread's encoder: the band routine is given nothing but the band,
// and the calling thread runs it too while it waits for the oldest band, so
// the encoder cannot belong to a worker; a libtiff file is used by one
// thread at a time, so it cannot be shared either. One for each thread,
// then, tagged with the job it was made for and made anew for another job:
// an encoder of an earlier file's layout is never used. The workers' go
// with their threads when the job ends; the calling thread's is let go
// when its job stops (StripPipeline::Stop).
struct ThreadEncoder {
    uint64_t job = 0;
    std::unique_ptr<StripEncoder> encoder;
};
thread_local ThreadEncoder threadEncoder;

StripEncoder* EncoderFor(const StripJob& job) {
    if (threadEncoder.encoder == nullptr || threadEncoder.job != job.id) {
        threadEncoder.encoder.reset();
        try {
            threadEncoder.encoder = std::make_unique<StripEncoder>(job.layout);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        threadEncoder.job = job.id;
    }
    return threadEncoder.encoder.get();
}

void FAR PASCAL EncodeBand(LPVOID lpBand) {
    Band& band = *static_cast<Band*>(lpBand);
    StripEncoder* encoder = EncoderFor(*band.job);
    band.failed = encoder == nullptr || !encoder->Encode(band, band.job->layout);
}

// The strips of one file: filled in order from the rows, a band of them at
// a time, encoded by the platform's band threads (or at once on the calling
// thread when they would not pay) and written to the target in the order
// they are taken back.
class StripPipeline {
  public:
    // The most threads that encode bands at once.
    static constexpr int kMaxWorkers = 8;

    void Start(TIFF* target, const Layout& layout, int threads) {
        Stop();
        static uint64_t jobs = 0;
        target_ = target;
        job_.id = ++jobs;
        job_.layout = layout;
        const size_t stripBytes = layout.rowsPerStrip * layout.rowBytes;
        bandRows_ = layout.rowsPerStrip *
                    static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / stripBytes));
        nextRow_ = 0;
        const uint32_t bands = (layout.height + bandRows_ - 1) / bandRows_;
        // A worker is worth its start only with a few bands of its own.
        const int workers = std::min<int>({threads, kMaxWorkers, static_cast<int>(bands / 2)});
        if (workers >= 2) {
            hBands_ = BeginBands(static_cast<int16_t>(workers), EncodeBand);
            if (hBands_ != 0 && GetBandWorkers(hBands_) < 1) {
                // No thread started: the target's own codec does it all.
                EndBands(hBands_);
                hBands_ = 0;
            }
        }
        // No more bands are in memory at once: one being filled, and two for
        // each worker and one more in flight. While the calling thread waits
        // for the oldest it encodes a queued band itself, and queues nothing
        // until that is done: each worker has a second band meanwhile (with
        // one, the workers stood idle and a picture took a third longer).
        slotCount_ = hBands_ == 0 ? 1 : 2 * GetBandWorkers(hBands_) + 2;
        slots_.clear();
        idle_.clear();
        inFlight_ = 0;
        filling_ = nullptr;
    }

    // Adds the next packed row (at least rowBytes bytes).
    bool PutRow(const BYTE* row) {
        if (filling_ == nullptr && !Acquire())
            return false;
        Band& b = *filling_;
        std::memcpy(b.raw.data() + b.rows * job_.layout.rowBytes, row, job_.layout.rowBytes);
        b.rows++;
        nextRow_++;
        if (b.rows == bandRows_ || nextRow_ == job_.layout.height)
            return HandOn();
        return true;
    }

    // Writes every band still in flight, in order.
    bool Drain() {
        while (inFlight_ > 0) {
            if (!WriteOldest())
                return false;
        }
        return true;
    }

    // Ends the job: bands not begun are dropped, those being encoded are
    // finished first, and no encoder of it is left on any thread. (Not run
    // at the process's end: the band jobs are ended before this object.)
    void Stop() {
        if (hBands_ != 0)
            EndBands(hBands_);
        hBands_ = 0;
        inFlight_ = 0;
        threadEncoder.encoder.reset();
    }

  private:
    bool Acquire() {
        if (idle_.empty() && static_cast<int>(slots_.size()) < slotCount_) {
            try {
                slots_.push_back(std::make_unique<Band>());
                slots_.back()->raw.resize(bandRows_ * job_.layout.rowBytes);
            } catch (const std::bad_alloc&) {
                return false;
            }
            idle_.push_back(slots_.back().get());
        }
        while (idle_.empty()) {
            if (!WriteOldest())
                return false;
        }
        filling_ = idle_.back();
        idle_.pop_back();
        filling_->job = &job_;
        filling_->firstStrip = (nextRow_ / job_.layout.rowsPerStrip);
        filling_->rows = 0;
        filling_->failed = false;
        return true;
    }

    bool HandOn() {
        Band* b = filling_;
        filling_ = nullptr;
        if (hBands_ == 0) {
            // The target's own codec, strip by strip.
            const bool ok = EncodeStrips(target_, *b, job_.layout, false);
            idle_.push_back(b);
            return ok;
        }
        if (!QueueBand(hBands_, b))
            return false;
        inFlight_++;
        return true;
    }

    // Takes the oldest band in flight back, once encoded, and writes its
    // strips.
    bool WriteOldest() {
        Band* b = static_cast<Band*>(TakeBand(hBands_));
        if (b == nullptr)
            return false;
        inFlight_--;
        bool ok = !b->failed;
        for (size_t i = 0, begin = 0; ok && i < b->ends.size(); begin = b->ends[i], i++)
            ok = Tiff().WriteRawStrip(target_, b->firstStrip + static_cast<uint32_t>(i),
                                      b->encoded.data() + begin,
                                      static_cast<tmsize_t>(b->ends[i] - begin)) >= 0;
        idle_.push_back(b);
        return ok;
    }

    TIFF* target_ = nullptr;
    StripJob job_;
    uint32_t bandRows_ = 1;
    uint32_t nextRow_ = 0;
    HANDLE hBands_ = 0;
    int slotCount_ = 1;
    std::vector<std::unique_ptr<Band>> slots_;
    std::vector<Band*> idle_;
    int inFlight_ = 0;  // queued, not yet taken back
    Band* filling_ = nullptr;
};

StripPipeline pipeline;
int encodeThreads = 1;

// ---- the converter's writer procedures ------------------------------------

void Forget() {
    pipeline.Stop();
    if (tiffFile != nullptr) {
        writeFailed = true;  // whatever libtiff still holds stays out of the file
        Tiff().Cleanup(tiffFile);
        tiffFile = nullptr;
    }
}

BOOL WriteCompressedHeader(HFILE hFile, int16_t) {
    Forget();
    writeFailed = false;
    writeErrno = 0;
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        libtiffError.clear();
    }
    // The file is written from its start: it has to be a new file.
    if (_llseek(hFile, 0, 1) != 0) {
        std::lock_guard<std::mutex> lock(errorMutex);
        libtiffError = "the output cannot be written from its start (a pipe or a terminal?)";
        return FALSE;
    }
    TIFF* tif = Tiff().ClientOpen(
        sourceFileName, "wl", reinterpret_cast<thandle_t>(static_cast<intptr_t>(hFile)), ReadProc,
        WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
    if (tif == nullptr)
        return FALSE;
    tiffFile = tif;
    Layout layout;
    layout.width = static_cast<uint32_t>(picWidth);
    layout.height = static_cast<uint32_t>(picHeight);
    layout.compression = compressionTag;
    layout.rowBytes = (layout.width + 7) / 8;
    // Strips of about 8 KB of pixels, as libtiff proposes: each can be read
    // on its own, and there are few enough for their tables to stay small.
    bool ok = SetPictureFields(tif, layout);
    layout.rowsPerStrip = ok ? Tiff().DefaultStripSize(tif, 0) : 1;
    // The converter's directory besides: 300 by 300 per inch, the source's
    // name as the document name.
    ok = ok && Tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip) &&
         Tiff().SetField(tif, TIFFTAG_XRESOLUTION, 300.0) &&
         Tiff().SetField(tif, TIFFTAG_YRESOLUTION, 300.0) &&
         Tiff().SetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         Tiff().SetField(tif, TIFFTAG_DOCUMENTNAME, sourceFileName);
    if (!ok || writeFailed)
        return FALSE;
    pipeline.Start(tif, layout, encodeThreads);
    return TRUE;
}

int16_t WriteCompressedRow(HFILE, const BYTE* row, int16_t byteCount) {
    // The first ImageWidth pixels of the row are the file's (the converter
    // pads every row to at least as many bytes).
    if (tiffFile == nullptr || writeFailed || byteCount < 0 ||
        static_cast<size_t>(byteCount) < (static_cast<size_t>(picWidth) + 7) / 8)
        return 0;
    return pipeline.PutRow(row) && !writeFailed ? byteCount : 0;
}

BOOL FinishCompressedFile(HFILE) {
    if (tiffFile == nullptr)
        return FALSE;
    bool ok = pipeline.Drain() && !writeFailed;
    pipeline.Stop();
    ok = ok && Tiff().Flush(tiffFile) == 1 && !writeFailed;
    Tiff().Cleanup(tiffFile);
    tiffFile = nullptr;
    return ok ? TRUE : FALSE;
}

const TiffWriterProcs compressedWriter = {WriteCompressedHeader, WriteCompressedRow, NULL,
                                          FinishCompressedFile};

}  // namespace

namespace {

// Each compression's name and libtiff's tag for it.
const struct {
    const char* name;
    TiffCompression compression;
    uint16_t tag;
} kCompressions[] = {{"none", TiffCompression::kNone, COMPRESSION_NONE},
                     {"g4", TiffCompression::kG4, COMPRESSION_CCITTFAX4},
                     {"lzw", TiffCompression::kLzw, COMPRESSION_LZW},
                     {"deflate", TiffCompression::kDeflate, COMPRESSION_ADOBE_DEFLATE},
                     {"packbits", TiffCompression::kPackBits, COMPRESSION_PACKBITS}};

}  // namespace

bool ParseTiffCompression(const std::string& name, TiffCompression* compression) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& c : kCompressions) {
        if (lower == c.name) {
            *compression = c.compression;
            return true;
        }
    }
    return false;
}

bool UseTiffCompression(TiffCompression compression, int threads, std::string* error) {
    encodeThreads = threads;
    if (compression == TiffCompression::kNone) {
        lpTiffWriter = &tiffWriter;
        return true;
    }
    if (!LoadTiffLibrary(error))
        return false;
    for (const auto& c : kCompressions) {
        if (c.compression == compression)
            compressionTag = c.tag;
    }
    // libtiff's messages are kept for the failure they belong to, never
    // printed; its warnings say nothing about a file it writes.
    Tiff().SetErrorHandler(CollectError);
    Tiff().SetWarningHandler(nullptr);
    lpTiffWriter = &compressedWriter;
    return true;
}

std::string AbandonCompressedTiff(int* failedWriteErrno) {
    // A write that fell short is the converter's full disk; libtiff's words
    // matter only for a failure of its own.
    const bool shortWrite = writeFailed;
    *failedWriteErrno = shortWrite ? writeErrno : 0;
    Forget();
    std::lock_guard<std::mutex> lock(errorMutex);
    return shortWrite ? "" : libtiffError;
}

}  // namespace cuttool
