// The bands of one job on several threads. The calling thread queues the
// bands in order and takes them back in the same order; worker threads take
// the oldest band not yet begun and run the job's routine on it. With no
// worker thread the routine runs on the calling thread as the band is
// queued, so a caller has one way of working whatever the thread count.
#include "bands.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "windows.h"
#include "handles.h"

namespace zplatform {
namespace {

// The most threads one job starts.
constexpr int kMaxBandThreads = 64;

// How long a thread that waits looks again and again before it sleeps: a
// band that comes in that time is taken at once, without the cost of waking
// a sleeping thread, which on a loaded or virtual machine can take longer
// than the band's own work.
constexpr int kSpins = 3000;
constexpr int kTakerSpins = 3000;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The calling thread alone queues and takes; the workers claim the bands
// in queue order from a ring, each by one atomic step, so that no thread
// waits for a lock while bands are at hand. Only a thread that has looked
// for kSpins pauses in vain sleeps; the thread that changes what it waits
// for wakes it.
class BandJob {
  public:
    BandJob(int threads, BANDPROC work) : work_(work) {
        if (threads < 2)
            return;
        // The workers take no signals: a signal reaches the calling thread,
        // as it does without them.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        for (int i = 0; i < threads && i < kMaxBandThreads; i++) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::exception&) {
                break;  // fewer threads do the same work
            }
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    BandJob(const BandJob&) = delete;
    BandJob& operator=(const BandJob&) = delete;

    // Bands not yet begun are dropped; those being worked on are finished.
    ~BandJob() {
        stopping_ = true;
        { std::lock_guard<std::mutex> lock(mutex_); }
        ready_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    int Workers() const { return static_cast<int>(threads_.size()); }

    void Queue(void* band) {
        if (queued_ - taken_ == kRing) {
            // The ring is full of bands not taken: the caller queues far
            // ahead of what it takes. The oldest is waited for, as the
            // caller would, and kept until it is taken.
            overflow_.push_back(band);
            return;
        }
        Slot& slot = ring_[queued_ % kRing];
        slot.band = band;
        slot.done.store(false, std::memory_order_relaxed);
        if (threads_.empty()) {
            work_(band);
            slot.done.store(true, std::memory_order_relaxed);
            queued_.store(queued_ + 1, std::memory_order_relaxed);
            claimed_.store(queued_, std::memory_order_relaxed);
            return;
        }
        queued_.fetch_add(1);  // publishes the slot to the workers
        // A worker that looks for a band takes this one. Waking a sleeping
        // one can cost more than a band's work, so the calling thread wakes
        // one only when none is awake; the workers wake one another as the
        // bands waiting for them grow (Work).
        if (sleepers_ == Workers())
            WakeWorker();
    }

    void* Take() {
        if (taken_ == queued_)
            return nullptr;
        Slot& slot = ring_[taken_ % kRing];
        int spins = 0;
        while (!slot.done.load()) {
            // The workers are behind: a later band is worked on here
            // meanwhile.
            if (claimed_ < queued_) {
                if (Slot* other = Claim(false)) {
                    work_(other->band);
                    other->done.store(true);
                }
                continue;
            }
            if (spins < kTakerSpins) {
                Pause();
                spins++;
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            takerAsleep_ = true;
            done_.wait(lock, [&slot] { return slot.done.load(); });
            takerAsleep_ = false;
        }
        void* band = slot.band;
        taken_++;
        if (!overflow_.empty()) {
            void* next = overflow_.front();
            overflow_.erase(overflow_.begin());
            Queue(next);
        }
        return band;
    }

  private:
    static constexpr uint64_t kRing = 256;

    struct Slot {
        void* band = nullptr;
        std::atomic<bool> done{false};
    };

    void WakeWorker() {
        if (sleepers_ > 0) {
            { std::lock_guard<std::mutex> lock(mutex_); }
            ready_.notify_one();
        }
    }

    // Claims the next band queued and not yet begun. A worker (wait set)
    // looks for one for kSpins pauses, then sleeps until one is queued, and
    // gets nullptr once the job stops; the calling thread gets nullptr at
    // once when there is none.
    Slot* Claim(bool wait) {
        int spins = 0;
        for (;;) {
            if (stopping_)
                return nullptr;
            uint64_t next = claimed_.load();
            if (next < queued_.load()) {
                if (claimed_.compare_exchange_weak(next, next + 1))
                    return &ring_[next % kRing];
                continue;
            }
            if (!wait)
                return nullptr;
            if (spins < kSpins) {
                Pause();
                spins++;
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            sleepers_++;
            ready_.wait(lock, [this] { return stopping_ || claimed_.load() < queued_.load(); });
            sleepers_--;
            spins = 0;
        }
    }

    void Work() {
        for (;;) {
            Slot* slot = Claim(true);
            if (slot == nullptr)
                return;
            // More bands wait than this worker takes: one more worker.
            if (claimed_ < queued_)
                WakeWorker();
            work_(slot->band);
            // Stored before takerAsleep_ is looked at, and the calling
            // thread looks at it after it says it sleeps: one of the two
            // sees the other.
            slot->done.store(true);
            if (takerAsleep_) {
                { std::lock_guard<std::mutex> lock(mutex_); }
                done_.notify_one();
            }
        }
    }

    BANDPROC work_;
    Slot ring_[kRing];
    std::atomic<uint64_t> queued_{0};   // bands queued so far
    std::atomic<uint64_t> claimed_{0};  // bands begun so far
    uint64_t taken_ = 0;                // bands taken so far (the calling thread's)
    std::vector<void*> overflow_;       // bands queued while the ring was full
    std::mutex mutex_;                  // for the sleepers alone
    std::condition_variable ready_;     // a band to begin, or the job's end
    std::condition_variable done_;      // a band's work is done
    std::atomic<int> sleepers_{0};      // workers asleep on ready_
    std::atomic<bool> takerAsleep_{false};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

HandleTable<BandJob, HandleKind::Bands>& Jobs() {
    static HandleTable<BandJob, HandleKind::Bands> table;
    return table;
}

// What SetBandThreads set; 0: the CPUs.
int16_t bandThreads = 0;

}  // namespace

void EndAllBandJobs() {
    Jobs().Clear();
    bandThreads = 0;
}

size_t BandJobCount() {
    return Jobs().size();
}

}  // namespace zplatform

using zplatform::Jobs;

HANDLE FAR PASCAL BeginBands(int16_t nThreads, BANDPROC lpfnWork) {
    if (lpfnWork == nullptr)
        return 0;
    return Jobs().Add(std::make_unique<zplatform::BandJob>(nThreads, lpfnWork));
}

int16_t FAR PASCAL GetBandWorkers(HANDLE hBands) {
    zplatform::BandJob* job = Jobs().Find(hBands);
    return job == nullptr ? static_cast<int16_t>(-1) : static_cast<int16_t>(job->Workers());
}

BOOL FAR PASCAL QueueBand(HANDLE hBands, LPVOID lpBand) {
    zplatform::BandJob* job = Jobs().Find(hBands);
    if (job == nullptr)
        return FALSE;
    job->Queue(lpBand);
    return TRUE;
}

LPVOID FAR PASCAL TakeBand(HANDLE hBands) {
    zplatform::BandJob* job = Jobs().Find(hBands);
    return job == nullptr ? nullptr : job->Take();
}

BOOL FAR PASCAL EndBands(HANDLE hBands) {
    return Jobs().Remove(hBands) != nullptr ? TRUE : FALSE;
}

int16_t FAR PASCAL GetBandThreads(void) {
    if (zplatform::bandThreads > 0)
        return zplatform::bandThreads;
    cpu_set_t cpus;
    int count = 0;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        count = CPU_COUNT(&cpus);
    if (count < 1)
        count = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<int16_t>(count < 1 ? 1 : count > 32767 ? 32767 : count);
}

void FAR PASCAL SetBandThreads(int16_t nThreads) {
    zplatform::bandThreads = nThreads > 0 ? nThreads : 0;
}
