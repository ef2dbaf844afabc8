// The local heap: small zero-filled blocks drawn from a fixed budget, the
// module's declared heap size. Each block costs its size, rounded up to an
// even count, plus a small overhead. Also the data segment's lock count.
#include "localmem.h"

#include <memory>
#include <mutex>
#include <vector>

#include "handles.h"
#include "windows.h"
#include "faults.h"

namespace zplatform {
namespace {

constexpr size_t kDefaultLocalHeap = 4096;
// The handle LockSegment gives for the program's own data segment.
constexpr HANDLE kDataSegment = 0xFFFF;

struct LocalBlock {
    std::vector<char> data;
    // The amount charged to the heap's used, kept so that LocalFree gives back exactly that.
    size_t cost = 0;
    WORD lockCount = 0;
};

struct LocalHeap {
    std::mutex mutex;
    HandleTable<LocalBlock, HandleKind::Local> blocks;
    size_t capacity = kDefaultLocalHeap;
    // The sum of the live blocks' costs. It can exceed capacity after SetLocalHeapSize makes the
    // heap smaller.
    size_t used = 0;
    unsigned long segmentLocks = 0;
};

LocalHeap& Heap() {
    static LocalHeap heap;
    return heap;
}

}  // namespace

void SetLocalHeapSize(size_t bytes) {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    heap.capacity = bytes == 0 ? kDefaultLocalHeap : bytes;
}

size_t LocalHeapUsed() {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.used;
}

void FreeAllLocalBlocks() {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    heap.blocks.Clear();
    // Clear drops the blocks without giving back their costs one by one, so the total is reset
    // here.
    heap.used = 0;
    heap.segmentLocks = 0;
    heap.capacity = kDefaultLocalHeap;
}

}  // namespace zplatform

using namespace zplatform;

HANDLE FAR PASCAL LocalAlloc(WORD /*wFlags*/, WORD wBytes) {
    if (FaultHere(FaultPoint::LocalAlloc))
        return 0;
    if (wBytes == 0)
        return 0;
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    // Sizes 5 and 6 both round to 6 and, with the overhead of 4, cost 10.
    size_t cost = ((static_cast<size_t>(wBytes) + 1) & ~size_t{1}) + kLocalBlockOverhead;
    // The first test protects the unsigned subtraction, which would wrap if used were above
    // capacity. With 4096 of capacity and 4090 used, 6 remain: a request for 2 bytes costs 6 and
    // fits, one for 3 costs 8 and fails.
    if (heap.used > heap.capacity || cost > heap.capacity - heap.used)
        return 0;
    auto block = std::make_unique<LocalBlock>();
    block->data.assign(wBytes, '\0');  // always zero-filled
    block->cost = cost;
    HANDLE h = heap.blocks.Add(std::move(block));
    // Charged only once a handle exists; when none is left, Add has already destroyed the block.
    if (h != 0)
        heap.used += cost;
    return h;
}

PSTR FAR PASCAL LocalLock(HANDLE hMem) {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    LocalBlock* block = heap.blocks.Find(hMem);
    if (block == nullptr)
        return nullptr;
    // The count stops at 65535, since wrapping to 0 would make a locked block look unlocked.
    if (block->lockCount < 0xFFFF)
        ++block->lockCount;
    // The vector is not resized after LocalAlloc, so the address stays the same until the block is
    // freed, locked or not.
    return block->data.data();
}

BOOL FAR PASCAL LocalUnlock(HANDLE hMem) {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    LocalBlock* block = heap.blocks.Find(hMem);
    if (block == nullptr || block->lockCount == 0)
        return FALSE;
    // TRUE means locks remain. The last unlock gives FALSE, just as an unknown handle or an
    // unlocked block does.
    return --block->lockCount > 0 ? TRUE : FALSE;
}

WORD FAR PASCAL LocalSize(HANDLE hMem) {
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    LocalBlock* block = heap.blocks.Find(hMem);
    return block ? static_cast<WORD>(block->data.size()) : 0;
}

HANDLE FAR PASCAL LocalFree(HANDLE hMem) {
    LocalHeap& heap = Heap();
    std::unique_ptr<LocalBlock> block;
    std::lock_guard<std::mutex> lock(heap.mutex);
    block = heap.blocks.Remove(hMem);
    // Success is 0 and failure is the handle itself. The lock count is not consulted, so a locked
    // block is freed too.
    if (!block)
        return hMem;
    heap.used -= block->cost;
    return 0;
}

HANDLE FAR PASCAL LockSegment(WORD wSegment) {
    if (wSegment != 0xFFFF)
        return 0;  // only the program's own data segment
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    ++heap.segmentLocks;
    return kDataSegment;
}

HANDLE FAR PASCAL UnlockSegment(WORD wSegment) {
    if (wSegment != 0xFFFF)
        return 0;
    LocalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    // An unlock without a matching lock fails here, before the unsigned count could wrap.
    if (heap.segmentLocks == 0)
        return 0;
    --heap.segmentLocks;
    return kDataSegment;
}
