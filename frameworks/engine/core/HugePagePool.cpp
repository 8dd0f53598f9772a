#include "core/HugePagePool.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace tesmo
{

namespace
{

// Linux's synchronous collapse of a mapped range into large pages (Linux 6.1 on); older kernels
// refuse it, and the range stays as it is.
#ifdef MADV_COLLAPSE
constexpr int kCollapseAdvice = MADV_COLLAPSE;
#else
constexpr int kCollapseAdvice = 25;
#endif

// A chunk aligned to its own size, so that the system can back it with one large page: twice the
// size is mapped and the unaligned ends given back.
void* mapAlignedChunk(size_t bytes, bool onLargePages) noexcept
{
    void* mapped = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t{bytes} - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + bytes;
    const uintptr_t mappedEnd = start + 2 * bytes;
    if (mappedEnd > tail)
        ::munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    auto* chunk = reinterpret_cast<void*>(aligned);
    // Only a wish: where the system has no large pages to give, the chunk stays on small ones.
    if (onLargePages)
        ::madvise(chunk, bytes, MADV_HUGEPAGE);
    return chunk;
}

// A chunk already in use: advised for large pages, and its small pages gathered into one now rather
// than whenever the system's background collapse would come to it.
void moveToLargePages(void* chunk, size_t bytes) noexcept
{
    if (::madvise(chunk, bytes, MADV_HUGEPAGE) == 0)
        ::madvise(chunk, bytes, kCollapseAdvice);
}

// Blocks the pool does not hold itself, from the system's allocator with the pool's alignment.
void* systemAllocate(size_t bytes) noexcept
{
    return ::operator new (bytes, std::align_val_t{HugePagePool::kBlockAlignment}, std::nothrow);
}

void systemFree(void* block) noexcept
{
    ::operator delete (block, std::align_val_t{HugePagePool::kBlockAlignment});
}

} // namespace

HugePagePool& HugePagePool::shared()
{
    static auto* pool = new HugePagePool();
    return *pool;
}

HugePagePool::~HugePagePool()
{
    for (void* chunk : _chunks)
        ::munmap(chunk, kChunkBytes);
}

void* HugePagePool::allocate(size_t bytes)
{
    void* block = tryAllocate(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* HugePagePool::tryAllocate(size_t bytes) noexcept
{
    if (!isPooled(bytes))
        return systemAllocate(bytes == 0 ? 1 : bytes);
    const size_t blockClass = classOf(bytes);
    const size_t blockBytes = (blockClass + 1) * kBlockAlignment;
    const std::lock_guard lock(_mutex);
    if (FreeBlock* reused = _freeBlocks[blockClass])
    {
        _freeBlocks[blockClass] = reused->next;
        return reused;
    }
    // The rest of a chunk too small for the block is left unused: at most one block's worth.
    if (static_cast<size_t>(_end - _next) >= blockBytes || addChunk())
    {
        void* block = _next;
        _next += blockBytes;
        return block;
    }
    void* block = systemAllocate(blockBytes);
    if (block != nullptr)
        ++_systemBlocks;
    return block;
}

void HugePagePool::deallocate(void* block, size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (!isPooled(bytes))
    {
        systemFree(block);
        return;
    }
    const std::lock_guard lock(_mutex);
    if (_systemBlocks > 0 && !isInChunk(block))
    {
        --_systemBlocks;
        systemFree(block);
        return;
    }
    const size_t blockClass = classOf(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _freeBlocks[blockClass];
    _freeBlocks[blockClass] = freed;
}

size_t HugePagePool::getChunkCount() const
{
    const std::lock_guard lock(_mutex);
    return _chunks.size();
}

bool HugePagePool::isInChunk(const void* block) const
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    return std::any_of(_chunks.begin(), _chunks.end(),
                       [address](const void* chunk)
                       { return address - reinterpret_cast<uintptr_t>(chunk) < kChunkBytes; });
}

bool HugePagePool::addChunk() noexcept
{
    // Room for the chunk's start first: once mapped, a chunk must not be lost for want of it.
    try
    {
        if (_chunks.size() == _chunks.capacity())
            _chunks.reserve(std::max<size_t>(16, 2 * _chunks.capacity()));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The first chunk starts on small pages: the nodes of a scene that fits in it are few enough for
    // the processor's translation cache, and a large page is cleared whole at its first touch, which
    // a program's first frame would wait for (tens of milliseconds on some virtual machines). Once
    // the scene outgrows it, it joins the others on large pages.
    if (_chunks.size() == 1)
        moveToLargePages(_chunks.front(), kChunkBytes);
    void* chunk = mapAlignedChunk(kChunkBytes, !_chunks.empty());
    if (chunk == nullptr)
        return false;
    _chunks.push_back(chunk);
    _next = static_cast<char*>(chunk);
    _end = _next + kChunkBytes;
    return true;
}

} // namespace tesmo
