// Global memory: blocks of 32-bit sizes on typed handles, with a lock
// count. In test builds a movable block moves to a fresh address each time
// its lock count drops to zero, so a pointer kept past GlobalUnlock points
// into freed memory, where the address sanitizer finds it.
#include "globalmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "../handles.h"
#include "../windows.h"
#include "faults.h"
#include "memory.h"
#include "testing.h"

namespace zplatform {
namespace {

constexpr DWORD kDefaultCeiling = DWORD{1} << 30;

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

struct GlobalBlock {
    std::unique_ptr<char, FreeDeleter> data;
    DWORD size = 0;
    DWORD lockCount = 0;
    bool moveable = false;
};

struct GlobalHeap {
    std::mutex mutex;
    HandleTable<GlobalBlock, HandleKind::Global> blocks;
    // Locked blocks by start address, with their end.
    std::map<uintptr_t, uintptr_t> locked;
    std::atomic<DWORD> ceiling{kDefaultCeiling};

    void Unlist(const GlobalBlock& block) {
        locked.erase(reinterpret_cast<uintptr_t>(block.data.get()));
    }
};

GlobalHeap& Heap() {
    static GlobalHeap heap;
    return heap;
}

}  // namespace

bool GlobalBlockExtent(const void* p, size_t* bytesFromP) {
    if (p == nullptr)
        return false;
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    auto it = heap.locked.upper_bound(address);
    if (it == heap.locked.begin())
        return false;
    --it;
    if (address >= it->second)
        return false;
    if (bytesFromP)
        *bytesFromP = it->second - address;
    return true;
}

void FreeAllGlobalBlocks() {
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    heap.blocks.Clear();
    heap.locked.clear();
    heap.ceiling = kDefaultCeiling;
}

size_t GlobalBlockCount() {
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.blocks.size();
}

void testing::SetGlobalCeiling(DWORD bytes) {
    Heap().ceiling = bytes;
}

}  // namespace zplatform

using namespace zplatform;

HANDLE FAR PASCAL GlobalAlloc(WORD wFlags, DWORD dwBytes) {
    GlobalHeap& heap = Heap();
    if (FaultHere(FaultPoint::GlobalAlloc))
        return 0;
    if (dwBytes == 0 || dwBytes > heap.ceiling)
        return 0;
    // Blocks are always zero-filled: no caller ever sees stale bytes.
    std::unique_ptr<char, FreeDeleter> data(static_cast<char*>(std::calloc(dwBytes, 1)));
    if (!data)
        return 0;
    auto block = std::make_unique<GlobalBlock>();
    block->data = std::move(data);
    block->size = dwBytes;
    block->moveable = (wFlags & GMEM_MOVEABLE) != 0;
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.blocks.Add(std::move(block));
}

LPSTR FAR PASCAL GlobalLock(HANDLE hMem) {
    if (FaultHere(FaultPoint::GlobalLock))
        return nullptr;
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    GlobalBlock* block = heap.blocks.Find(hMem);
    if (block == nullptr)
        return nullptr;
    if (block->lockCount == 0) {
        uintptr_t start = reinterpret_cast<uintptr_t>(block->data.get());
        heap.locked[start] = start + block->size;
    }
    ++block->lockCount;
    return block->data.get();
}

BOOL FAR PASCAL GlobalUnlock(HANDLE hMem) {
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    GlobalBlock* block = heap.blocks.Find(hMem);
    if (block == nullptr || block->lockCount == 0)
        return FALSE;
    if (--block->lockCount > 0)
        return TRUE;
    heap.Unlist(*block);
#ifdef ZENDRY_TEST_BUILD
    if (block->moveable) {
        char* moved = static_cast<char*>(std::malloc(block->size));
        if (moved != nullptr) {
            std::memcpy(moved, block->data.get(), block->size);
            block->data.reset(moved);
        }
    }
#endif
    return FALSE;
}

DWORD FAR PASCAL GlobalSize(HANDLE hMem) {
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    GlobalBlock* block = heap.blocks.Find(hMem);
    return block ? block->size : 0;
}

HANDLE FAR PASCAL GlobalFree(HANDLE hMem) {
    GlobalHeap& heap = Heap();
    std::unique_ptr<GlobalBlock> block;
    {
        std::lock_guard<std::mutex> lock(heap.mutex);
        block = heap.blocks.Remove(hMem);
        if (!block)
            return hMem;
        // A locked block is freed as well; its address is no longer a block.
        heap.Unlist(*block);
    }
    return 0;
}
