// The PNG writer: bands of rows filtered and deflated on worker threads,
// joined into one zlib stream.
//
// Every band but the last is a raw deflate stream ended by a sync flush (so
// it ends on a byte boundary with no final block), the last one ends the
// stream; the zlib header comes before the first and the Adler-32 of all
// filtered bytes, combined from the bands' own, after the last. A band's
// bytes depend only on its rows, the row above it, the band above's last
// filtered bytes and the level, never on which thread made them or when, so
// every thread count gives one file.
//
// The runs-only matching (zlib's Z_RLE) reaches one byte back, so a band
// compressed that way needs nothing of the band above and all of them can
// be compressed at once. The fuller matching gains from the band above's
// last 32 KiB as its dictionary: each band publishes that tail once its
// filters are chosen, before any fuller deflate of its own, so a band waits
// at most for its neighbour's choice, never for its neighbour's fuller
// compression.
#include "png_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "cutlinebits.h"
#include "worker_threads.h"

namespace cuttool {
namespace {

// The raw bytes of one band of rows (the band holds at least one row).
constexpr size_t kBandBytes = 256 * 1024;
// The most worker threads, which bounds the memory of bands in flight.
constexpr int kMaxWorkers = 8;
// Deflate's window: the dictionary a band takes from the band above.
constexpr size_t kWindow = 32 * 1024;
// Filtered rows are handed to zlib in pieces of about this size.
constexpr size_t kFeedBytes = 32 * 1024;
// A band of at most this many filtered bytes is tried every way in full;
// a larger one is judged by a sample.
constexpr size_t kSampledBytes = 64 * 1024;

const char kOutOfMemory[] = "cannot write the image (out of memory)";

// The sample of a value that a grey depth below 8 bits cannot hold exactly.
constexpr uint8_t kNoSample = 0x80;

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
constexpr int kFilters = 5;

// How the rows of a band are filtered: all alike, or each by the filter
// whose result is smallest as a sum of magnitudes (the bytes taken as
// signed), the usual guess of what deflate compresses best.
enum class RowFilters : uint8_t { None, Sub, Adaptive };

void PutBig32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    const int ab = pa <= pb ? a : b;
    const int best = pa <= pb ? pa : pb;
    return static_cast<uint8_t>(best <= pc ? ab : c);
}

// Row raw filtered against the row above it (zeros above the first row)
// into out: width bytes, after the filter's type byte.
void FilterRow(Filter filter, const uint8_t* raw, const uint8_t* above, int width, uint8_t* out) {
    const size_t n = static_cast<size_t>(width);
    switch (filter) {
        case kNone:
            std::memcpy(out, raw, n);
            break;
        case kSub:
            out[0] = raw[0];
            for (size_t x = 1; x < n; x++)
                out[x] = static_cast<uint8_t>(raw[x] - raw[x - 1]);
            break;
        case kUp:
            for (size_t x = 0; x < n; x++)
                out[x] = static_cast<uint8_t>(raw[x] - above[x]);
            break;
        case kAverage:
            out[0] = static_cast<uint8_t>(raw[0] - (above[0] >> 1));
            for (size_t x = 1; x < n; x++)
                out[x] = static_cast<uint8_t>(raw[x] - ((raw[x - 1] + above[x]) >> 1));
            break;
        case kPaeth:
            out[0] = static_cast<uint8_t>(raw[0] - above[0]);
            for (size_t x = 1; x < n; x++)
                out[x] = static_cast<uint8_t>(raw[x] -
                                              PaethPredictor(raw[x - 1], above[x], above[x - 1]));
            break;
    }
}

// The sum of the magnitudes of a filtered row's bytes taken as signed.
unsigned long Magnitude(const uint8_t* row, int width) {
    unsigned long sum = 0;
    for (int x = 0; x < width; x++)
        sum += row[x] < 128 ? row[x] : 256u - row[x];
    return sum;
}

// A byte buffer that grows without clearing what it adds, so only the part
// written takes memory.
class ByteBuffer {
  public:
    uint8_t* Data() { return data_.get(); }
    const uint8_t* Data() const { return data_.get(); }
    size_t Size() const { return size_; }
    size_t Room() const { return capacity_ - size_; }
    uint8_t* End() { return data_.get() + size_; }
    void Clear() { size_ = 0; }
    void Added(size_t n) { size_ += n; }
    void Swap(ByteBuffer& other) {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    // Room for at least `more` further bytes; false when memory is short.
    bool Reserve(size_t more) {
        if (Room() >= more)
            return true;
        size_t capacity = std::max(capacity_ * 2, size_ + std::max(more, size_t{16 * 1024}));
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown)
            return false;
        if (size_ != 0)
            std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
        return true;
    }

  private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace

// One band of rows on its way through the writer.
struct Band {
    int index = 0;
    int rows = 0;  // rows put so far
    bool last = false;
    std::unique_ptr<uint8_t[]> raw;  // rowsPerBand rows of width values
    std::vector<uint8_t> above;      // the raw row above the band's first
    // Set by the thread that compresses the band.
    ByteBuffer out;      // the band's deflate stream, the smallest found
    ByteBuffer scratch;  // a trial's stream
    RowFilters filters = RowFilters::None;
    uint32_t adler = 1;  // of the band's filtered bytes
    bool failed = false;
    bool done = false;  // under the writer's mutex
};

// What one thread needs to compress bands: its zlib streams and buffers.
//
// A band is first made with the runs-only matching, its rows filtered the
// way that compresses a sample of them best (the middle quarter of the
// band; every way in full for a small band or at the highest level). From
// level 2 the fuller matching of zlib at the level is tried on the same
// sample, with the rows before it as dictionary, and where it does better
// there the whole band is made that way too, and the smaller kept.
class BandCompressor {
  public:
    BandCompressor() = default;
    ~BandCompressor() {
        if (runsReady_)
            deflateEnd(&runs_);
        if (fullReady_)
            deflateEnd(&full_);
    }
    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;

    // Makes band.out with the runs-only matching (stored at level 0) and
    // chooses the band's filters; *tryFull says whether the fuller matching
    // is worth a try on the whole band. False when memory is short.
    bool Runs(Band& band, int width, int level, bool* tryFull);
    // The band made again with the fuller matching, with the band above's
    // tail as dictionary (none for the first band): kept when smaller.
    bool Full(Band& band, int width, int level, const std::vector<uint8_t>& dictionary);
    // The last filtered bytes of rows 0 to end - 1 of the band (the rows
    // above them too for the band's first rows: never past its own first
    // row), at most a window's worth, into *tail.
    bool Tail(const Band& band, int width, int end, std::vector<uint8_t>* tail);

  private:
    bool Prepare(int width);
    bool Ready(z_stream* z, bool* ready, int level, int strategy);
    // Filters row y of the band into out (type byte and width bytes).
    void Filtered(const Band& band, int width, int y, RowFilters filters, uint8_t* out);
    // Filters rows [from, to) of the band and deflates them into *out (after
    // what it holds), the last piece with `flush`; the Adler-32 of the
    // filtered bytes into *adler when it is not null.
    bool Compress(const Band& band, int width, RowFilters filters, int from, int to, int flush,
                  z_stream* z, ByteBuffer* out, uint32_t* adler);
    static bool Deflate(z_stream* z, const uint8_t* in, size_t size, int flush, ByteBuffer* out);

    z_stream runs_{};
    z_stream full_{};
    bool runsReady_ = false;
    bool fullReady_ = false;
    std::vector<uint8_t> feed_;        // filtered rows on their way to zlib
    std::vector<uint8_t> trial_;       // a row under each of the five filters
    std::vector<uint8_t> dictionary_;  // the rows before a sample
    ByteBuffer sample_;                // a sample's stream
};

// Whether the fuller matching is tried at a level, and its strategy: zlib's
// own advice, its filtered strategy for filtered rows.
bool TriesFull(int level) {
    return level >= 2;
}
int FullStrategy(RowFilters filters) {
    return filters == RowFilters::None ? Z_DEFAULT_STRATEGY : Z_FILTERED;
}

bool BandCompressor::Prepare(int width) {
    const size_t rowBytes = static_cast<size_t>(width) + 1;
    try {
        if (feed_.size() < kFeedBytes + rowBytes)
            feed_.resize(kFeedBytes + rowBytes);
        if (trial_.size() < kFilters * rowBytes)
            trial_.resize(kFilters * rowBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BandCompressor::Ready(z_stream* z, bool* ready, int level, int strategy) {
    if (!*ready) {
        if (deflateInit2(z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            return false;
        *ready = true;
        return true;
    }
    return deflateReset(z) == Z_OK && deflateParams(z, level, strategy) == Z_OK;
}

void BandCompressor::Filtered(const Band& band, int width, int y, RowFilters filters,
                              uint8_t* out) {
    const size_t w = static_cast<size_t>(width);
    const uint8_t* raw = band.raw.get() + static_cast<size_t>(y) * w;
    const uint8_t* above = y == 0 ? band.above.data() : raw - w;
    if (filters == RowFilters::None) {
        out[0] = kNone;
        std::memcpy(out + 1, raw, w);
        return;
    }
    if (filters == RowFilters::Sub) {
        out[0] = kSub;
        FilterRow(kSub, raw, above, width, out + 1);
        return;
    }
    int best = 0;
    unsigned long bestSum = 0;
    for (int f = 0; f < kFilters; f++) {
        uint8_t* row = trial_.data() + static_cast<size_t>(f) * (w + 1);
        FilterRow(static_cast<Filter>(f), raw, above, width, row);
        const unsigned long sum = Magnitude(row, width);
        if (f == 0 || sum < bestSum) {
            best = f;
            bestSum = sum;
        }
    }
    out[0] = static_cast<uint8_t>(best);
    std::memcpy(out + 1, trial_.data() + static_cast<size_t>(best) * (w + 1), w);
}

bool BandCompressor::Deflate(z_stream* z, const uint8_t* in, size_t size, int flush,
                             ByteBuffer* out) {
    z->next_in = const_cast<Bytef*>(in);
    z->avail_in = static_cast<uInt>(size);
    do {
        // Room for a flush's marker at every call, so none is written twice.
        if (out->Room() < 4096 && !out->Reserve(std::max(out->Size() / 2, size_t{4096})))
            return false;
        const size_t room = std::min(out->Room(), size_t{1} << 30);
        z->next_out = out->End();
        z->avail_out = static_cast<uInt>(room);
        const int result = deflate(z, flush);
        out->Added(room - z->avail_out);
        if (result == Z_STREAM_ERROR)
            return false;
    } while (z->avail_out == 0 || z->avail_in != 0);
    return true;
}

bool BandCompressor::Compress(const Band& band, int width, RowFilters filters, int from, int to,
                              int flush, z_stream* z, ByteBuffer* out, uint32_t* adler) {
    const size_t rowBytes = static_cast<size_t>(width) + 1;
    uint32_t sum = adler32(0, nullptr, 0);
    size_t used = 0;
    for (int y = from; y < to; y++) {
        Filtered(band, width, y, filters, feed_.data() + used);
        used += rowBytes;
        if (used >= kFeedBytes || y + 1 == to) {
            if (adler != nullptr)
                sum = adler32(sum, feed_.data(), static_cast<uInt>(used));
            if (!Deflate(z, feed_.data(), used, y + 1 < to ? Z_NO_FLUSH : flush, out))
                return false;
            used = 0;
        }
    }
    if (adler != nullptr)
        *adler = sum;
    return true;
}

bool BandCompressor::Runs(Band& band, int width, int level, bool* tryFull) {
    *tryFull = false;
    if (!Prepare(width))
        return false;
    const int runsLevel = level == 0 ? 0 : 1;
    const int runsStrategy = level == 0 ? Z_DEFAULT_STRATEGY : Z_RLE;
    const int bandFlush = band.last ? Z_FINISH : Z_SYNC_FLUSH;
    // Unfiltered rows keep runs as they are; the left neighbour turns a
    // smooth field into small numbers; a row's own choice suits pictures
    // that resemble the row above.
    static const RowFilters kTried[] = {RowFilters::None, RowFilters::Sub, RowFilters::Adaptive};
    const int tried = level <= 1 ? 1 : 3;
    const size_t bandBytes = static_cast<size_t>(band.rows) * (static_cast<size_t>(width) + 1);
    if (tried == 1 || level == kPngLevelMax || bandBytes <= kSampledBytes) {
        // Every way in full, the smallest kept.
        for (int i = 0; i < tried; i++) {
            uint32_t adler = 1;
            band.scratch.Clear();
            if (!Ready(&runs_, &runsReady_, runsLevel, runsStrategy) ||
                !Compress(band, width, kTried[i], 0, band.rows, bandFlush, &runs_, &band.scratch,
                          &adler))
                return false;
            if (i == 0 || band.scratch.Size() < band.out.Size()) {
                band.out.Swap(band.scratch);
                band.filters = kTried[i];
                band.adler = adler;
            }
        }
        *tryFull = TriesFull(level);
        return true;
    }

    // The middle quarter of the band as the sample.
    const int from = band.rows * 3 / 8;
    const int to = from + std::max(1, band.rows / 4);
    size_t runsBytes = 0;
    for (int i = 0; i < tried; i++) {
        sample_.Clear();
        if (!Ready(&runs_, &runsReady_, runsLevel, runsStrategy) ||
            !Compress(band, width, kTried[i], from, to, Z_FINISH, &runs_, &sample_, nullptr))
            return false;
        if (i == 0 || sample_.Size() < runsBytes) {
            runsBytes = sample_.Size();
            band.filters = kTried[i];
        }
    }
    band.out.Clear();
    if (!Ready(&runs_, &runsReady_, runsLevel, runsStrategy) ||
        !Compress(band, width, band.filters, 0, band.rows, bandFlush, &runs_, &band.out,
                  &band.adler))
        return false;
    if (!TriesFull(level))
        return true;
    // The fuller matching on the same sample, the rows above it as its
    // dictionary.
    sample_.Clear();
    if (!Tail(band, width, from, &dictionary_) ||
        !Ready(&full_, &fullReady_, level, FullStrategy(band.filters)) ||
        (!dictionary_.empty() &&
         deflateSetDictionary(&full_, dictionary_.data(), static_cast<uInt>(dictionary_.size())) !=
             Z_OK) ||
        !Compress(band, width, band.filters, from, to, Z_FINISH, &full_, &sample_, nullptr))
        return false;
    *tryFull = sample_.Size() < runsBytes;
    return true;
}

bool BandCompressor::Full(Band& band, int width, int level,
                          const std::vector<uint8_t>& dictionary) {
    if (!Prepare(width))
        return false;
    band.scratch.Clear();
    if (!Ready(&full_, &fullReady_, level, FullStrategy(band.filters)) ||
        (!dictionary.empty() &&
         deflateSetDictionary(&full_, dictionary.data(), static_cast<uInt>(dictionary.size())) !=
             Z_OK) ||
        !Compress(band, width, band.filters, 0, band.rows, band.last ? Z_FINISH : Z_SYNC_FLUSH,
                  &full_, &band.scratch, nullptr))
        return false;
    if (band.scratch.Size() < band.out.Size())
        band.out.Swap(band.scratch);
    return true;
}

bool BandCompressor::Tail(const Band& band, int width, int end, std::vector<uint8_t>* tail) {
    if (!Prepare(width))
        return false;
    const size_t rowBytes = static_cast<size_t>(width) + 1;
    const int rows = static_cast<int>(
        std::min<size_t>(static_cast<size_t>(end), (kWindow + rowBytes - 1) / rowBytes));
    const size_t bytes = std::min(kWindow, static_cast<size_t>(rows) * rowBytes);
    try {
        tail->resize(static_cast<size_t>(rows) * rowBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < rows; i++)
        Filtered(band, width, end - rows + i, band.filters,
                 tail->data() + static_cast<size_t>(i) * rowBytes);
    tail->erase(tail->begin(), tail->end() - static_cast<std::ptrdiff_t>(bytes));
    return true;
}

struct PngWriter::Impl {
    PngSink sink;
    int width = 0;  // the bytes of a row as the file stores it
    int height = 0;
    // Below 8 bits a row's values are put in `values` and packed into the
    // band, each as the sample sampleOf gives it (kNoSample where the depth
    // cannot hold the value).
    int pixels = 0;
    int bitDepth = 8;
    std::vector<uint8_t> values;
    uint8_t sampleOf[256] = {};
    int level = kPngLevelDefault;
    int rowsPerBand = 1;
    int slotCount = 1;  // bands in memory at once

    // The calling thread's own.
    std::vector<std::unique_ptr<Band>> slots;
    std::vector<Band*> idle;
    std::deque<Band*> inFlight;  // handed on, in band order, not yet written
    Band* filling = nullptr;
    int nextBand = 0;
    int rowsPut = 0;
    std::vector<uint8_t> rowAbove;  // the last row of the band handed on last
    uint32_t adler = 1;             // of the filtered bytes written so far
    BandCompressor ownCompressor;   // when there are no workers
    bool failed = false;
    std::string failure;

    // Shared with the workers, under mutex.
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable bandDone;
    std::condition_variable tailReady;
    std::deque<Band*> queue;
    bool stopping = false;
    // The tail of band b is in tails[b % tails.size()] once tailOf there is b.
    std::vector<std::vector<uint8_t>> tails;
    std::vector<int> tailOf;
    std::vector<std::thread> workers;

    ~Impl() { StopWorkers(); }

    bool Fail(const std::string& why, std::string* error) {
        if (!failed) {
            failed = true;
            failure = why;
        }
        *error = failure;
        return false;
    }

    bool Put(const void* data, size_t size, std::string* error) {
        if (!sink(static_cast<const uint8_t*>(data), size, error)) {
            failed = true;
            failure = *error;
            return false;
        }
        return true;
    }

    bool Chunk(const char* type, const uint8_t* data, size_t size, std::string* error) {
        uint8_t head[8];
        PutBig32(head, static_cast<uint32_t>(size));
        std::memcpy(head + 4, type, 4);
        uLong sum = crc32(0, head + 4, 4);
        if (size != 0)
            sum = crc32(sum, data, static_cast<uInt>(size));
        uint8_t crc[4];
        PutBig32(crc, static_cast<uint32_t>(sum));
        return Put(head, 8, error) && (size == 0 || Put(data, size, error)) && Put(crc, 4, error);
    }

    // Packs the row in `values` into the band being filled, the first
    // pixel in the high bits; false when a value has no sample.
    bool PackValues();

    void StartWorkers(int count);
    void StopWorkers();
    void Work();
    // Compresses a band on the calling thread; false when memory is short.
    bool Process(Band& band, BandCompressor& compressor);
    Band* Acquire(std::string* error);
    bool HandOn(std::string* error);
    // Writes the finished bands at the front, after waiting for the first
    // `wait` of them to finish (-1: all).
    bool Drain(int wait, std::string* error);
    bool WriteBand(Band& band, std::string* error);
};

bool PngWriter::Impl::PackValues() {
    uint8_t* out =
        filling->raw.get() + static_cast<size_t>(filling->rows) * static_cast<size_t>(width);
    const int perByte = 8 / bitDepth;
    uint8_t missing = 0;
    int x = 0;
    int i = 0;
#if defined(__SSE2__)
    // One bit: sixteen values at once, each 0 or 255, into two bytes.
    if (bitDepth == 1) {
        const BYTE* reversedBits = ReversedBits();
        const __m128i white = _mm_set1_epi8(-1);
        const __m128i black = _mm_setzero_si128();
        int other = 0;
        for (; pixels - x >= 16; x += 16, i += 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data() + x));
            const int ones = _mm_movemask_epi8(_mm_cmpeq_epi8(v, white));
            other |= (ones | _mm_movemask_epi8(_mm_cmpeq_epi8(v, black))) ^ 0xFFFF;
            out[i] = reversedBits[ones & 0xFF];
            out[i + 1] = reversedBits[ones >> 8];
        }
        if (other != 0)
            return false;
    }
#endif
    for (; x < pixels; i++) {
        unsigned byte = 0;
        int k = 0;
        for (; k < perByte && x < pixels; k++, x++) {
            const uint8_t sample = sampleOf[values[static_cast<size_t>(x)]];
            missing |= sample;  // kNoSample has a bit no sample has
            byte = byte << bitDepth | (sample & 0x0F);
        }
        out[i] = static_cast<uint8_t>(byte << (bitDepth * (perByte - k)));
    }
    return (missing & kNoSample) == 0;
}

void PngWriter::Impl::StartWorkers(int count) {
    StartWorkerThreads(
        count, [this] { Work(); }, &workers);
}

void PngWriter::Impl::StopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    workReady.notify_all();
    tailReady.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
}

void PngWriter::Impl::Work() {
    BandCompressor compressor;
    for (;;) {
        Band* band = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            workReady.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            band = queue.front();
            queue.pop_front();
        }
        const bool ok = Process(*band, compressor);
        {
            std::lock_guard<std::mutex> lock(mutex);
            band->failed = !ok;
            band->done = true;
        }
        bandDone.notify_all();
    }
}

bool PngWriter::Impl::Process(Band& band, BandCompressor& compressor) {
    bool tryFull = false;
    if (!compressor.Runs(band, width, level, &tryFull))
        return false;
    if (!TriesFull(level))
        return true;
    // The tail goes out whether or not this band needs its neighbour's: the
    // band below may.
    const size_t ring = tails.size();
    if (!compressor.Tail(band, width, band.rows, &tails[static_cast<size_t>(band.index) % ring]))
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        tailOf[static_cast<size_t>(band.index) % ring] = band.index;
    }
    tailReady.notify_all();
    if (!tryFull)
        return true;
    static const std::vector<uint8_t> kNoDictionary;
    const std::vector<uint8_t>* dictionary = &kNoDictionary;
    if (band.index > 0) {
        const size_t above = static_cast<size_t>(band.index - 1) % ring;
        std::unique_lock<std::mutex> lock(mutex);
        tailReady.wait(lock, [&] { return stopping || tailOf[above] == band.index - 1; });
        if (tailOf[above] != band.index - 1)
            return false;  // stopped
        dictionary = &tails[above];
    }
    return compressor.Full(band, width, level, *dictionary);
}

Band* PngWriter::Impl::Acquire(std::string* error) {
    if (idle.empty() && static_cast<int>(slots.size()) < slotCount) {
        try {
            auto band = std::make_unique<Band>();
            band->raw.reset(new uint8_t[static_cast<size_t>(std::min(rowsPerBand, height)) *
                                        static_cast<size_t>(width)]);
            band->above.assign(static_cast<size_t>(width), 0);
            idle.push_back(band.get());
            slots.push_back(std::move(band));
        } catch (const std::bad_alloc&) {
            if (slots.empty()) {
                Fail(kOutOfMemory, error);
                return nullptr;
            }
            slotCount = static_cast<int>(slots.size());  // fewer bands in flight
        }
    }
    while (idle.empty()) {
        if (!Drain(1, error))
            return nullptr;
    }
    Band* band = idle.back();
    idle.pop_back();
    band->index = nextBand++;
    band->rows = 0;
    band->last = false;
    band->failed = false;
    band->done = false;
    if (band->index == 0)
        std::fill(band->above.begin(), band->above.end(), 0);
    else
        band->above = rowAbove;
    return band;
}

bool PngWriter::Impl::HandOn(std::string* error) {
    Band* band = filling;
    filling = nullptr;
    band->last = rowsPut == height;
    const uint8_t* lastRow =
        band->raw.get() + static_cast<size_t>(band->rows - 1) * static_cast<size_t>(width);
    rowAbove.assign(lastRow, lastRow + width);
    inFlight.push_back(band);
    if (workers.empty()) {
        band->failed = !Process(*band, ownCompressor);
        band->done = true;
    } else {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(band);
        }
        workReady.notify_one();
    }
    return Drain(0, error);
}

bool PngWriter::Impl::Drain(int wait, std::string* error) {
    while (!inFlight.empty()) {
        Band* band = inFlight.front();
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!band->done && wait == 0)
                return true;
            bandDone.wait(lock, [band] { return band->done; });
        }
        if (wait > 0)
            wait--;
        inFlight.pop_front();
        idle.push_back(band);
        if (!WriteBand(*band, error))
            return false;
    }
    return true;
}

bool PngWriter::Impl::WriteBand(Band& band, std::string* error) {
    if (band.failed)
        return Fail(kOutOfMemory, error);
    const size_t filteredBytes = static_cast<size_t>(band.rows) * (static_cast<size_t>(width) + 1);
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(filteredBytes));
    // The zlib header (32 KiB window, no dictionary, the level's class)
    // before the first band; the Adler-32 after the last.
    uint8_t header[2] = {0x78, 0};
    const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    header[1] = static_cast<uint8_t>(levelClass << 6);
    header[1] = static_cast<uint8_t>(header[1] + 31 - ((header[0] << 8) + header[1]) % 31);
    uint8_t trailer[4];
    PutBig32(trailer, adler);
    const size_t headerBytes = band.index == 0 ? 2 : 0;
    const size_t trailerBytes = band.last ? 4 : 0;
    const size_t size = headerBytes + band.out.Size() + trailerBytes;
    uint8_t head[8];
    PutBig32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, "IDAT", 4);
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, header, static_cast<uInt>(headerBytes));
    crc = crc32(crc, band.out.Data(), static_cast<uInt>(band.out.Size()));
    crc = crc32(crc, trailer, static_cast<uInt>(trailerBytes));
    uint8_t tail[4];
    PutBig32(tail, static_cast<uint32_t>(crc));
    return Put(head, 8, error) && (headerBytes == 0 || Put(header, headerBytes, error)) &&
           Put(band.out.Data(), band.out.Size(), error) &&
           (trailerBytes == 0 || Put(trailer, trailerBytes, error)) && Put(tail, 4, error);
}

PngWriter::PngWriter(PngSink sink) : impl_(std::make_unique<Impl>()) {
    impl_->sink = std::move(sink);
}

PngWriter::~PngWriter() = default;

int PngWriter::RowsPerBand(int width) {
    return static_cast<int>(
        std::max<size_t>(1, kBandBytes / static_cast<size_t>(std::max(width, 1))));
}

int PngWriter::WorkerThreads(int width, int height, int threads) {
    const int rows = RowsPerBand(width);
    const int bands = height / rows + (height % rows != 0 ? 1 : 0);
    if (threads < 2 || bands < 2)
        return 0;
    return std::min({threads, kMaxWorkers, bands});
}

bool PngWriter::Begin(int width, int height, const PngSettings& settings, std::string* error) {
    Impl& p = *impl_;
    if (width < 1 || height < 1)
        return p.Fail("cannot write the image (it has no pixels)", error);
    const int depth = settings.bitDepth;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return p.Fail("cannot write the image (a grey depth of " + std::to_string(depth) + " bits)",
                      error);
    p.pixels = width;
    p.bitDepth = depth;
    p.width = static_cast<int>((static_cast<long>(width) * depth + 7) / 8);
    p.height = height;
    p.level = std::clamp(settings.level, 0, kPngLevelMax);
    p.rowsPerBand = RowsPerBand(p.width);
    if (depth < 8) {
        const int step = 255 / ((1 << depth) - 1);
        for (int v = 0; v < 256; v++)
            p.sampleOf[v] = v % step == 0 ? static_cast<uint8_t>(v / step) : kNoSample;
        try {
            p.values.assign(static_cast<size_t>(width), 0);
        } catch (const std::bad_alloc&) {
            return p.Fail(kOutOfMemory, error);
        }
    }
    const int workers = WorkerThreads(p.width, height, settings.threads);
    // A band being filled, one being compressed by each worker and one
    // finished, waiting to be written.
    p.slotCount = workers == 0 ? 1 : workers + 2;
    try {
        p.tails.resize(static_cast<size_t>(p.slotCount) + 1);
        p.tailOf.assign(static_cast<size_t>(p.slotCount) + 1, -1);
        p.rowAbove.assign(static_cast<size_t>(p.width), 0);
    } catch (const std::bad_alloc&) {
        return p.Fail(kOutOfMemory, error);
    }

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13];
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header + 4, static_cast<uint32_t>(height));
    header[8] = static_cast<uint8_t>(depth);  // bits per sample
    header[9] = 0;                            // grey levels
    header[10] = 0;                           // deflate
    header[11] = 0;                           // the five filters
    header[12] = 0;                           // not interlaced
    if (!p.Put(kSignature, sizeof kSignature, error) || !p.Chunk("IHDR", header, 13, error))
        return false;
    if (workers != 0)
        p.StartWorkers(workers);
    return true;
}

uint8_t* PngWriter::RowBuffer(std::string* error) {
    Impl& p = *impl_;
    if (p.failed) {
        *error = p.failure;
        return nullptr;
    }
    if (p.rowsPut >= p.height) {
        p.Fail("cannot write the image (more rows than its height)", error);
        return nullptr;
    }
    if (p.filling == nullptr) {
        p.filling = p.Acquire(error);
        if (p.filling == nullptr)
            return nullptr;
    }
    if (p.bitDepth < 8)
        return p.values.data();
    return p.filling->raw.get() +
           static_cast<size_t>(p.filling->rows) * static_cast<size_t>(p.width);
}

bool PngWriter::PutRow(std::string* error) {
    Impl& p = *impl_;
    if (p.failed)
        return p.Fail(p.failure, error);
    if (p.filling == nullptr)
        return p.Fail("cannot write the image (a row put before it was given)", error);
    if (p.bitDepth < 8 && !p.PackValues())
        return p.Fail("cannot write the image (a value its grey depth of " +
                          std::to_string(p.bitDepth) + " bits cannot hold)",
                      error);
    p.filling->rows++;
    p.rowsPut++;
    if (p.filling->rows == p.rowsPerBand || p.rowsPut == p.height)
        return p.HandOn(error);
    return true;
}

bool PngWriter::WriteRow(const uint8_t* row, std::string* error) {
    uint8_t* buffer = RowBuffer(error);
    if (buffer == nullptr)
        return false;
    std::memcpy(buffer, row, static_cast<size_t>(impl_->pixels));
    return PutRow(error);
}

bool PngWriter::Finish(std::string* error) {
    Impl& p = *impl_;
    if (p.failed)
        return p.Fail(p.failure, error);
    if (p.rowsPut != p.height)
        return p.Fail("cannot write the image (rows missing)", error);
    if (!p.Drain(-1, error))
        return false;
    p.StopWorkers();
    return p.Chunk("IEND", nullptr, 0, error);
}

}  // namespace cuttool
