// Global memory: blocks of 32-bit sizes on typed handles, with a lock
// count. In test builds a movable block moves to a fresh address each time
// its lock count drops to zero, so a pointer kept past GlobalUnlock points
// into freed memory, where the address sanitizer finds it.
//
// A block's bytes can be shared with a bitmap made from them
// (ShareGlobalBytes): the bitmap keeps them alive, and the block copies
// itself to fresh bytes the next time it is locked from unlocked, before
// the program can write to it again. So making a bitmap of a large picture
// costs no copy.
#include "globalmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "handles.h"
#include "windows.h"
#include "faults.h"
#include "memory.h"
#include "testhooks.h"

namespace zplatform {
namespace {

constexpr DWORD kDefaultCeiling = DWORD{1} << 30;

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Bytes from malloc, owned by a block and by whatever shares them.
std::shared_ptr<char> OwnBytes(char* p) {
    return p != nullptr ? std::shared_ptr<char>(p, FreeDeleter()) : nullptr;
}

struct GlobalBlock {
    std::shared_ptr<char> data;
    DWORD size = 0;
    DWORD lockCount = 0;
    bool moveable = false;
};

struct GlobalHeap {
    std::mutex mutex;
    HandleTable<GlobalBlock, HandleKind::Global> blocks;
    // Locked blocks by start address, with their end.
    struct LockedBlock {
        uintptr_t end;
        GlobalBlock* block;
    };
    std::map<uintptr_t, LockedBlock> locked;
    std::atomic<DWORD> ceiling{kDefaultCeiling};

    void Unlist(const GlobalBlock& block) {
        locked.erase(reinterpret_cast<uintptr_t>(block.data.get()));
    }

    // The locked block that holds address, or null. The caller holds mutex.
    const LockedBlock* LockedAt(uintptr_t address) const {
        auto it = locked.upper_bound(address);
        if (it == locked.begin())
            return nullptr;
        --it;
        return address < it->second.end ? &it->second : nullptr;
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
    const GlobalHeap::LockedBlock* at = heap.LockedAt(address);
    if (at == nullptr)
        return false;
    if (bytesFromP)
        *bytesFromP = at->end - address;
    return true;
}

std::shared_ptr<const uint8_t> ShareGlobalBytes(const void* p, size_t n) {
    if (p == nullptr)
        return nullptr;
    GlobalHeap& heap = Heap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const GlobalHeap::LockedBlock* at = heap.LockedAt(address);
    if (at == nullptr || at->end - address < n)
        return nullptr;
    return std::shared_ptr<const uint8_t>(at->block->data, static_cast<const uint8_t*>(p));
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
    std::shared_ptr<char> data = OwnBytes(static_cast<char*>(std::calloc(dwBytes, 1)));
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
        // Bytes a bitmap still shares are left to it: the program writes to
        // a copy from now on.
        if (block->data.use_count() > 1) {
            std::shared_ptr<char> copy = OwnBytes(static_cast<char*>(std::malloc(block->size)));
            if (!copy)
                return nullptr;
            std::memcpy(copy.get(), block->data.get(), block->size);
            block->data = std::move(copy);
        }
        uintptr_t start = reinterpret_cast<uintptr_t>(block->data.get());
        heap.locked[start] = {start + block->size, block};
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
        std::shared_ptr<char> moved = OwnBytes(static_cast<char*>(std::malloc(block->size)));
        if (moved) {
            std::memcpy(moved.get(), block->data.get(), block->size);
            block->data = std::move(moved);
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
