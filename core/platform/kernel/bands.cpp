// The bands of one job on several threads. The calling thread queues the
// bands in order and takes them back in the same order; worker threads take
// the oldest band not yet begun and run the job's routine on it. With no
// worker thread the routine runs on the calling thread as the band is
// queued, so a caller has one way of working whatever the thread count.
#include "bands.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <condition_variable>
#include <deque>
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
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    int Workers() const { return static_cast<int>(threads_.size()); }

    void Queue(void* band) {
        if (threads_.empty()) {
            work_(band);
            bands_.push_back({band, true});
            next_ = bands_.size();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bands_.push_back({band, false});
        }
        ready_.notify_one();
    }

    void* Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (bands_.empty())
            return nullptr;
        Band& oldest = bands_.front();
        done_.wait(lock, [&oldest] { return oldest.done; });
        void* band = oldest.band;
        bands_.pop_front();
        next_--;
        return band;
    }

  private:
    struct Band {
        void* band;
        bool done;
    };

    void Work() {
        for (;;) {
            Band* band;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || next_ < bands_.size(); });
                if (stopping_)
                    return;
                // A deque keeps its elements in place as others come and go
                // at its ends, and a band leaves only once it is done.
                band = &bands_[next_++];
            }
            work_(band->band);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                band->done = true;
            }
            done_.notify_one();
        }
    }

    BANDPROC work_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a band to begin, or the job's end
    std::condition_variable done_;   // a band's work is done
    std::deque<Band> bands_;         // queued and not yet taken, in order
    size_t next_ = 0;                // the first of bands_ not yet begun
    bool stopping_ = false;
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
