/*
 * Pins down who owns the byte buffer behind a Data object. Copies must get a buffer of their own,
 * moves must hand the same one over, and fastSet adopts the caller's. The tests therefore compare
 * addresses as well as contents, since equal text alone cannot tell a copy from a handover. Leaks
 * and double frees show up only when a memory checker runs alongside.
 */
#include "core/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using tesmo::Data;

namespace
{

Data dataOf(const std::string& text)
{
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
    return data;
}

std::string textOf(const Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

// Uses malloc because a buffer handed to fastSet is released with free(). No terminator is copied,
// so the size must be passed along separately.
unsigned char* mallocCopy(const std::string& text)
{
    auto* buffer = static_cast<unsigned char*>(std::malloc(text.size()));
    std::memcpy(buffer, text.data(), text.size());
    return buffer;
}

// Checks the pointer as well as isNull(), because a Data of size 0 can be null and still hold a
// buffer.
void expectEmpty(const Data& data)
{
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
}

TEST(Data, StartsEmpty)
{
    expectEmpty(Data());
    expectEmpty(Data::Null);
}

TEST(Data, CopyOwnsAnIndependentBuffer)
{
    const std::string source = "bytes";
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(source.data()), 5);
    EXPECT_NE(data.getBytes(), reinterpret_cast<const unsigned char*>(source.data()));
    EXPECT_EQ(textOf(data), "bytes");
    EXPECT_FALSE(data.isNull());
}

// Each of these frees what the Data held (the leak checker would object otherwise).
TEST(Data, CopyOfNothingLeavesItEmpty)
{
    const unsigned char byte = 1;
    const struct
    {
        const char* name;
        const unsigned char* bytes;
        int32_t size;
    } cases[] = {{"size 0", &byte, 0}, {"negative size", &byte, -4}, {"no bytes", nullptr, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Data data = dataOf("held");
        data.copy(c.bytes, c.size);
        expectEmpty(data);
    }
}

TEST(Data, CopyFromItsOwnBufferIsSafe)
{
    Data data = dataOf("header:payload");
    // "header:" is 7 characters long, so this copies "payload" out of the buffer being replaced.
    // The bytes must be taken before the old buffer is freed.
    data.copy(data.getBytes() + 7, 7);
    EXPECT_EQ(textOf(data), "payload");
}

TEST(Data, CopiesAreDeep)
{
    const Data original = dataOf("abc");
    Data constructed(original);
    Data assigned = dataOf("old contents");
    assigned = original;
    for (const Data* copy : {&constructed, &assigned})
    {
        EXPECT_NE(copy->getBytes(), original.getBytes());
        EXPECT_EQ(textOf(*copy), "abc");
    }
    constructed.getBytes()[0] = 'x';
    EXPECT_EQ(textOf(original), "abc");

    Data& alias = assigned;
    // Freeing the old contents before copying would destroy the source here, as both sides are the
    // same object.
    assigned = alias;
    EXPECT_EQ(textOf(assigned), "abc");
}

TEST(Data, MovesHandTheBufferOverAndEmptyTheSource)
{
    Data source = dataOf("moved");
    const unsigned char* buffer = source.getBytes();
    Data constructed(std::move(source));
    EXPECT_EQ(constructed.getBytes(), buffer);
    EXPECT_EQ(constructed.getSize(), 5);
    expectEmpty(source);

    Data assigned = dataOf("freed by the move");
    assigned = std::move(constructed);
    // The old buffer of the target is released, and the address from the very first Data has now
    // passed through two moves.
    EXPECT_EQ(assigned.getBytes(), buffer);
    expectEmpty(constructed);

    Data& alias = assigned;
    assigned = std::move(alias);
    EXPECT_EQ(assigned.getBytes(), buffer);
}

TEST(Data, FastSetTakesOwnershipWithoutCopying)
{
    unsigned char* buffer = mallocCopy("owned");
    {
        Data data;
        data.fastSet(buffer, 5);
        EXPECT_EQ(data.getBytes(), buffer);
        EXPECT_EQ(textOf(data), "owned");
    } // freed here with free(); a leak or a double free would be reported

    // fastSet(nullptr, 0) gives the held buffer up instead of freeing it.
    Data data;
    buffer = mallocCopy("taken back");
    data.fastSet(buffer, 10);
    // From here on the caller owns the buffer again, hence the explicit free below.
    data.fastSet(nullptr, 0);
    expectEmpty(data);
    std::free(buffer);
}

TEST(Data, ZeroSizedBufferStillBelongsToTheData)
{
    Data data;
    data.fastSet(mallocCopy("x"), 0);
    // Size 0 is enough to make it null although the pointer is set.
    EXPECT_TRUE(data.isNull());
    EXPECT_NE(data.getBytes(), nullptr);
}

TEST(Data, ClearFreesAndEmpties)
{
    Data data = dataOf("to be cleared");
    data.clear();
    expectEmpty(data);
    // Clearing an object that is already empty must be harmless.
    data.clear();
    expectEmpty(data);
}

} // namespace
