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

class BandJob;

// The threads the jobs run on, kept from one job to the next: a thread
// that a job lets go waits for the next one, so a job neither starts
// threads that an earlier one started nor waits at its end for them to
// stop. The pool lives to the end of the process; its threads are never
// joined (they wait without work), and a child of fork() starts with none.
class BandPool {
  public:
    // Lends up to n threads to job, starting those the pool lacks; the
    // number lent.
    int Lend(const std::shared_ptr<BandJob>& job, int n);
    size_t Threads(size_t* idle) {
        std::lock_guard<std::mutex> lock(mutex_);
        *idle = idle_.size();
        return started_;
    }

  private:
    struct Worker {
        std::shared_ptr<BandJob> job;  // the job lent to, until it is begun
        std::condition_variable lent;
    };

    void Run(Worker* worker);

    std::mutex mutex_;
    std::vector<Worker*> idle_;
    size_t started_ = 0;
};

BandPool& Pool();

// The calling thread alone queues and takes; the workers claim the bands
// in queue order from a ring, each by one atomic step, so that no thread
// waits for a lock while bands are at hand. Only a thread that has looked
// for kSpins pauses in vain sleeps; the thread that changes what it waits
// for wakes it.
class BandJob {
  public:
    explicit BandJob(BANDPROC work) : work_(work) {}

    BandJob(const BandJob&) = delete;
    BandJob& operator=(const BandJob&) = delete;

    void SetWorkers(int workers) { workers_ = workers; }
    int Workers() const { return workers_; }

    // Bands not yet begun are dropped; those being worked on are finished
    // before it returns. A worker asleep is woken to go back to the pool
    // but not waited for: it touches no band.
    void Stop() {
        stopping_.store(true);
        { std::lock_guard<std::mutex> lock(mutex_); }
        ready_.notify_all();
        for (int spins = 0; busy_.load() > 0; spins++) {
            if (spins < kTakerSpins)
                Pause();
            else
                std::this_thread::yield();
        }
    }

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
        if (workers_ == 0) {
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
                if (Slot* other = Claim()) {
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

    // A lent thread's part of the job, until the job stops.
    void Work() {
        int spins = 0;
        for (;;) {
            // Counted busy before it looks at stopping_, and Stop looks at
            // the count after it sets stopping_: a band is either never
            // begun or waited for.
            busy_.fetch_add(1);
            if (stopping_.load()) {
                busy_.fetch_sub(1);
                return;
            }
            if (Slot* slot = Claim()) {
                // More bands wait than this worker takes: one more worker.
                if (claimed_ < queued_)
                    WakeWorker();
                work_(slot->band);
                // Stored before takerAsleep_ is looked at, and the calling
                // thread looks at it after it says it sleeps: one of the
                // two sees the other.
                slot->done.store(true);
                if (takerAsleep_) {
                    { std::lock_guard<std::mutex> lock(mutex_); }
                    done_.notify_one();
                }
                busy_.fetch_sub(1);
                spins = 0;
                continue;
            }
            busy_.fetch_sub(1);
            // None queued: look again for kSpins pauses, then sleep until
            // one is queued or the job stops.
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

    // Claims the next band queued and not yet begun; nullptr when there is
    // none, or once the job stops.
    Slot* Claim() {
        for (;;) {
            if (stopping_)
                return nullptr;
            uint64_t next = claimed_.load();
            if (next >= queued_.load())
                return nullptr;
            if (claimed_.compare_exchange_weak(next, next + 1))
                return &ring_[next % kRing];
        }
    }

    BANDPROC work_;
    int workers_ = 0;
    Slot ring_[kRing];
    std::atomic<uint64_t> queued_{0};   // bands queued so far
    std::atomic<uint64_t> claimed_{0};  // bands begun so far
    uint64_t taken_ = 0;                // bands taken so far (the calling thread's)
    std::vector<void*> overflow_;       // bands queued while the ring was full
    std::mutex mutex_;                  // for the sleepers alone
    std::condition_variable ready_;     // a band to begin, or the job's end
    std::condition_variable done_;      // a band's work is done
    std::atomic<int> sleepers_{0};      // workers asleep on ready_
    std::atomic<int> busy_{0};          // workers that may be working on a band
    std::atomic<bool> takerAsleep_{false};
    std::atomic<bool> stopping_{false};
};

int BandPool::Lend(const std::shared_ptr<BandJob>& job, int n) {
    int lent = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    while (lent < n && !idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        worker->job = job;
        worker->lent.notify_one();
        lent++;
    }
    if (lent == n)
        return lent;
    // The workers take no signals: a signal reaches the calling thread, as
    // it does without them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    for (; lent < n; lent++) {
        auto* worker = new Worker;
        worker->job = job;
        try {
            std::thread([this, worker] { Run(worker); }).detach();
            started_++;
        } catch (const std::exception&) {
            delete worker;
            break;  // fewer threads do the same work
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return lent;
}

void BandPool::Run(Worker* worker) {
    for (;;) {
        std::shared_ptr<BandJob> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            worker->lent.wait(lock, [worker] { return worker->job != nullptr; });
            job = std::move(worker->job);
            worker->job = nullptr;
        }
        job->Work();
        job.reset();
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(worker);
    }
}

BandPool& Pool() {
    // Never destroyed: its threads wait in it to the end of the process.
    static BandPool* pool = [] {
        // A child of fork() has none of the parent's threads: it starts a
        // pool of its own.
        pthread_atfork(nullptr, nullptr,
                       [] { new (&Pool()) BandPool(); });  // the old one's left as it is
        return new BandPool;
    }();
    return *pool;
}

// A job's handle: the job shared with the threads lent to it, stopped when
// the handle ends.
class BandJobHandle {
  public:
    BandJobHandle(int threads, BANDPROC work) : job_(std::make_shared<BandJob>(work)) {
        if (threads >= 2)
            job_->SetWorkers(
                Pool().Lend(job_, threads < kMaxBandThreads ? threads : kMaxBandThreads));
    }
    ~BandJobHandle() { job_->Stop(); }

    BandJobHandle(const BandJobHandle&) = delete;
    BandJobHandle& operator=(const BandJobHandle&) = delete;

    BandJob* operator->() const { return job_.get(); }

  private:
    std::shared_ptr<BandJob> job_;
};

HandleTable<BandJobHandle, HandleKind::Bands>& Jobs() {
    static HandleTable<BandJobHandle, HandleKind::Bands> table;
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

size_t BandThreadCount(size_t* idle) {
    return Pool().Threads(idle);
}

}  // namespace zplatform

using zplatform::Jobs;

HANDLE FAR PASCAL BeginBands(int16_t nThreads, BANDPROC lpfnWork) {
    if (lpfnWork == nullptr)
        return 0;
    return Jobs().Add(std::make_unique<zplatform::BandJobHandle>(nThreads, lpfnWork));
}

int16_t FAR PASCAL GetBandWorkers(HANDLE hBands) {
    zplatform::BandJobHandle* job = Jobs().Find(hBands);
    return job == nullptr ? static_cast<int16_t>(-1) : static_cast<int16_t>((*job)->Workers());
}

BOOL FAR PASCAL QueueBand(HANDLE hBands, LPVOID lpBand) {
    zplatform::BandJobHandle* job = Jobs().Find(hBands);
    if (job == nullptr)
        return FALSE;
    (*job)->Queue(lpBand);
    return TRUE;
}

LPVOID FAR PASCAL TakeBand(HANDLE hBands) {
    zplatform::BandJobHandle* job = Jobs().Find(hBands);
    return job == nullptr ? nullptr : (*job)->Take();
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
