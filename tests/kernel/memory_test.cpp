// Global and local memory, the data segment's lock and the kernel's reset.
#include <cstring>
#include <vector>

#include "kernel/globalmem.h"
#include "kernel/kernel.h"
#include "kernel/localmem.h"
#include "kernel/memory.h"
#include "kernel/testhooks.h"
#include "platform.h"
#include "windows.h"
#include <gtest/gtest.h>

namespace {

// The reset after each test drops blocks still allocated, registered modules and a lowered
// ceiling, so tests may leave these behind.
class MemoryTest : public ::testing::Test {
  protected:
    void TearDown() override { zplatform::ResetKernel(); }
};

TEST_F(MemoryTest, GlobalBlocksAreZeroFilledAndKeepALockCount) {
    const DWORD size = 100000;  // beyond 64 KB
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), size);
    char* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    for (DWORD i = 0; i < size; ++i)
        ASSERT_EQ(p[i], 0) << i;
    // Marks the last byte, at offset 99999, to show later that contents past 64 KB survive
    // unlocking and locking again.
    p[size - 1] = 9;
    char* again = GlobalLock(h);  // lock count 2: the block stays where it is
    EXPECT_EQ(again, p);
    // The result says whether the block is still locked, not whether the call worked: the count
    // goes 2 to 1 (TRUE), then 1 to 0 (FALSE).
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[size - 1], 9);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
    // Freed: every call fails.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 0u);
    // Freeing returns 0 on success and the handle itself on failure, so a second free gives h
    // back.
    EXPECT_EQ(GlobalFree(h), h);
    for (HANDLE bad : {HANDLE(0), HANDLE(0xFFFF), HANDLE(12345)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFree(bad), bad);
    }
}

TEST_F(MemoryTest, AMovableBlockMovesWhenUnlockedInTestBuilds) {
#ifndef ZENDRY_TEST_BUILD
    GTEST_SKIP() << "blocks move only in test builds";
#else
    HANDLE h = GlobalAlloc(GHND, 64);
    ASSERT_NE(h, 0);
    char* first = GlobalLock(h);
    ASSERT_NE(first, nullptr);
    // 13 bytes are the 12 characters and their terminator, which the string comparison after the
    // move relies on.
    std::memcpy(first, "picture bits", 13);
    GlobalUnlock(h);
    char* second = GlobalLock(h);
    ASSERT_NE(second, nullptr);
    // Only the handle stays valid across an unlock; the address must be fetched again, and the
    // contents move with the block.
    EXPECT_NE(second, first);
    EXPECT_STREQ(second, "picture bits");
    GlobalUnlock(h);
    GlobalFree(h);
#endif
}

#if defined(__SANITIZE_ADDRESS__)
#define ZENDRY_KERNEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Reached when the compiler reports the sanitizer through __has_feature instead of a predefined
// macro. The check sits in its own nested #if because a preprocessor lacking __has_feature could
// not parse it in one condition.
#define ZENDRY_KERNEL_TEST_ASAN 1
#endif
#endif

#if defined(ZENDRY_TEST_BUILD) && defined(ZENDRY_KERNEL_TEST_ASAN)
// Needs both the moving blocks of test builds and the address sanitizer, which turns the stale
// write into a crash with a known message. The statement runs in a child process, so its block
// never exists in this one.
TEST(MemoryDeathTest, APointerKeptPastUnlockIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            HANDLE h = GlobalAlloc(GHND, 64);
            char* p = GlobalLock(h);
            GlobalUnlock(h);
            p[0] = 1;  // the block has moved away
        },
        "heap-use-after-free");
}
#endif

TEST_F(MemoryTest, TheCeilingRefusesHugeBlocks) {
    // One byte over 1 GB is refused, as are the largest DWORD and a size of zero.
    EXPECT_EQ(GlobalAlloc(GHND, (DWORD{1} << 30) + 1), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFF), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 0), 0);
    // The ceiling itself is still allowed: 1001 fails, 1000 succeeds.
    zplatform::testing::SetGlobalCeiling(1000);
    EXPECT_EQ(GlobalAlloc(GHND, 1001), 0);
    HANDLE h = GlobalAlloc(GHND, 1000);
    EXPECT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 1000u);
    zplatform::ResetKernel();  // frees the block and restores the ceiling
    EXPECT_EQ(GlobalSize(h), 0u);
    // 2000 is over the lowered ceiling, so success here shows that the reset lifted it.
    HANDLE big = GlobalAlloc(GHND, 2000);
    EXPECT_NE(big, 0);
}

TEST_F(MemoryTest, BlockExtentCoversOnlyLockedBlocks) {
    HANDLE h = GlobalAlloc(GHND, 300);
    char* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    size_t n = 0;
    EXPECT_TRUE(zplatform::GlobalBlockExtent(p, &n));
    EXPECT_EQ(n, 300u);
    // The extent counts from the pointer to the block's end: 300 - 299 leaves 1 byte, and p + 300
    // is already outside.
    EXPECT_TRUE(zplatform::GlobalBlockExtent(p + 299, &n));
    EXPECT_EQ(n, 1u);
    EXPECT_FALSE(zplatform::GlobalBlockExtent(p + 300, &n));
    char local[16];
    EXPECT_FALSE(zplatform::GlobalBlockExtent(local, &n));
    EXPECT_FALSE(zplatform::GlobalBlockExtent(nullptr, &n));
    GlobalUnlock(h);
    EXPECT_FALSE(zplatform::GlobalBlockExtent(p, &n));
    // Locked afresh because the block may have moved; the old p served only as an address to look
    // up. The size output may be null.
    p = GlobalLock(h);
    EXPECT_TRUE(zplatform::GlobalBlockExtent(p + 10, nullptr));
    // A locked block is freed as well, and is then no block at all.
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_FALSE(zplatform::GlobalBlockExtent(p, &n));
    EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST_F(MemoryTest, HandlesOfOneKindAreNotBlocksOfAnother) {
    HANDLE g = GlobalAlloc(GHND, 10);
    HANDLE l = LocalAlloc(LMEM_ZEROINIT, 10);
    ASSERT_NE(g, 0);
    ASSERT_NE(l, 0);
    EXPECT_EQ(GlobalLock(l), nullptr);
    EXPECT_EQ(GlobalSize(l), 0u);
    EXPECT_EQ(GlobalFree(l), l);
    EXPECT_EQ(LocalLock(g), nullptr);
    EXPECT_EQ(LocalSize(g), 0);
    EXPECT_EQ(LocalFree(g), g);
    // The right calls come last: their success shows that the refused ones above left both blocks
    // alive.
    EXPECT_EQ(GlobalFree(g), 0);
    EXPECT_EQ(LocalFree(l), 0);
}

TEST_F(MemoryTest, TheLocalHeapIsBoundedByTheModulesHeapSize) {
    // With no module the heap is 4096 bytes.
    std::vector<HANDLE> blocks;
    while (HANDLE h = LocalAlloc(LMEM_ZEROINIT, 256)) {
        blocks.push_back(h);
        // Stops the loop if the heap turns out to have no bound.
        ASSERT_LT(blocks.size(), 100u);
    }
    // Each block costs its 256 bytes plus the overhead, so the count is at most 4096 / 256 = 16,
    // rounded down.
    EXPECT_EQ(blocks.size(), 4096 / (256 + zplatform::kLocalBlockOverhead));
    EXPECT_LE(zplatform::LocalHeapUsed(), 4096u);
    // Giving one back makes room for one more.
    EXPECT_EQ(LocalFree(blocks.back()), 0);
    // A second free hands the handle back. The list holds this dead handle until the next line
    // replaces it.
    EXPECT_EQ(LocalFree(blocks.back()), blocks.back());
    blocks.back() = LocalAlloc(LMEM_ZEROINIT, 256);
    EXPECT_NE(blocks.back(), 0);
    EXPECT_EQ(LocalAlloc(LMEM_ZEROINIT, 256), 0);
    for (HANDLE h : blocks)
        LocalFree(h);
    EXPECT_EQ(zplatform::LocalHeapUsed(), 0u);

    // Static because the kernel keeps the pointer it is given, and the module stays registered
    // until the reset in TearDown. 1024 is the heap size under test.
    static const ResourceModule small = {{"SMALL", "a small heap", "", 1024, 4096, nullptr, 0},
                                         nullptr,
                                         0,
                                         nullptr,
                                         0,
                                         nullptr,
                                         0,
                                         nullptr,
                                         0,
                                         nullptr,
                                         0};
    ASSERT_NE(zplatform::RegisterModule(&small), 0);
    HANDLE a = LocalAlloc(LMEM_ZEROINIT, 1000);
    ASSERT_NE(a, 0);
    // 1000 bytes are taken, so another 256 can't fit in 1024.
    EXPECT_EQ(LocalAlloc(LMEM_ZEROINIT, 256), 0);
    EXPECT_EQ(LocalSize(a), 1000);
    char* p = LocalLock(a);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], 0);
    // The single lock is released here, giving FALSE for "no longer locked"; the next call finds
    // no lock and gives FALSE too.
    EXPECT_FALSE(LocalUnlock(a));
    EXPECT_FALSE(LocalUnlock(a));
    EXPECT_EQ(LocalAlloc(LMEM_ZEROINIT, 0xFFFF), 0);
}

TEST_F(MemoryTest, DataSegmentLocksAreCounted) {
    HANDLE first = LockSegment(0xFFFF);
    EXPECT_NE(first, 0);
    EXPECT_NE(LockSegment(0xFFFF), 0);
    // Unlike GlobalUnlock, the result is nonzero whenever a lock was there to release, the last
    // one included.
    EXPECT_NE(UnlockSegment(0xFFFF), 0);
    EXPECT_NE(UnlockSegment(0xFFFF), 0);
    EXPECT_EQ(UnlockSegment(0xFFFF), 0);  // not locked any more
    EXPECT_EQ(LockSegment(1234), 0);      // no such segment
}

}  // namespace
