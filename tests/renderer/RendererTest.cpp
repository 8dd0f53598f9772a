/*
 * Queues quad, custom and group commands on a renderer, renders a frame and checks what came out:
 * pixels on the surface, the vertex bytes handed to GL, draw call counts and the order in which
 * custom commands ran. The renderer is handed pointers to commands, so the fixtures own them and
 * keep them past the frame that draws them. The larger fixture runs its tests with vertex arrays
 * off and on and makes its own renderer; the group fixture borrows the Director's. Some tests swap
 * entries of the global glCalls table to steer or record uploads, and put the table back before
 * the next test can see it. The last test needs no drawing and compares visibility answers with
 * worked positions.
 */
#include "renderer/Renderer.h"

#include "RenderFixtures.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLCallTable.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "support/GLCallRecorder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// The quads of one command, kept alive with it until the frame is rendered.
struct QuadBatch
{
    // The command is initialised with this vector's data pointer. Assigning other quads may move
    // the storage, so the command has to be initialised again before the frame is rendered.
    std::vector<V3F_C4B_T2F_Quad> quads;
    QuadCommand command;
};

// The parameter says whether vertex arrays are used. Quads go through queueQuads, which fills
// batches, and custom commands through queueCustom, whose callbacks write their names to executed
// for the tests to compare.
class RendererTest : public RenderTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base comes first, then the mode, then the renderer, so that initGLView already runs
        // in the mode under test. On a skip the test body does not run and renderer stays null.
        RenderTest::SetUp();
        if (!useVertexArrays(GetParam()))
            GTEST_SKIP() << "the driver has no vertex array objects";
        renderer = std::make_unique<Renderer>();
        renderer->initGLView();
    }
    void TearDown() override
    {
        // The renderer goes before the base tears down. After a skipped SetUp the pointer is null
        // and the reset does nothing.
        renderer.reset();
        RenderTest::TearDown();
    }

    // Queues the quads as one command of the sprite material, at the given global order.
    QuadBatch& queueQuads(std::vector<V3F_C4B_T2F_Quad> quads, float globalOrder = 0.0f,
                          const Mat4& modelView = Mat4::IDENTITY)
    {
        // Each batch has its own heap allocation, so the command address given to the renderer
        // stays valid when the vector grows with later calls.
        auto& batch = batches.emplace_back(std::make_unique<QuadBatch>());
        // The quads must be in their final place before init, which is given their data pointer.
        batch->quads = std::move(quads);
        batch->command.init(globalOrder, whiteTexture, spriteState(), BlendFunc::DISABLE, batch->quads.data(),
                            static_cast<ssize_t>(batch->quads.size()), modelView);
        renderer->addCommand(&batch->command);
        return *batch;
    }

    // Running the command appends its name to executed, so a test reads the drawing order straight
    // from that vector. A higher globalOrder is meant to run later, whatever the order of queuing.
    CustomCommand& queueCustom(std::string name, float globalOrder = 0.0f)
    {
        auto& command = *customs.emplace_back(std::make_unique<CustomCommand>());
        command.init(globalOrder);
        command.func = [this, name = std::move(name)] { executed.push_back(name); };
        renderer->addCommand(&command);
        return command;
    }

    // One pixel-sized quad per index, row by row from the bottom left of the surface.
    static std::vector<V3F_C4B_T2F_Quad> pixelQuads(int count, int firstIndex, const Pixel& colour)
    {
        // Index i goes to column i % kWidth and row i / kWidth, so index kWidth starts the second
        // row. A large index can land above the surface; callers that read pixels back have to
        // allow for that.
        std::vector<V3F_C4B_T2F_Quad> quads;
        quads.reserve(static_cast<size_t>(count));
        for (int i = firstIndex; i < firstIndex + count; ++i)
            quads.push_back(
                makeQuad(static_cast<float>(i % kWidth), static_cast<float>(i / kWidth), 1, 1, colour));
        return quads;
    }

    std::unique_ptr<Renderer> renderer;
    // Grows until a test clears it, which is allowed once the frame holding these commands has
    // been rendered.
    std::vector<std::unique_ptr<QuadBatch>> batches;
    std::vector<std::unique_ptr<CustomCommand>> customs;
    // Names in the order the callbacks ran. It is not emptied between frames, so a test rendering
    // twice sees both frames' names.
    std::vector<std::string> executed;
};

// The suffix makes a failure name its mode: false reads as BuffersOnly, true as VertexArrays.
INSTANTIATE_TEST_SUITE_P(Modes, RendererTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VertexArrays" : "BuffersOnly"; });

TEST_P(RendererTest, RedQuadLandsWhereItWasPutAndNowhereElse)
{
    // The quad is given at the origin and moved by its model view, so it should cover columns and
    // rows 10 and 11.
    queueQuads({makeQuad(0, 0, 2, 2, kRed)}, 0.0f,
               []
               {
                   Mat4 at;
                   Mat4::createTranslation(10, 10, 0, &at);
                   return at;
               }());
    renderer->render();

    EXPECT_EQ(readPixel(10, 10), kRed);
    EXPECT_EQ(readPixel(11, 11), kRed);
    // The neighbours just outside: 9 and 12 bound the two covered pixels on each axis. The origin
    // would be red if the translation were lost.
    for (const auto& [x, y] : {std::pair{9, 10}, {12, 10}, {10, 12}, {10, 9}, {0, 0}})
        EXPECT_EQ(readPixel(x, y), kClear) << x << "," << y;
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // A quad counts as six vertices, its two triangles, although four are stored.
    EXPECT_EQ(renderer->getDrawnVertices(), 6);
    EXPECT_FALSE(renderer->isRendering());
}

TEST_P(RendererTest, QuadsReachTheBufferWhenItCannotBeMapped)
{
    // The whole table is copied because glCalls is global: a replacement left behind would reach
    // later tests.
    const GLCallTable saved = glCalls;
    // A null mapping is how GL reports failure, so the quads have to reach the buffer another way.
    glCalls.mapBuffer = [](GLenum, GLenum) -> void* { return nullptr; };
    queueQuads({makeQuad(30, 30, 2, 2, kRed)});
    renderer->render();
    glCalls = saved;
    EXPECT_EQ(readPixel(30, 30), kRed);
}

TEST_P(RendererTest, AFrameAfterTheModeChangesDrawsEveryQuad)
{
    // The first frame leaves the vertex buffer holding its one quad; the next, in the other mode, has more.
    queueQuads({makeQuad(0, 0, 2, 2, kRed)});
    // The buffers are now set up and filled in the first mode. No second initGLView follows the
    // switch below, so the renderer has to cope with the change by itself.
    renderer->render();
    glClear(GL_COLOR_BUFFER_BIT);
    if (!useVertexArrays(!GetParam()))
        GTEST_SKIP() << "the driver has no vertex array objects";
    // Many more quads than the first frame had, so storage or bindings left over from its single
    // quad would not be enough. Quad 0 lies where the red one was, which the clear has removed.
    queueQuads(pixelQuads(300, 0, kGreen));
    renderer->render();
    for (int index : {0, 150, 299})
        EXPECT_EQ(readPixel(index % kWidth, index / kWidth), kGreen) << "quad " << index;
    EXPECT_EQ(renderer->getDrawnVertices(), 300 * 6);
}

// The vertex bytes the renderer gives GL, whichever way it uploads them. A map hands out a buffer of
// the test's own, copied into the real mapping at unmap.
struct VertexUploads
{
    // The real table, which the replacements forward to. The replacements capture nothing, so what
    // they use has to be static, and that allows one live instance at a time: a second would save
    // the first's replacements here, and they would then call themselves.
    static inline GLCallTable driver;
    // What mapBuffer hands out in place of driver memory, so that the written bytes can be read
    // back.
    static inline std::vector<V3F_C4B_T2F_Quad> mapped;
    // The latest upload alone; each new one replaces it. Tests that fit one buffer compare this.
    static inline std::vector<V3F_C4B_T2F_Quad> uploaded;

    // Every upload of the frame, one after the other.
    static inline std::vector<V3F_C4B_T2F_Quad> everyUpload;

    static void record(const void* data, GLsizeiptr size)
    {
        const auto* quads = static_cast<const V3F_C4B_T2F_Quad*>(data);
        // The byte size becomes a count of whole quads. An upload larger than the quads to draw
        // would show up as extra entries, which the size checks in the tests catch.
        uploaded.assign(quads, quads + static_cast<size_t>(size) / sizeof(V3F_C4B_T2F_Quad));
        everyUpload.insert(everyUpload.end(), uploaded.begin(), uploaded.end());
    }

    explicit VertexUploads(bool mappable)
    {
        // Saved before the first replacement, because the destructor restores from here and the
        // lambdas below forward through it.
        driver = glCalls;
        uploaded.clear();
        everyUpload.clear();
        // Room for one full vertex buffer, the most a single mapping is expected to be filled
        // with.
        mapped.assign(Renderer::VBO_SIZE, V3F_C4B_T2F_Quad());
        glCalls.bufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage)
        {
            // Index buffer uploads use another target and are left out. Null data merely allocates
            // storage, so there is nothing to record.
            if (target == GL_ARRAY_BUFFER && data != nullptr)
                record(data, size);
            driver.bufferData(target, size, data, usage);
        };
        glCalls.bufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
        {
            if (target == GL_ARRAY_BUFFER)
                record(data, size);
            driver.bufferSubData(target, offset, size, data);
        };
        if (mappable)
            glCalls.mapBuffer = [](GLenum, GLenum) -> void* { return mapped.data(); };
        else
            glCalls.mapBuffer = [](GLenum, GLenum) -> void* { return nullptr; };
        // The driver's buffer was never really mapped, so bufferSubData may fill it here. GL is
        // asked for the buffer's size, as unmap is not told how much was written; the recorded
        // count is therefore the size the renderer allocated.
        glCalls.unmapBuffer = [](GLenum target) -> GLboolean
        {
            GLint size = 0;
            glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
            record(mapped.data(), size);
            driver.bufferSubData(target, 0, size, mapped.data());
            return GL_TRUE;
        };
    }
    // Puts back the whole table, including entries a test replaced itself after construction.
    ~VertexUploads() { glCalls = driver; }

    // A copy's destructor would restore the table while the original is still recording.
    VertexUploads(const VertexUploads&) = delete;
    VertexUploads& operator=(const VertexUploads&) = delete;
};

TEST_P(RendererTest, GLReceivesEveryQuadInWorldSpaceWithItsColoursAndTextureCoordinatesUntouched)
{
    // Every matrix element in use, the projective row too (positions carry no w, so it is ignored).
    Mat4 skewed;
    // Gives sixteen different values with mixed signs: m[0] is -0.25, m[1] is 0.5, m[3] is -1 and
    // m[15] is -4. Swapped or skipped elements would then change the expected positions.
    for (int i = 0; i < 16; ++i)
        skewed.m[i] = 0.25f * static_cast<float>(i + 1) * (i % 3 == 0 ? -1.0f : 1.0f);
    Mat4 moved;
    Mat4::createTranslation(40, 20, -3, &moved);
    // Colours whose bits read as a float are not numbers: they must still pass unchanged.
    const Pixel notANumber{255, 255, 255, 255};
    // On a little-endian machine these bytes form the float 0x7FC00000, a quiet NaN. Copying
    // colours through float arithmetic could alter such bits.
    const Pixel quietNaN{0, 0, 192, 127};
    std::vector<V3F_C4B_T2F_Quad> first{makeQuad(1, 2, 3, 4, notANumber), makeQuad(-5, 6, 7, 8, kBlue)};
    // One corner gets its own depth and another its own texture coordinates, so mixing up corners
    // or leaving out z shows.
    first[1].tl.vertices.z = 2.5f;
    first[1].br.texCoords = Tex2F(0.125f, 0.75f);
    const std::vector<V3F_C4B_T2F_Quad> second{makeQuad(9, 10, 11, 12, quietNaN)};

    for (const bool mappable : {true, false})
    {
        SCOPED_TRACE(mappable ? "mapped" : "not mappable");
        // Made anew for each way of uploading: the constructor empties the records and the
        // destructor restores the driver before the next round.
        VertexUploads uploads(mappable);
        queueQuads(first, 0.0f, skewed);
        queueQuads(second, 0.0f, moved);
        renderer->render();

        // Two commands of one material should arrive as a single upload of 2 + 1 quads, each with
        // its own command's matrix applied.
        ASSERT_EQ(uploads.uploaded.size(), 3u);
        const std::pair<const V3F_C4B_T2F_Quad*, const Mat4*> expected[] = {
            {&first[0], &skewed}, {&first[1], &skewed}, {&second[0], &moved}};
        for (size_t q = 0; q < 3; ++q)
        {
            // A quad is four vertices laid end to end, so it can be walked as an array without
            // naming the corners.
            const auto* from = reinterpret_cast<const V3F_C4B_T2F*>(expected[q].first);
            const auto* got = reinterpret_cast<const V3F_C4B_T2F*>(&uploads.uploaded[q]);
            for (int v = 0; v < 4; ++v)
            {
                SCOPED_TRACE(::testing::Message() << "quad " << q << ", vertex " << v);
                Vec3 position;
                // The matrix class's own point transform is the reference. Positions get a small
                // tolerance because the renderer may round differently; colours and texture
                // coordinates were only to be copied and must match exactly.
                expected[q].second->transformPoint(from[v].vertices, &position);
                EXPECT_NEAR(got[v].vertices.x, position.x, 1e-4f);
                EXPECT_NEAR(got[v].vertices.y, position.y, 1e-4f);
                EXPECT_NEAR(got[v].vertices.z, position.z, 1e-4f);
                EXPECT_EQ(std::memcmp(&got[v].colors, &from[v].colors, sizeof(Color4B)), 0);
                EXPECT_EQ(got[v].texCoords.u, from[v].texCoords.u);
                EXPECT_EQ(got[v].texCoords.v, from[v].texCoords.v);
            }
        }
        // The commands have been drawn, so they can go before the next round queues new ones.
        batches.clear();
    }
}

TEST_P(RendererTest, EveryModelViewMovesQuadsAsItsFullProductDoes)
{
    // Scales and translations alone, and matrices that are one element away from them: each must move
    // the positions as the whole matrix does.
    struct Case
    {
        const char* name;
        Mat4 modelView;
    };
    const auto withElement = [](Mat4 m, int index, float value)
    {
        // The matrix came in by value, so the base stays as it was and calls can be nested to
        // change two elements.
        m.m[index] = value;
        return m;
    };
    // The shared base scales by 2.5, -3 and 0.5 and moves by 12, -7 and 4. The negative y scale
    // also covers mirrored quads.
    Mat4 scaledAndMoved;
    Mat4::createTranslation(12, -7, 4, &scaledAndMoved);
    scaledAndMoved.m[0] = 2.5f;
    scaledAndMoved.m[5] = -3.0f;
    scaledAndMoved.m[10] = 0.5f;
    // Elements are stored column by column, so m[4] carries y into x: with 0.75 there, a corner at
    // y 5 moves 3.75 further in x than under the base matrix. Negative zero compares equal to zero
    // but has other bits, so it must give the base's result however a shortcut for plain matrices
    // tests for it. The projective row has no effect on positions.
    const Case cases[] = {
        {"identity", Mat4::IDENTITY},
        {"scaled and moved", scaledAndMoved},
        {"negative zeros off the diagonal", withElement(withElement(scaledAndMoved, 4, -0.0f), 9, -0.0f)},
        {"projective row", withElement(withElement(scaledAndMoved, 3, 0.5f), 15, 2.0f)},
        {"y into x", withElement(scaledAndMoved, 4, 0.75f)},
        {"z into x", withElement(scaledAndMoved, 8, -1.5f)},
        {"x into y", withElement(scaledAndMoved, 1, 0.25f)},
        {"z into y", withElement(scaledAndMoved, 9, 2.0f)},
        {"x into z", withElement(scaledAndMoved, 2, -0.5f)},
        {"y into z", withElement(scaledAndMoved, 6, 1.25f)},
    };
    std::vector<V3F_C4B_T2F_Quad> quads{makeQuad(3, 5, 7, 11, kBlue)};
    // Two corners get different depths; with z at zero throughout, the cases feeding z into x or y
    // could not fail.
    quads[0].tl.vertices.z = -2.0f;
    quads[0].br.vertices.z = 6.0f;

    VertexUploads uploads(true);
    // One command per case in a single frame, so matrices of different kinds follow each other in
    // one upload and quad q belongs to case q.
    for (const Case& c : cases)
        queueQuads(quads, 0.0f, c.modelView);
    renderer->render();

    ASSERT_EQ(uploads.uploaded.size(), std::size(cases));
    for (size_t q = 0; q < std::size(cases); ++q)
    {
        const auto* from = reinterpret_cast<const V3F_C4B_T2F*>(&quads[0]);
        const auto* got = reinterpret_cast<const V3F_C4B_T2F*>(&uploads.uploaded[q]);
        for (int v = 0; v < 4; ++v)
        {
            SCOPED_TRACE(::testing::Message() << cases[q].name << ", vertex " << v);
            Vec3 position;
            cases[q].modelView.transformPoint(from[v].vertices, &position);
            EXPECT_NEAR(got[v].vertices.x, position.x, 1e-4f);
            EXPECT_NEAR(got[v].vertices.y, position.y, 1e-4f);
            EXPECT_NEAR(got[v].vertices.z, position.z, 1e-4f);
            EXPECT_EQ(std::memcmp(&got[v].colors, &from[v].colors, sizeof(Color4B)), 0);
        }
    }
}

// GL may lose what was written through a mapping (the unmap reports it): the quads are written again.
TEST_P(RendererTest, QuadsWhoseMappedStorageWasLostAreWrittenAgain)
{
    const std::vector<V3F_C4B_T2F_Quad> quads = {makeQuad(3, 4, 1, 1, kGreen), makeQuad(7, 8, 1, 1, kGreen)};
    VertexUploads uploads(true);
    // Replaces the recorder's unmap as well, so the mapped bytes are neither recorded nor passed
    // on. Quads found in uploaded afterwards can only have come from a second write through
    // bufferData or bufferSubData.
    glCalls.unmapBuffer = [](GLenum) -> GLboolean { return GL_FALSE; };
    queueQuads(quads);
    renderer->render();

    ASSERT_EQ(uploads.uploaded.size(), quads.size());
    // The model view is the identity, which leaves positions unchanged, so whole quads can be
    // compared byte for byte.
    EXPECT_EQ(std::memcmp(uploads.uploaded.data(), quads.data(), quads.size() * sizeof(V3F_C4B_T2F_Quad)), 0);
}

TEST_P(RendererTest, EveryQuadToDrawReachesGLInQueuingOrderWhateverComesBetween)
{
    // Rows of quad commands broken by commands with nothing to draw, by other commands, by full
    // buffers and by commands larger than the buffer. Each quad is marked by its place in the frame.
    enum class Kind
    {
        Quads,
        NoQuads,
        NoProgram,
        Custom,
        // Queues the most recent batch a second time without changing it, so it needs an earlier
        // step that made one.
        Again,
    };
    struct Step
    {
        Kind kind;
        int quads = 0;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    constexpr int kFull = Renderer::VBO_SIZE;
    // The full buffer case adds up to kFull + 2 quads over four commands, so the buffer runs out
    // inside a row. The commands of kFull + 5 and 2 * kFull + 1 quads cannot fit one buffer at all
    // and have to be split.
    const Case cases[] = {
        {"one row", {{Kind::Quads, 1}, {Kind::Quads, 3}, {Kind::Quads, 1}}},
        {"commands with nothing to draw inside a row",
         {{Kind::Quads, 1},
          {Kind::NoQuads},
          {Kind::Quads, 2},
          {Kind::NoProgram, 1},
          {Kind::NoQuads},
          {Kind::Quads, 1}}},
        {"a row starting and ending with nothing to draw",
         {{Kind::NoProgram, 2}, {Kind::Quads, 1}, {Kind::Quads, 1}, {Kind::NoQuads}}},
        {"a custom command between rows",
         {{Kind::Quads, 2}, {Kind::Custom}, {Kind::Quads, 1}, {Kind::Custom}}},
        {"a full buffer inside a row",
         {{Kind::Quads, kFull - 2}, {Kind::Quads, 1}, {Kind::Quads, 2}, {Kind::Quads, 1}}},
        {"a large command between small ones",
         {{Kind::Quads, 1}, {Kind::Quads, kFull + 5}, {Kind::Quads, 2}}},
        {"a large command after a custom one",
         {{Kind::Custom}, {Kind::Quads, 2 * kFull + 1}, {Kind::Quads, 1}}},
        {"the same command twice in a row", {{Kind::Quads, 2}, {Kind::Again}, {Kind::Quads, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the previous case's commands, which have been drawn by now; this case's stay alive
        // through the comparison below.
        batches.clear();
        VertexUploads uploads(true);
        std::vector<V3F_C4B_T2F_Quad> expected;
        int marker = 0;
        for (const Step& step : c.steps)
        {
            std::vector<V3F_C4B_T2F_Quad> quads;
            // The marker runs on across steps and becomes the quad's x. Skipped commands use up
            // markers too: in the second case quad 3 belongs to the command without a program, so
            // 0, 1, 2 and 4 are expected, and 24 vertices.
            for (int i = 0; i < step.quads; ++i, ++marker)
                quads.push_back(makeQuad(static_cast<float>(marker), 1, 1, 1, kGreen));
            switch (step.kind)
            {
            case Kind::Quads:
                // Copied before the quads are moved into their batch on the next line.
                expected.insert(expected.end(), quads.begin(), quads.end());
                queueQuads(std::move(quads));
                break;
            case Kind::NoQuads:
                queueQuads({});
                break;
            case Kind::NoProgram:
            {
                QuadBatch& batch = queueQuads(std::move(quads));
                // The command is already queued; initialising it again without a program state
                // turns it into one that must be skipped, along with its quads.
                batch.command.init(0.0f, whiteTexture, nullptr, BlendFunc::DISABLE, batch.quads.data(),
                                   static_cast<ssize_t>(batch.quads.size()), Mat4::IDENTITY);
                break;
            }
            case Kind::Custom:
                queueCustom("custom");
                break;
            case Kind::Again:
                // Both entries are to be drawn, so the batch's quads are expected twice.
                expected.insert(expected.end(), batches.back()->quads.begin(), batches.back()->quads.end());
                renderer->addCommand(&batches.back()->command);
                break;
            }
        }
        renderer->render();

        EXPECT_EQ(renderer->getDrawnVertices(), static_cast<ssize_t>(expected.size()) * 6);
        // An assert, because the loop below indexes both vectors by the same position.
        ASSERT_EQ(uploads.everyUpload.size(), expected.size());
        for (size_t q = 0; q < expected.size(); ++q)
        {
            if (std::memcmp(&uploads.everyUpload[q], &expected[q], sizeof(V3F_C4B_T2F_Quad)) != 0)
            {
                ADD_FAILURE() << "quad " << q << " is at x " << uploads.everyUpload[q].bl.vertices.x
                              << ", not " << expected[q].bl.vertices.x;
                // One lost or doubled quad shifts those after it, so the first mismatch is enough
                // to report.
                break;
            }
        }
    }
}

TEST_P(RendererTest, ACommandGivenOtherQuadsAfterQueuingIsDrawnAsItWasLastGiven)
{
    QuadBatch& batch = queueQuads({makeQuad(0, 0, 2, 2, kRed)});
    // Replaces the quads the queued command was given, so the init below has to supply the new
    // pointer before rendering.
    batch.quads = {makeQuad(0, 0, 2, 2, kGreen)};
    Mat4 moved;
    Mat4::createTranslation(40, 40, 0, &moved);
    batch.command.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, batch.quads.data(), 1, moved);
    renderer->render();
    EXPECT_EQ(readPixel(40, 40), kGreen);
    // The red quad's old place stays clear: the frame uses neither the quads nor the matrix the
    // command had when it was queued.
    EXPECT_EQ(readPixel(0, 0), kClear);
}

TEST_P(RendererTest, ACommandQueuedOnTwoRenderersIsDrawnWholeByEach)
{
    // Each renderer takes the shared command at another place among its own commands.
    Renderer other;
    other.initGLView();
    // First in this renderer's queue but second in the other's. A position kept in the command by
    // one renderer must not mislead the other.
    QuadBatch& shared = queueQuads({makeQuad(10, 10, 2, 2, kRed)});
    queueQuads({makeQuad(20, 10, 2, 2, kGreen)});
    // Stored in batches to stay alive but not sent through queueQuads, which would queue it on the
    // fixture's renderer as well.
    QuadBatch& othersOwn = *batches.emplace_back(std::make_unique<QuadBatch>());
    othersOwn.quads = {makeQuad(30, 10, 2, 2, kBlue)};
    othersOwn.command.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, othersOwn.quads.data(), 1,
                           Mat4::IDENTITY);
    other.addCommand(&othersOwn.command);
    other.addCommand(&shared.command);

    renderer->render();
    EXPECT_EQ(readPixel(10, 10), kRed);
    EXPECT_EQ(readPixel(20, 10), kGreen);
    EXPECT_EQ(readPixel(30, 10), kClear);
    // Both renderers draw to the same surface, so the first one's pixels are removed before the
    // second is checked.
    glClear(GL_COLOR_BUFFER_BIT);
    other.render();
    EXPECT_EQ(readPixel(10, 10), kRed);
    EXPECT_EQ(readPixel(20, 10), kClear);
    EXPECT_EQ(readPixel(30, 10), kBlue);
}

TEST_P(RendererTest, ACommandQueuedTwiceInOneFrameDrawsAsItWasLastGivenBothTimes)
{
    QuadBatch& batch = queueQuads({makeQuad(0, 0, 2, 2, kRed)});
    queueQuads({makeQuad(60, 0, 2, 2, kBlue)});
    Mat4 moved;
    Mat4::createTranslation(40, 0, 0, &moved);
    batch.command.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, batch.quads.data(), 1, moved);
    // The queue now holds the red command, the blue one and the red one again. Both red entries
    // use the new matrix and land at x 40.
    renderer->addCommand(&batch.command);
    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(readPixel(40, 0), kRed);
    EXPECT_EQ(readPixel(0, 0), kClear);
    EXPECT_EQ(readPixel(60, 0), kBlue);
    // Three entries of one quad, six vertices each. They share a material, so one draw call is
    // enough even with the repeated command.
    EXPECT_EQ(renderer->getDrawnVertices(), 18);
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
}

TEST_P(RendererTest, SmallAndLargeCommandsOfEveryOrderLandWhereTheyWerePut)
{
    // Drawn later where they overlap: positive orders over zero over negative, and among equal
    // orders the one queued last. The 100-quad row is moved at the upload, the rest when queued.
    Mat4 up;
    Mat4::createTranslation(0, 20, 0, &up);
    // Overlaps the green quad queued next. The higher order wins although it was queued first.
    queueQuads({makeQuad(0, 0, 4, 4, kRed)}, 1.0f);
    queueQuads({makeQuad(0, 0, 4, 4, kGreen)}, -1.0f);
    queueQuads(pixelQuads(100, 0, kBlue), 0.0f, up);
    queueQuads({makeQuad(10, 0, 4, 4, kGreen)}, 0.0f);
    queueCustom("between");
    queueQuads({makeQuad(10, 0, 4, 4, kRed), makeQuad(30, 0, 4, 4, kGreen)}, 0.0f, up);
    queueQuads({makeQuad(50, 0, 4, 4, kBlue)}, -2.0f);
    renderer->render();
    // At (1,1) order 1 covers order -1. At (11,21) red, queued after the blue row, covers its
    // bottom line at y 20. At (31,1) nothing is drawn, because the quad at x 30 was moved up by 20
    // with the rest of its command.
    const std::pair<std::pair<int, int>, Pixel> expected[] = {
        {{1, 1}, kRed},   {{1, 20}, kBlue},  {{99, 20}, kBlue}, {{11, 1}, kGreen},
        {{11, 21}, kRed}, {{31, 21}, kGreen}, {{51, 1}, kBlue},  {{31, 1}, kClear}};
    for (const auto& [at, colour] : expected)
        EXPECT_EQ(readPixel(at.first, at.second), colour) << at.first << "," << at.second;
}

TEST_P(RendererTest, ConsecutiveQuadsOfOneMaterialShareADrawCallUntilACustomCommandComesBetween)
{
    GLCallRecorder calls;
    queueQuads({makeQuad(0, 0, 4, 4, kRed)});
    queueQuads({makeQuad(8, 0, 4, 4, kGreen)});
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(readPixel(1, 1), kRed);
    EXPECT_EQ(readPixel(9, 1), kGreen);

    // The recorder keeps counting across frames, so it is reset here; the renderer's own counts
    // below cover the second frame alone, 12 vertices for two quads.
    calls.resetCounts();
    queueQuads({makeQuad(0, 8, 4, 4, kRed)});
    // A custom command may draw or change GL state itself, so quads queued before it have to be
    // drawn before it runs and those after it need another call.
    queueCustom("between");
    queueQuads({makeQuad(8, 8, 4, 4, kGreen)});
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 2);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(executed, std::vector<std::string>{"between"});
    EXPECT_EQ(readPixel(9, 9), kGreen);
}

TEST_P(RendererTest, QuadsBeyondTheQuadBufferAreDrawnInParts)
{
    struct Case
    {
        const char* name;
        std::vector<int> commandSizes;
        int drawCalls;
    };
    // The number of draw calls is the total divided by VBO_SIZE, rounded up, however the quads are
    // spread over commands: 11,000 quads take two calls as one command or as 11,000, and two full
    // buffers plus one quad take three.
    const Case cases[] = {
        {"one full buffer", {Renderer::VBO_SIZE}, 1},
        {"11,000 in one command", {11000}, 2},
        {"11,000 one-quad commands", std::vector<int>(11000, 1), 2},
        {"a small command, then a large one", {100, 11000}, 2},
        {"a large command, then a small one", {11000, 100}, 2},
        {"two buffers and one more quad", {2 * Renderer::VBO_SIZE + 1}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        batches.clear();
        int total = 0;
        for (int size : c.commandSizes)
        {
            // Starting at the running total lets the commands tile the surface without
            // overlapping, so each quad has a pixel of its own.
            queueQuads(pixelQuads(size, total, kGreen));
            total += size;
        }
        GLCallRecorder calls;
        renderer->render();
        EXPECT_EQ(calls.count(&GLCallTable::drawElements), c.drawCalls);
        EXPECT_EQ(renderer->getDrawnBatches(), c.drawCalls);
        EXPECT_EQ(renderer->getDrawnVertices(), total * 6);
        // The first quad, the last one of the first buffer, the first after it and the last.
        for (int index : {0, Renderer::VBO_SIZE - 1, Renderer::VBO_SIZE, total - 1})
        {
            // A single full buffer has no quad at index VBO_SIZE, and high indices may lie above
            // the surface where no pixel can be read.
            if (index >= total || index / kWidth >= kHeight)
                continue;
            EXPECT_EQ(readPixel(index % kWidth, index / kWidth), kGreen) << "quad " << index;
        }
    }
}

TEST_P(RendererTest, EveryRunOfOneMaterialDrawsItsOwnQuadsWithItsOwnTexture)
{
    // One-quad commands of white quads, each drawn with the texture of its run.
    GLuint redTexture = 0;
    // Two by two texels of four bytes each, opaque red.
    const std::vector<std::uint8_t> red{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glGenTextures(1, &redTexture);
    GL::bindTexture2D(redTexture);
    // The default minifying filter expects mipmaps, and a texture without them would be incomplete
    // and not sample as red. Nearest also keeps the colour exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
    struct Run
    {
        GLuint texture;
        int commands;
    };
    struct Case
    {
        const char* name;
        std::vector<Run> runs;
        int drawCalls;
    };
    // Each run needs at least one call. In the second case the white run leaves one place in the
    // buffer, so the two red quads fall on both sides of the boundary and take two calls, three in
    // total.
    const Case cases[] = {
        {"runs of one, two and three", {{whiteTexture, 2}, {redTexture, 3}, {whiteTexture, 1}}, 3},
        {"a run going on past a full buffer", {{whiteTexture, Renderer::VBO_SIZE - 1}, {redTexture, 2}}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        batches.clear();
        std::vector<std::pair<int, Pixel>> expected;
        int index = 0;
        for (const Run& run : c.runs)
        {
            const Pixel colour = run.texture == redTexture ? kRed : kWhite;
            // The first and last quad of a run are checked, where a run boundary that is off by
            // one would show the neighbour's texture.
            expected.emplace_back(index, colour);
            expected.emplace_back(index + run.commands - 1, colour);
            for (int i = 0; i < run.commands; ++i, ++index)
            {
                QuadBatch& batch = queueQuads(pixelQuads(1, index, kWhite));
                // Initialised again because queueQuads always uses the white texture; the queued
                // command is drawn with the texture it was last given.
                batch.command.init(0.0f, run.texture, spriteState(), BlendFunc::DISABLE, batch.quads.data(),
                                   1, Mat4::IDENTITY);
            }
        }
        GLCallRecorder calls;
        renderer->render();
        EXPECT_EQ(calls.count(&GLCallTable::drawElements), c.drawCalls);
        EXPECT_EQ(renderer->getDrawnVertices(), index * 6);
        for (const auto& [at, colour] : expected)
            EXPECT_EQ(readPixel(at % kWidth, at / kWidth), colour) << "quad " << at;
    }
    GL::deleteTexture(redTexture);
}

TEST_P(RendererTest, NegativeOrdersComeFirstThenZeroInQueuingOrderThenPositive)
{
    queueCustom("+2", 2.0f);
    queueCustom("0a");
    queueCustom("-1", -1.0f);
    queueCustom("0b");
    queueCustom("+1", 1.0f);
    queueCustom("-3", -3.0f);
    queueCustom("0c");
    queueCustom("+1 later", 1.0f);
    renderer->render();
    // Negative and positive orders are sorted ascending, and equal orders keep their queuing
    // order, as the two at +1 and the three at zero show.
    EXPECT_EQ(executed, (std::vector<std::string>{"-3", "-1", "0a", "0b", "0c", "+1", "+1 later", "+2"}));

    // On pixels: the last drawn of three overlapping quads is the positive one.
    queueQuads({makeQuad(20, 20, 4, 4, kRed)}, 1.0f);
    queueQuads({makeQuad(20, 20, 4, 4, kGreen)}, 0.0f);
    queueQuads({makeQuad(20, 20, 4, 4, kBlue)}, -1.0f);
    renderer->render();
    EXPECT_EQ(readPixel(21, 21), kRed);
}

TEST_P(RendererTest, BeforeTheGLViewNothingIsDrawnAndTheQueuesStillEmpty)
{
    // No initGLView is called on this one, so it has no GL objects to draw with.
    Renderer unattached;
    QuadBatch batch;
    batch.quads = {makeQuad(0, 0, 4, 4, kRed)};
    batch.command.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, batch.quads.data(), 1,
                       Mat4::IDENTITY);
    CustomCommand custom;
    bool ran = false;
    custom.func = [&ran] { ran = true; };
    unattached.addCommand(&batch.command);
    unattached.addCommand(&custom);

    GLCallRecorder calls;
    unattached.render();
    // Not even a state change may reach GL, and the custom callback must not run either.
    EXPECT_EQ(calls.totalCount(), 0);
    EXPECT_FALSE(ran);
    // The commands are locals of this test; entries left in the queue would outlive them.
    EXPECT_EQ(unattached.getRenderQueueSize(DEFAULT_RENDER_QUEUE), 0);
    EXPECT_EQ(readPixel(1, 1), kClear);
}

TEST_P(RendererTest, CommandsWithoutQuadsOrProgramDrawNothing)
{
    QuadBatch& empty = queueQuads({});
    (void)empty;
    QuadBatch& stateless = queueQuads({makeQuad(0, 0, 4, 4, kRed)});
    // The command has a quad and a texture but no program state, which leaves nothing to draw it
    // with.
    stateless.command.init(0.0f, whiteTexture, nullptr, BlendFunc::DISABLE, stateless.quads.data(), 1,
                           Mat4::IDENTITY);
    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
    EXPECT_EQ(readPixel(1, 1), kClear);
}

TEST_P(RendererTest, UserUniformsKeepEveryCommandInItsOwnDrawCall)
{
    // The fragment shader ignores vertex colour and texture, so the red quads come out in the
    // tint, which shows that the uniform was applied.
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = CC_PMatrix * a_position; }",
        "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }");
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformVec4("u_tint", Vec4(0, 1, 0, 1));

    QuadBatch first;
    QuadBatch second;
    for (QuadBatch* batch : {&first, &second})
    {
        batch->quads = {makeQuad(batch == &first ? 0.0f : 8.0f, 0, 4, 4, kRed)};
        batch->command.init(0.0f, whiteTexture, state, BlendFunc::DISABLE, batch->quads.data(), 1,
                            Mat4::IDENTITY);
        // Commands of equal material are drawn together, but here 0 marks one that must not be
        // merged. Both have the same ID, texture and state, and still take a draw call each.
        EXPECT_EQ(batch->command.getMaterialID(), 0u);
        renderer->addCommand(&batch->command);
    }
    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 2);
    EXPECT_EQ(readPixel(9, 1), kGreen);
}

// ---- Groups: they need the Director's renderer, which hands out the group queues ----

class RendererGroupTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Borrowed and shared between tests, so it is not recreated or deleted here.
        renderer = Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->initGLView();
    }

    // Unlike queueQuads, this hands the command back unqueued, so a test can choose which queue
    // and place it takes.
    QuadCommand& quadCommand(V3F_C4B_T2F_Quad quad)
    {
        auto& batch = *batches.emplace_back(std::make_unique<QuadBatch>());
        batch.quads = {quad};
        batch.command.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, batch.quads.data(), 1,
                           Mat4::IDENTITY);
        return batch.command;
    }
    // The command is returned without init or queuing; a test wanting another global order calls
    // init on it first.
    CustomCommand& customCommand(std::string name)
    {
        auto& command = *customs.emplace_back(std::make_unique<CustomCommand>());
        command.func = [this, name = std::move(name)] { executed.push_back(name); };
        return command;
    }

    Renderer* renderer = nullptr;
    std::vector<std::unique_ptr<QuadBatch>> batches;
    std::vector<std::unique_ptr<CustomCommand>> customs;
    std::vector<std::string> executed;
};

TEST_F(RendererGroupTest, AGroupsQueueIsDrawnInPlaceOfItsCommand)
{
    GroupCommand group;
    group.init(0.0f);
    renderer->addCommand(&customCommand("before"));
    renderer->addCommand(&group);
    // From here until popGroup, added commands go to the group's queue instead of the default one.
    renderer->pushGroup(group.getRenderQueueID());
    CustomCommand& positive = customCommand("inside, positive");
    // Sets the order after the callback was assigned; the callback is kept. The order sorts the
    // command within its group and does not carry it past "after", which is outside.
    positive.init(1.0f);
    renderer->addCommand(&positive);
    renderer->addCommand(&customCommand("inside"));
    renderer->popGroup();
    renderer->addCommand(&customCommand("after"));
    renderer->render();
    EXPECT_EQ(executed, (std::vector<std::string>{"before", "inside", "inside, positive", "after"}));
}

TEST_F(RendererGroupTest, QuadsEndingAGroupShareADrawCallWithTheQuadsAfterIt)
{
    GroupCommand group;
    group.init(0.0f);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&quadCommand(makeQuad(0, 0, 4, 4, kRed)));
    renderer->popGroup();
    renderer->addCommand(&quadCommand(makeQuad(8, 0, 4, 4, kGreen)));

    GLCallRecorder calls;
    renderer->render();
    // Leaving a group does not end a batch: the last quads inside and the first outside have the
    // same material and go out together.
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
    EXPECT_EQ(readPixel(1, 1), kRed);
    EXPECT_EQ(readPixel(9, 1), kGreen);
}

TEST_F(RendererGroupTest, QuadsDrawnInAnotherOrderThanQueuedLandWhereTheyWerePut)
{
    // Queued: outside, inside the group, outside; drawn: both outside ones in one call, then the
    // group's.
    GroupCommand group;
    group.init(0.0f);
    renderer->addCommand(&quadCommand(makeQuad(0, 0, 4, 4, kRed)));
    // The group's queue is filled before its command is queued, so queuing order and drawing order
    // differ.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&quadCommand(makeQuad(8, 0, 4, 4, kGreen)));
    renderer->addCommand(&quadCommand(makeQuad(0, 0, 4, 4, kBlue)));
    renderer->popGroup();
    renderer->addCommand(&quadCommand(makeQuad(16, 0, 4, 4, kGreen)));
    renderer->addCommand(&group);

    GLCallRecorder calls;
    renderer->render();
    // The four quads have one material, yet two calls are expected: the outside pair is drawn
    // before the group is entered. The blue quad, drawn later, covers the red one at the origin.
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 2);
    EXPECT_EQ(readPixel(1, 1), kBlue);
    EXPECT_EQ(readPixel(9, 1), kGreen);
    EXPECT_EQ(readPixel(17, 1), kGreen);
}

TEST_F(RendererGroupTest, AQueueNoGroupReachesIsClearedNotDrawn)
{
    GroupCommand group;
    group.init(0.0f);
    // Filled, but its group command is never queued.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&quadCommand(makeQuad(0, 0, 4, 4, kRed)));
    renderer->addCommand(&customCommand("orphan"));
    renderer->popGroup();
    EXPECT_EQ(renderer->getRenderQueueSize(group.getRenderQueueID()), 2);

    GLCallRecorder calls;
    renderer->render();
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(readPixel(1, 1), kClear);
    // The unreached queue has to be emptied as well, or its entries would be drawn when the group
    // is used again and might point to commands already destroyed.
    EXPECT_EQ(renderer->getRenderQueueSize(group.getRenderQueueID()), 0);

    // Reached the next frame, it holds only that frame's commands.
    batches.clear();
    // The orphaned commands are destroyed here, so the next frame also shows that the queue kept
    // no pointer to them.
    customs.clear();
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&customCommand("next frame"));
    renderer->popGroup();
    renderer->render();
    EXPECT_EQ(executed, std::vector<std::string>{"next frame"});
    EXPECT_EQ(readPixel(1, 1), kClear);
}

TEST_F(RendererGroupTest, AGroupReachingItsOwnQueueIsDrawnOnce)
{
    GroupCommand group;
    group.init(0.0f);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&customCommand("inside"));
    // Puts the group into the queue it stands for. Following it again would never end, so the
    // inner occurrence is skipped with a message.
    renderer->addCommand(&group);
    renderer->popGroup();
    // Captured around render, because the loop is noticed when the queues are walked and not when
    // the command is added.
    testing::internal::CaptureStdout();
    renderer->render();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(executed, std::vector<std::string>{"inside"});
    EXPECT_NE(output.find("reaches itself"), std::string::npos) << output;
}

// A group left from below the top of the stack: the groups pushed after it stay current, and what
// is queued then is drawn inside them.
TEST_F(RendererGroupTest, AGroupLeftFromBelowTheTopKeepsTheGroupsAboveIt)
{
    GroupCommand outer;
    GroupCommand inner;
    outer.init(0.0f);
    inner.init(0.0f);
    renderer->addCommand(&outer);
    renderer->pushGroup(outer.getRenderQueueID());
    renderer->addCommand(&customCommand("outer"));
    renderer->addCommand(&inner);
    renderer->pushGroup(inner.getRenderQueueID());
    renderer->addCommand(&customCommand("inner"));
    // The outer group is taken out from beneath the inner one, which stays on top, so the next
    // command still goes to the inner queue.
    renderer->leaveGroup(outer.getRenderQueueID());
    renderer->addCommand(&customCommand("inner after the outer left"));
    // The outer group is no longer on the stack, so leaving it again must change nothing. The
    // popGroup that follows then removes the inner group and returns to the default queue.
    renderer->leaveGroup(outer.getRenderQueueID());
    renderer->popGroup();
    renderer->addCommand(&customCommand("default"));
    renderer->render();
    EXPECT_EQ(executed,
              (std::vector<std::string>{"outer", "inner", "inner after the outer left", "default"}));
}

TEST_F(RendererGroupTest, UnknownQueuesAndUnpairedPopsAreRefused)
{
    testing::internal::CaptureStdout();
    renderer->pushGroup(1000000);
    // With an unknown queue current, the command is dropped and not sent to the default queue
    // instead.
    renderer->addCommand(&customCommand("lost"));
    renderer->popGroup();
    // One pop too many for the single push. It must leave the default queue current, so that
    // "kept" is still drawn.
    renderer->popGroup();
    renderer->addCommand(&customCommand("kept"));
    const std::string output = testing::internal::GetCapturedStdout();
    renderer->render();
    EXPECT_EQ(executed, std::vector<std::string>{"kept"});
    EXPECT_NE(output.find("no render queue 1000000"), std::string::npos) << output;
    EXPECT_NE(output.find("popGroup without a pushGroup"), std::string::npos) << output;
}

// ---- Visibility ----

TEST(RendererVisibility, ContentIsVisibleOnlyWhenItOverlapsTheWindow)
{
    Director* director = Director::getInstance();
    // The Director is shared by the whole program, so its window size is put back at the end. The
    // checks in between use EXPECT, which does not leave the test early.
    const Size saved = director->getWinSize();
    director->setWinSize(Size(100, 100));
    Renderer renderer;
    struct Case
    {
        const char* name;
        float x;
        float y;
        float scale;
        bool visible;
    };
    // The content is 10 by 10 in a window of 100 by 100, and sharing just an edge does not count
    // as overlap: from -10 it ends exactly at 0. Scaled by 3, content at -25 reaches 5 and is
    // visible. Mirrored, content at 10 covers 0 to 10 and is visible, while at 0 it covers -10 to
    // 0 and is not.
    const Case cases[] = {
        {"inside", 10, 10, 1, true},
        {"overlapping the left edge", -5, 50, 1, true},
        {"touching the right edge", 100, 50, 1, false},
        {"touching the left edge", -10, 50, 1, false},
        {"above", 50, 150, 1, false},
        {"scaled up to reach in", -25, 50, 3, true},
        {"mirrored back into the window", 10, 50, -1, true},
        {"mirrored out of it", 0, 50, -1, false},
    };
    for (const Case& c : cases)
    {
        Mat4 transform;
        Mat4::createTranslation(c.x, c.y, 0, &transform);
        transform.m[0] = transform.m[5] = c.scale;
        EXPECT_EQ(renderer.checkVisibility(transform, Size(10, 10)), c.visible) << c.name;
    }

    // Turned by 45 degrees about its corner, the square's centre lies straight above that corner and
    // its diagonal, half of it 7.07 long, spans the width.
    struct TurnedCase
    {
        const char* name;
        float x;
        float y;
        bool visible;
    };
    // The corners reach 7.07 to either side and 14.14 up. From x -7.0 the right one gets to 0.07,
    // inside, but from -7.2 to -0.13, outside. From 107.0 the left one gets to 99.93, and from
    // 107.2 to 100.13. From y -14.0 the top is at 0.14, from -14.2 at -0.06.
    const TurnedCase turned[] = {
        {"turned, a corner reaching in", -7.0f, 50, true},
        {"turned, a corner short of the edge", -7.2f, 50, false},
        {"turned, reaching in from the right", 107.0f, 50, true},
        {"turned, beyond the right edge", 107.2f, 50, false},
        {"turned, its top corner reaching up in", 50, -14.0f, true},
        {"turned, below the window", 50, -14.2f, false},
    };
    for (const TurnedCase& c : turned)
    {
        Mat4 transform;
        Mat4::createTranslation(c.x, c.y, 0, &transform);
        // Sine and cosine of 45 degrees, about 0.7071. The matrix takes the corner (10, 0) to
        // (7.07, 7.07) and (0, 10) to (-7.07, 7.07), before the translation.
        const float half = std::sqrt(0.5f);
        transform.m[0] = transform.m[5] = half;
        transform.m[1] = half;
        transform.m[4] = -half;
        EXPECT_EQ(renderer.checkVisibility(transform, Size(10, 10)), c.visible) << c.name;
    }
    director->setWinSize(saved);
}

} // namespace
} // namespace tesmo::test
