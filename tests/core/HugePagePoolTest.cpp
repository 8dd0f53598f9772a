/*
 * Tests a block allocator that carves small blocks out of large aligned chunks, keeps freed blocks
 * for reuse and leaves requests above its largest block size to the system. Most tests fill blocks
 * with known bytes and read them back at the end, so blocks that overlap give themselves away.
 * Others count chunks, read the kernel's view of the mappings, or run several threads on one pool.
 * The last test goes through the node classes' own new and release instead of calling a pool
 * directly.
 */
#include "core/HugePagePool.h"
#include "core/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using tesmo::HugePagePool;

bool aligned(const void* block, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

// Each block filled with its own byte, all checked afterwards: blocks that overlap overwrite each other.
struct Filled
{
    unsigned char* block;
    size_t bytes;
    unsigned char value;
};

// Call this only once all blocks have been written: an overlap shows when a later fill has
// overwritten an earlier one. An entry of zero bytes passes trivially.
void expectIntact(const std::vector<Filled>& blocks)
{
    for (const Filled& filled : blocks)
        EXPECT_TRUE(std::all_of(filled.block, filled.block + filled.bytes,
                                [&](unsigned char byte) { return byte == filled.value; }))
            << filled.bytes << " bytes";
}

TEST(HugePagePool, BlocksOfEverySizeAreAlignedToALineAndKeepTheirOwnBytes)
{
    HugePagePool pool;
    // The sizes sit on both sides of the limits: 63, 64 and 65 around one 64-byte line, and the
    // largest pooled block and one byte more around the switch to the system. Zero is a valid
    // request too and must give a non-null block.
    const std::vector<size_t> sizes{0,
                                    1,
                                    63,
                                    64,
                                    65,
                                    700,
                                    1088,
                                    HugePagePool::kLargestBlock,
                                    HugePagePool::kLargestBlock + 1,
                                    3 * HugePagePool::kChunkBytes};
    std::vector<Filled> blocks;
    for (size_t round = 0; round < 3; ++round)
    {
        for (const size_t bytes : sizes)
        {
            auto* block = static_cast<unsigned char*>(pool.allocate(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block, HugePagePool::kBlockAlignment)) << bytes << " bytes";
            // Ten sizes in three rounds make 30 blocks, so the values run from 1 to 30 without
            // repeating or wrapping round in a byte.
            const auto value = static_cast<unsigned char>(blocks.size() + 1);
            std::memset(block, value, bytes);
            blocks.push_back({block, bytes, value});
        }
    }
    expectIntact(blocks);
    // Blocks go back with the size they were requested with, since the pool is told the size again
    // on freeing.
    for (const Filled& filled : blocks)
        pool.deallocate(filled.block, filled.bytes);
    // Freeing null must be accepted, whatever size comes with it.
    pool.deallocate(nullptr, 64);
}

TEST(HugePagePool, AFreedBlockServesTheNextBlockOfItsSizeOnly)
{
    HugePagePool pool;
    void* first = pool.allocate(700);
    void* other = pool.allocate(100);
    pool.deallocate(first, 700);
    // 130 bytes round to another line count than 700: a fresh block.
    void* smaller = pool.allocate(130);
    EXPECT_NE(smaller, first);
    // 650 rounds to the same twelve lines as 700.
    EXPECT_EQ(pool.allocate(650), first);
    // The 650-byte request has just taken the freed block again, so handing it out here would give
    // two owners the same memory.
    EXPECT_NE(pool.allocate(700), first);
    (void)other;
}

TEST(HugePagePool, AFullChunkIsFollowedByAnotherAlignedToItsSize)
{
    HugePagePool pool;
    EXPECT_EQ(pool.getChunkCount(), 0u);
    void* first = pool.allocate(HugePagePool::kLargestBlock);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    // The first block lies at the very start of its chunk, so its address shows the alignment of
    // the chunk itself.
    EXPECT_TRUE(aligned(first, HugePagePool::kChunkBytes));
    const size_t perChunk = HugePagePool::kChunkBytes / HugePagePool::kLargestBlock;
    // Starts at 1 because the first block already takes one place. After the loop the chunk is
    // exactly full, and the count must still be 1.
    for (size_t i = 1; i < perChunk; ++i)
        pool.allocate(HugePagePool::kLargestBlock);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    // One block more than fits is what brings in the second chunk.
    void* next = pool.allocate(HugePagePool::kLargestBlock);
    EXPECT_EQ(pool.getChunkCount(), 2u);
    EXPECT_TRUE(aligned(next, HugePagePool::kChunkBytes));
    // Larger blocks come from the system, not from chunks.
    pool.deallocate(pool.allocate(HugePagePool::kChunkBytes), HugePagePool::kChunkBytes);
    EXPECT_EQ(pool.getChunkCount(), 2u);
}

// The flags the kernel lists for the mapping that holds the address; empty where it lists none.
std::string mappingFlagsOf(const void* address)
{
    // In smaps each mapping opens with a header such as "7f00-7f10 rw-p ...", followed by lines of
    // the form "Name: value", with VmFlags among them.
    std::ifstream maps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    // Carries the answer of the last header down to the attribute lines that belong to it.
    bool inside = false;
    std::string line;
    while (std::getline(maps, line))
    {
        uintptr_t start = 0;
        uintptr_t end = 0;
        // A header is two hexadecimal numbers joined by a dash that comes before the first space;
        // other lines fail this and fall through to the VmFlags check. The end address is
        // excluded, as it already belongs to whatever follows the mapping.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &start, &end) == 2 &&
            line.find('-') < line.find(' '))
            inside = wanted >= start && wanted < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line + " ";
    }
    return {};
}

TEST(HugePagePool, TheFirstChunkMovesToLargePagesOnlyWhenASecondIsNeeded)
{
    HugePagePool pool;
    auto* first = static_cast<unsigned char*>(pool.allocate(HugePagePool::kLargestBlock));
    // Writes a pattern while the chunk is still the only one, so that the last check can tell
    // whether the contents outlived the change to large pages.
    std::memset(first, 0x5a, HugePagePool::kLargestBlock);
    const std::string alone = mappingFlagsOf(first);
    if (alone.empty())
        GTEST_SKIP() << "the kernel lists no mapping flags";
    // The kernel marks memory advised for huge pages with "hg". The spaces make it match as a
    // whole flag, and the helper adds a trailing space so that it also matches at the end of the
    // line.
    EXPECT_EQ(alone.find(" hg "), std::string::npos) << alone;
    for (size_t i = 1; i < HugePagePool::kChunkBytes / HugePagePool::kLargestBlock; ++i)
        pool.allocate(HugePagePool::kLargestBlock);
    void* second = pool.allocate(HugePagePool::kLargestBlock);
    ASSERT_EQ(pool.getChunkCount(), 2u);
    const std::string secondFlags = mappingFlagsOf(second);
    // Without the flag on the second chunk the kernel does not support the advice, and its absence
    // on the first would prove nothing.
    if (secondFlags.find(" hg ") == std::string::npos)
        GTEST_SKIP() << "the kernel takes no advice for large pages: " << secondFlags;
    EXPECT_NE(mappingFlagsOf(first).find(" hg "), std::string::npos);
    // Moved or not, the first chunk's blocks keep what was written into them.
    EXPECT_TRUE(
        std::all_of(first, first + HugePagePool::kLargestBlock, [](unsigned char b) { return b == 0x5a; }));
}

TEST(HugePagePool, ThreadsTakingAndFreeingAtOnceNeverShareABlock)
{
    HugePagePool pool;
    constexpr size_t kThreads = 4;
    constexpr size_t kBlocks = 2000;
    // One list per thread, all created before the threads start, so no thread touches another's
    // list and the outer vector never moves while they run.
    std::vector<std::vector<Filled>> kept(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes it while the thread may still be
        // starting.
        threads.emplace_back(
            [&pool, &kept, t]
            {
                // Each thread writes its own byte, 1 to 4, so a block held by two threads at once
                // ends up with the wrong value for one of them.
                const auto value = static_cast<unsigned char>(t + 1);
                for (size_t i = 0; i < kBlocks; ++i)
                {
                    // Sizes cycle through 64 to 512 bytes, shifted by one step per thread: at i =
                    // 0 thread 0 asks for 64 bytes and thread 3 for 256. All threads therefore
                    // compete for the same eight sizes.
                    const size_t bytes = 64 * (1 + (i + t) % 8);
                    auto* block = static_cast<unsigned char*>(pool.allocate(bytes));
                    std::memset(block, value, bytes);
                    // Every other block goes back at once, for another thread to take.
                    if (i % 2 == 0)
                        pool.deallocate(block, bytes);
                    else
                        kept[t].push_back({block, bytes, value});
                }
            });
    }
    // All threads must have finished before their lists are read, as nothing else guards the
    // lists.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Filled>& blocks : kept)
        expectIntact(blocks);
}

class PlainNode : public tesmo::Node
{
public:
    PlainNode() = default;
};

// The aligned member raises the alignment of the whole class to 64. That is above what plain new
// usually promises, so the language looks first for an operator new that takes an alignment.
class LineAlignedNode : public tesmo::Node
{
public:
    LineAlignedNode() = default;
    alignas(64) unsigned char line[64]{};
};

TEST(HugePagePool, NodesOfEveryAlignmentAreMadeAndFreedThroughTheirOwnOperators)
{
    tesmo::Node* plain = new PlainNode();
    EXPECT_TRUE(aligned(plain, alignof(tesmo::Node)));
    auto* lineAligned = new LineAlignedNode();
    EXPECT_TRUE(aligned(lineAligned, 64));
    // The nothrow form, which the create functions of some nodes use.
    auto* made = new (std::nothrow) LineAlignedNode();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(aligned(made, 64));
    // Both nodes are still alive here, so they cannot have the same address.
    EXPECT_NE(made, lineAligned);
    plain->release();
    lineAligned->release();
    made->release();
}

} // namespace
