/*
 * Checks when a ring of vertex buffers takes a new buffer, goes back to an old one or gives one
 * fresh storage. Each test resets a ring with a starting size and, as last argument, a buffer
 * limit, then writes or maps under chosen pass numbers and looks at the last buffer or the buffer
 * count. The first two also count GL calls, which tells plain reuse from new storage.
 */
#include "renderer/VertexBufferRing.h"

#include "renderer/GLCallTable.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using tesmo::GLCallTable;
using tesmo::VertexBufferRing;
using tesmo::test::GLCallRecorder;

constexpr GLsizeiptr kBytes = 64;
constexpr uint64_t kReuse = VertexBufferRing::kPassesBeforeReuse;

class VertexBufferRingTest : public tesmo::test::HeadlessGL
{
protected:
    // Writes the whole storage in the pass, through a mapping when there is one.
    static void writeWhole(VertexBufferRing& ring, uint64_t pass)
    {
        const std::vector<unsigned char> bytes(kBytes, static_cast<unsigned char>(pass));
        void* mapped = ring.mapWhole(pass, kBytes);
        if (mapped != nullptr)
        {
            std::memcpy(mapped, bytes.data(), bytes.size());
            // A failed unmap means GL has lost the mapped contents, so the whole range is written
            // again below, as when there was no mapping.
            if (ring.unmap())
                return;
        }
        ring.writeLast(0, kBytes, bytes.data());
    }
};

TEST_F(VertexBufferRingTest, WholeWritesTakeBuffersInTurnAndEachAgainOnlyPassesLater)
{
    VertexBufferRing ring;
    ring.reset(kBytes, nullptr, false, 0, 8);
    std::vector<GLuint> writtenTo{ring.getLastBuffer()};
    GLCallRecorder calls;
    for (uint64_t pass = 1; pass <= 4 * kReuse; ++pass)
    {
        // The buffer from reset and those of passes 1 to kReuse - 1 exist by now, so the passes
        // counted from here on should need no new storage.
        if (pass == kReuse)
            calls.resetCounts();
        writeWhole(ring, pass);
        writtenTo.push_back(ring.getLastBuffer());
    }
    EXPECT_EQ(ring.getBufferCount(), kReuse) << "as many as the passes a buffer waits";
    for (size_t pass = 1; pass < writtenTo.size(); ++pass)
    {
        // Were kReuse 3, pass 5 must differ from passes 3 and 4 and match pass 2. Early passes
        // start at 0, as the unsigned subtraction would wrap.
        for (size_t earlier = pass >= kReuse ? pass - kReuse + 1 : 0; earlier < pass; ++earlier)
            EXPECT_NE(writtenTo[pass], writtenTo[earlier]) << "passes " << earlier << " and " << pass;
        if (pass >= kReuse)
        {
            EXPECT_EQ(writtenTo[pass], writtenTo[pass - kReuse]) << "pass " << pass;
        }
    }
    EXPECT_EQ(calls.count(&GLCallTable::bufferData), 0)
        << "taken again as they were left: no storage given anew";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexBufferRingTest, WritesCrowdedIntoOnePassGiveTheOldestFreshStoragePastTheLimit)
{
    VertexBufferRing ring;
    ring.reset(kBytes, nullptr, false, 0, 2);
    // Started after reset, so the making of the first buffer is not in the counts.
    GLCallRecorder calls;
    for (int write = 0; write < 5; ++write)
        writeWhole(ring, 1);
    EXPECT_EQ(ring.getBufferCount(), 2u);
    EXPECT_EQ(calls.count(&GLCallTable::genBuffers), 1);
    // Each write after the second buffer was made orphans one, the first buffer at the first.
    EXPECT_EQ(calls.count(&GLCallTable::bufferData), 5) << "one new buffer and four orphaned";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexBufferRingTest, AWriteOfAnotherSizeGivesTheBufferStorageOfThatSize)
{
    VertexBufferRing ring;
    ring.reset(kBytes, nullptr, false, 0, 1);
    // Smaller than the 64 bytes from reset, then larger, then unchanged. With a limit of one there
    // is no second buffer to turn to.
    for (const GLsizeiptr bytes : {GLsizeiptr{16}, GLsizeiptr{96}, GLsizeiptr{96}})
    {
        if (ring.mapWhole(kReuse * 10, bytes) != nullptr)
        {
            ASSERT_TRUE(ring.unmap());
        }
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, ring.getLastBuffer());
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, bytes);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
