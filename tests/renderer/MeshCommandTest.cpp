/*
 * Tests the batch id of mesh commands and how the renderer draws them. The material test compares
 * ids alone; the others queue coloured squares, render them and check both the GL calls and the
 * pixels read back. Each of these runs twice, with vertex array objects and with plain buffers.
 * Commands and mesh belong to the fixture and must outlive the render call, as the renderer is
 * given plain pointers.
 */
#include "renderer/MeshCommand.h"

#include "RenderFixtures.h"
#include "renderer/GLCallTable.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"

#include <cstdint>
#include <vector>

namespace tesmo::test
{
namespace
{

// Nothing lives at such an address, so genMaterialID may use the pointer's value but must not
// follow it.
const Mesh* meshAt(std::uintptr_t address)
{
    return reinterpret_cast<const Mesh*>(address);
}

const GLProgramState* stateAt(std::uintptr_t address)
{
    return reinterpret_cast<const GLProgramState*>(address);
}

TEST(MeshCommandMaterial, EqualInputsShareABatchIdAndEveryAddressBitCounts)
{
    MeshCommand a;
    MeshCommand b;
    a.genMaterialID(3, stateAt(0x1000), meshAt(0x2000), BlendFunc::ALPHA_PREMULTIPLIED);
    b.genMaterialID(3, stateAt(0x1000), meshAt(0x2000), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(a.getType(), RenderCommand::Type::MESH_COMMAND);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());

    // From here one input at a time differs from those of a, so each check shows that this input
    // alone changes the id.
    b.genMaterialID(3, stateAt(0x1000), meshAt(0x3000), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    b.genMaterialID(3, stateAt(0x1100), meshAt(0x2000), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    // Only 8-byte pointers can differ above bit 31: 0x1000 and 0x100001000 have the same low half.
    if constexpr (sizeof(void*) == 8)
    {
        // Objects 4 GiB apart: equal in their low halves.
        const std::uintptr_t high = std::uintptr_t{1} << 32;
        b.genMaterialID(3, stateAt(0x1000 + high), meshAt(0x2000), BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_NE(a.getMaterialID(), b.getMaterialID());
        b.genMaterialID(3, stateAt(0x1000), meshAt(0x2000 + high), BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    }
}

// A square of 10 × 10 at the origin, counter-clockwise, with its own buffers.
class MeshCommandTest : public RenderTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        if (!useVertexArrays(GetParam()))
            GTEST_SKIP() << "the driver has no vertex array objects";
        renderer = Director::getInstance()->getRenderer();
        renderer->initGLView();

        ASSERT_TRUE(mesh.make());
    }
    // Also runs when SetUp skipped the test, so it has to cope with a mesh that was never made.
    void TearDown() override
    {
        commands.clear();
        mesh.drop();
        glDisable(GL_CULL_FACE);
        RenderTest::TearDown();
    }

    // A culled mesh command of the square at (x, y) in the colour.
    MeshCommand& queueMesh(float x, float y, const Vec4& colour)
    {
        // Each command has its own allocation, so the address given to the renderer stays valid
        // when the vector grows.
        MeshCommand& command = *commands.emplace_back(std::make_unique<MeshCommand>());
        Mat4 at;
        Mat4::createTranslation(x, y, 0, &at);
        command.init(0.0f, whiteTexture, mesh.state, BlendFunc::DISABLE, mesh.buffers[0], mesh.buffers[1], GL_TRIANGLES,
                     GL_UNSIGNED_SHORT, 6, at);
        command.setCullFaceEnabled(true);
        command.setDisplayColor(colour);
        // Position and colour are not part of the id, so all squares queued here can share a
        // batch.
        command.genMaterialID(whiteTexture, mesh.state, nullptr, BlendFunc::DISABLE);
        renderer->addCommand(&command);
        return command;
    }

    Renderer* renderer = nullptr;
    SquareMesh mesh;
    std::vector<std::unique_ptr<MeshCommand>> commands;
};

INSTANTIATE_TEST_SUITE_P(Modes, MeshCommandTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VertexArrays" : "BuffersOnly"; });

TEST_P(MeshCommandTest, ConsecutiveMeshesOfOneBatchSetUpOnceAndDrawEach)
{
    queueMesh(0, 0, Vec4(1, 0, 0, 1));
    queueMesh(20, 0, Vec4(0, 1, 0, 1));

    // Turns blending off beforehand, so that the single disable counted below is the one for face
    // culling.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 2);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    // Two squares of six indices each. They share the setup but are still drawn by separate calls.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(calls.count(&GLCallTable::enable), 1);
    EXPECT_EQ(calls.count(&GLCallTable::disable), 1);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(25, 5), kGreen);
    // Lies in the gap between the squares, which cover x from 0 to 10 and from 20 to 30.
    EXPECT_EQ(readPixel(15, 5), kClear);
}

TEST_P(MeshCommandTest, AQuadBetweenMeshesEndsTheMeshBatch)
{
    queueMesh(0, 0, Vec4(1, 0, 0, 1));
    V3F_C4B_T2F_Quad quad = makeQuad(40, 0, 4, 4, kBlue);
    QuadCommand between;
    between.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    renderer->addCommand(&between);
    queueMesh(20, 0, Vec4(0, 1, 0, 1));

    GL::blendFunc(GL_ONE, GL_ZERO);
    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 3);
    // The quad ends the first batch, so culling is switched off for it and on again for the second
    // mesh.
    EXPECT_EQ(calls.count(&GLCallTable::enable), 2);
    EXPECT_EQ(calls.count(&GLCallTable::disable), 2);
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(41, 1), kBlue);
    EXPECT_EQ(readPixel(25, 5), kGreen);
}

// Its node may give the mesh another state between the visit and the draw.
TEST_P(MeshCommandTest, AQueuedMeshHoldsItsProgramStateUntilItIsDrawn)
{
    queueMesh(0, 0, Vec4(1, 0, 0, 1));
    // Drops references still waiting in the autorelease pool. After the release below, the queued
    // command's own reference is what keeps the state alive.
    PoolManager::getInstance()->getCurrentPool()->clear();
    mesh.state->release();
    // The mesh gave up its reference, so it must not keep the pointer for TearDown.
    mesh.state = nullptr;
    GL::blendFunc(GL_ONE, GL_ZERO);
    renderer->render();
    EXPECT_EQ(readPixel(5, 5), kRed);
}

TEST_P(MeshCommandTest, RebuiltBuffersAreCapturedAgainInVertexArrayMode)
{
    if (!GetParam())
        GTEST_SKIP() << "only vertex array objects capture buffers";
    MeshCommand& command = queueMesh(0, 0, Vec4(1, 0, 0, 1));
    // A vertex array object remembers buffer names, not that their contents were rebuilt; the
    // generation number tells the command about that.
    command.setBufferGeneration(1);
    struct Step
    {
        const char* name;
        bool otherBuffers;
        uint64_t generation;
        // How many vertex array objects this frame should generate.
        int builds;
    };
    // Same buffers and generation: the object stays; a new generation or new names: built again.
    const Step steps[] = {{"first frame", false, 1, 1}, {"unchanged", false, 1, 0}, {"rebuilt, same names", false, 2, 1},
                          {"other buffers", true, 2, 1}};
    GLuint other[2] = {};
    glGenBuffers(2, other);
    SquareMesh::fillBuffers(other);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.otherBuffers)
        {
            // After the swap the original buffers are in other and get deleted at the end of the
            // test, while the mesh keeps the new ones for TearDown.
            std::swap(mesh.buffers[0], other[0]);
            std::swap(mesh.buffers[1], other[1]);
        }
        Mat4 at;
        // The same command is initialised again each time, since the vertex array it built earlier
        // is what may be reused.
        command.init(0.0f, whiteTexture, mesh.state, BlendFunc::DISABLE, mesh.buffers[0], mesh.buffers[1], GL_TRIANGLES,
                     GL_UNSIGNED_SHORT, 6, at);
        command.setBufferGeneration(step.generation);
        // queueMesh has already queued the command for the first step; adding it again would draw
        // it twice.
        if (&step != &steps[0])
            renderer->addCommand(&command);
        GLCallRecorder calls;
        renderer->render();
        EXPECT_EQ(calls.count(&GLCallTable::genVertexArrays), step.builds);
        EXPECT_EQ(readPixel(5, 5), kRed);
    }
    glDeleteBuffers(2, other);
}

} // namespace
} // namespace tesmo::test
