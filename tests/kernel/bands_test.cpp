// The bands of one job on several threads: every band worked once, handed
// back in the order it was queued whatever order its work ends in, on the
// calling thread when there are no workers, the workers deaf to signals, a
// job ended with bands still queued, and handles that are not a job's.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/bands.h"
#include "kernel/kernel.h"
#include "windows.h"
#include <gtest/gtest.h>

namespace {

// A band of the tests: its number, how long its work takes, and what the
// work saw.
struct TestBand {
    int number = 0;
    int microseconds = 0;
    std::atomic<int> worked{0};
    std::thread::id thread;
    bool sigintBlocked = false;
};

std::atomic<int> bandsWorked{0};

void FAR PASCAL WorkOnBand(LPVOID lpBand) {
    auto* band = static_cast<TestBand*>(lpBand);
    std::this_thread::sleep_for(std::chrono::microseconds(band->microseconds));
    band->thread = std::this_thread::get_id();
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    band->sigintBlocked = sigismember(&mask, SIGINT) == 1;
    band->worked++;
    bandsWorked++;
}

class BandsTest : public ::testing::Test {
  protected:
    void TearDown() override { zplatform::ResetKernel(); }
};

// Gives each band `microseconds` of work and queues them on job in order;
// false at the first that is refused.
bool QueueAll(HANDLE job, std::vector<TestBand>* bands, int microseconds) {
    for (TestBand& b : *bands) {
        b.microseconds = microseconds;
        if (!QueueBand(job, &b))
            return false;
    }
    return true;
}

// Bands of uneven work, so that later ones are often done first, queued a
// few at a time with the oldest taken as the caller's window fills.
TEST_F(BandsTest, BandsComeBackInTheOrderTheyWereQueued) {
    for (int16_t threads : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        HANDLE job = BeginBands(threads, WorkOnBand);
        ASSERT_NE(job, 0);
        EXPECT_EQ(GetBandWorkers(job), threads < 2 ? 0 : threads);
        std::vector<TestBand> bands(200);
        const size_t window = 6;
        size_t queued = 0, taken = 0;
        while (taken < bands.size()) {
            if (queued < bands.size() && queued - taken < window) {
                TestBand& b = bands[queued];
                b.number = static_cast<int>(queued);
                b.microseconds = static_cast<int>((queued * 7919) % 5) * 150;
                ASSERT_TRUE(QueueBand(job, &b));
                queued++;
                continue;
            }
            auto* back = static_cast<TestBand*>(TakeBand(job));
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(back->number, static_cast<int>(taken));
            EXPECT_EQ(back->worked, 1) << "a band handed back before, or without, its work";
            taken++;
        }
        EXPECT_EQ(TakeBand(job), nullptr) << "nothing left to take";
        // The calling thread may work on a later band while it waits for
        // the oldest, but with workers they take bands too.
        size_t onCaller = 0;
        for (const TestBand& b : bands) {
            EXPECT_EQ(b.worked, 1);
            onCaller += b.thread == std::this_thread::get_id();
        }
        if (threads < 2)
            EXPECT_EQ(onCaller, bands.size());
        else
            EXPECT_LT(onCaller, bands.size());
        EXPECT_TRUE(EndBands(job));
    }
}

TEST_F(BandsTest, WithoutWorkersABandIsWorkedOnAsItIsQueued) {
    HANDLE job = BeginBands(1, WorkOnBand);
    ASSERT_NE(job, 0);
    TestBand band;
    ASSERT_TRUE(QueueBand(job, &band));
    EXPECT_EQ(band.worked, 1);
    EXPECT_EQ(TakeBand(job), &band);
    EXPECT_TRUE(EndBands(job));
}

TEST_F(BandsTest, WorkersTakeNoSignals) {
    HANDLE job = BeginBands(4, WorkOnBand);
    ASSERT_NE(job, 0);
    std::vector<TestBand> bands(16);
    ASSERT_TRUE(QueueAll(job, &bands, 100));
    for (size_t i = 0; i < bands.size(); i++)
        ASSERT_EQ(TakeBand(job), &bands[i]);
    // Some bands may have been worked on by the calling thread while it
    // waited; every other one by a worker, which takes no signal.
    size_t onWorkers = 0;
    for (const TestBand& b : bands) {
        if (b.thread == std::this_thread::get_id())
            continue;
        EXPECT_TRUE(b.sigintBlocked);
        onWorkers++;
    }
    EXPECT_GT(onWorkers, 0u);
    // The calling thread's own mask is as it was.
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGINT), 0);
    EXPECT_TRUE(EndBands(job));
}

// The threads a job lets go wait for the next: jobs one after the other
// start no thread once the first has started its own.
TEST_F(BandsTest, ThreadsAreKeptFromOneJobToTheNext) {
    auto allIdle = [] {
        for (int i = 0; i < 5000; i++) {
            size_t idle = 0;
            if (zplatform::BandThreadCount(&idle) == idle)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    size_t started = 0;
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(testing::Message() << "job " << round + 1);
        ASSERT_TRUE(allIdle()) << "a thread did not come back from its job";
        HANDLE job = BeginBands(4, WorkOnBand);
        ASSERT_NE(job, 0);
        EXPECT_EQ(GetBandWorkers(job), 4);
        std::vector<TestBand> bands(40);
        ASSERT_TRUE(QueueAll(job, &bands, 50));
        for (TestBand& b : bands)
            ASSERT_EQ(TakeBand(job), &b);
        EXPECT_TRUE(EndBands(job));
        size_t idle = 0;
        if (round == 0)
            started = zplatform::BandThreadCount(&idle);
        EXPECT_GE(started, 4u);
        EXPECT_EQ(zplatform::BandThreadCount(&idle), started) << "a later job started threads";
    }
}

// A job ended early (its caller failed): the bands being worked on are
// finished before EndBands returns, the others are never begun, and no
// band is touched afterwards.
TEST_F(BandsTest, EndingAJobFinishesTheBandsBegunAndDropsTheRest) {
    for (int round = 0; round < 20; round++) {
        bandsWorked = 0;
        HANDLE job = BeginBands(2, WorkOnBand);
        ASSERT_NE(job, 0);
        std::vector<TestBand> bands(200);
        ASSERT_TRUE(QueueAll(job, &bands, 200));
        EXPECT_TRUE(EndBands(job));
        const int worked = bandsWorked;
        EXPECT_LT(worked, 200) << "the bands not begun should have been dropped";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(bandsWorked, worked) << "a band worked on after its job ended";
        for (const TestBand& b : bands)
            EXPECT_LE(b.worked, 1);
    }
}

TEST_F(BandsTest, HandlesThatAreNotAJobsAreRefused) {
    TestBand band;
    HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(memory, 0);
    for (HANDLE bad : {HANDLE(0), memory, HANDLE(0xFFFF)}) {
        EXPECT_EQ(GetBandWorkers(bad), -1);
        EXPECT_FALSE(QueueBand(bad, &band));
        EXPECT_EQ(TakeBand(bad), nullptr);
        EXPECT_FALSE(EndBands(bad));
    }
    EXPECT_EQ(BeginBands(4, nullptr), 0);
    HANDLE job = BeginBands(2, WorkOnBand);
    ASSERT_NE(job, 0);
    EXPECT_TRUE(EndBands(job));
    EXPECT_FALSE(EndBands(job)) << "a job ended twice";
    EXPECT_FALSE(QueueBand(job, &band));
    EXPECT_EQ(band.worked, 0);
    GlobalFree(memory);
}

TEST_F(BandsTest, TheResetEndsEveryJob) {
    HANDLE a = BeginBands(3, WorkOnBand);
    HANDLE b = BeginBands(0, WorkOnBand);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(zplatform::BandJobCount(), 2u);
    SetBandThreads(5);
    zplatform::ResetKernel();
    EXPECT_EQ(zplatform::BandJobCount(), 0u);
    EXPECT_EQ(GetBandWorkers(a), -1);
    EXPECT_NE(GetBandThreads(), 5) << "the reset keeps no thread count set before";
}

TEST_F(BandsTest, TheThreadsAJobMayUseAreTheCpusUnlessSet) {
    cpu_set_t cpus;
    ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
    EXPECT_EQ(GetBandThreads(), CPU_COUNT(&cpus));
    SetBandThreads(3);
    EXPECT_EQ(GetBandThreads(), 3);
    SetBandThreads(0);
    EXPECT_EQ(GetBandThreads(), CPU_COUNT(&cpus));
    SetBandThreads(-4);
    EXPECT_EQ(GetBandThreads(), CPU_COUNT(&cpus));
}

}  // namespace
