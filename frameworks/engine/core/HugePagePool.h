#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tesmo
{

// Memory for the objects a frame walks (the scene's nodes), laid out on large pages. A frame of a
// large scene touches a few lines of thousands of nodes; on 4 KB pages every node costs the
// processor an address translation of its own, on 2 MB pages thousands share one. The first chunk
// moves to large pages only when a second is needed, so a small scene never waits for one. Blocks are
// aligned to a cache line; freed ones are kept for the next block of their size rather than given
// back to the system. Thread-safe.
class HugePagePool
{
public:
    // Blocks are handed out in steps of a cache line, up to this size; larger requests go to the
    // system's allocator, as do requests of any size once the system gives the pool no more chunks.
    static constexpr size_t kBlockAlignment = 64;
    static constexpr size_t kLargestBlock = 4096;
    // The unit the pool asks the system for, and the large page it hopes to get.
    static constexpr size_t kChunkBytes = size_t{2} << 20;

    // One pool for the process, never destroyed: objects may be released during static destruction.
    static HugePagePool& shared();

    HugePagePool() = default;
    ~HugePagePool();
    HugePagePool(const HugePagePool&) = delete;
    HugePagePool& operator=(const HugePagePool&) = delete;

    // At least `bytes`, aligned to kBlockAlignment; throws std::bad_alloc like operator new.
    void* allocate(size_t bytes);
    // Null where the memory cannot be had.
    void* tryAllocate(size_t bytes) noexcept;
    // A block from allocate with the same `bytes`; null is ignored.
    void deallocate(void* block, size_t bytes) noexcept;

    // Chunks taken from the system so far.
    size_t getChunkCount() const;

private:
    static constexpr size_t kClasses = kLargestBlock / kBlockAlignment;
    static size_t classOf(size_t bytes) { return (bytes + kBlockAlignment - 1) / kBlockAlignment - 1; }
    static bool isPooled(size_t bytes) { return bytes != 0 && bytes <= kLargestBlock; }

    struct FreeBlock
    {
        FreeBlock* next;
    };

    // Needs the lock. False when the system gave no chunk.
    bool addChunk() noexcept;

    // Needs the lock. Whether the block lies in one of the chunks.
    bool isInChunk(const void* block) const;

    mutable std::mutex _mutex;
    std::array<FreeBlock*, kClasses> _freeBlocks{};
    // The unused rest of the newest chunk.
    char* _next = nullptr;
    char* _end = nullptr;
    // Each chunk's start, for the destructor.
    std::vector<void*> _chunks;
    // Blocks of a pooled size that the system handed out when it gave no chunk: while there are
    // none, a freed block of a pooled size is known to be the pool's without a search.
    size_t _systemBlocks = 0;
};

} // namespace tesmo
