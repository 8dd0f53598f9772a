/*
 * Pins down how a quad command gets its material id: the XXH32 hash of GL program name, texture
 * and the two blend factors, or zero when the program has user uniforms. Commands are filled
 * through the fixture's init, mostly over and over on one object, so an id or matrix kept from an
 * earlier call shows up as a failure. Expected ids are worked out apart from the command by
 * expectedMaterial. The last test runs useMaterial and asks GL itself what it left bound.
 */
#include "renderer/QuadCommand.h"

#include "RenderFixtures.h"

#include <xxhash.h>

#include <array>

namespace tesmo::test
{
namespace
{

// CC_PMatrix is not declared in this text, so the shader builds only when GLProgram supplies the
// declaration.
constexpr const char* kPlainVertex =
    "attribute vec4 a_position; attribute vec4 a_color; varying vec4 v_color; "
    "void main() { gl_Position = CC_PMatrix * a_position; v_color = a_color; }";
constexpr const char* kPlainFragment = "varying vec4 v_color; void main() { gl_FragColor = v_color; }";
// u_tint is declared by the shader itself; that is the one thing that sets this program apart from
// the plain one, and what turns the material to zero below.
constexpr const char* kTintFragment = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }";

// Four 32-bit words lie side by side, so 16 bytes are hashed with seed 0. The order program,
// texture, source, destination is part of the result and must match the order in which the command
// hashes them.
uint32_t expectedMaterial(GLuint program, GLuint texture, const BlendFunc& blend)
{
    const std::array<uint32_t, 4> key{program, texture, blend.src, blend.dst};
    return XXH32(key.data(), sizeof(key), 0);
}

class QuadCommandTest : public RenderTest
{
protected:
    // The command is handed the address of the fixture's quad, which outlives commands local to a
    // test body. Texture 7 is just a number to hash: no test binds it, and the one that calls
    // useMaterial passes whiteTexture instead.
    void init(QuadCommand& command, GLProgramState* state, GLuint texture = 7,
              const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED, const Mat4& modelView = Mat4::IDENTITY)
    {
        command.init(0.0f, texture, state, blend, &quad, 1, modelView);
    }

    V3F_C4B_T2F_Quad quad = makeQuad(0, 0, 1, 1, kWhite);
};

TEST_F(QuadCommandTest, MaterialIsTheHashOfProgramTextureAndBlendWhateverTheTransform)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);

    QuadCommand first;
    QuadCommand moved;
    Mat4 elsewhere;
    Mat4::createTranslation(40, 2, 0, &elsewhere);
    init(first, state);
    // Only the transform differs from the first command, so equal ids below show that the model
    // view stays out of the hash.
    init(moved, state, 7, BlendFunc::ALPHA_PREMULTIPLIED, elsewhere);
    EXPECT_EQ(first.getType(), RenderCommand::Type::QUAD_COMMAND);
    EXPECT_EQ(first.getMaterialID(),
              expectedMaterial(program->getProgram(), 7, BlendFunc::ALPHA_PREMULTIPLIED));
    EXPECT_EQ(moved.getMaterialID(), first.getMaterialID());

    QuadCommand otherTexture;
    QuadCommand otherBlend;
    // One ingredient changes at a time, texture 8 for 7 and then the blend, so a failure names the
    // part that was left out of the hash.
    init(otherTexture, state, 8);
    init(otherBlend, state, 7, BlendFunc::ADDITIVE);
    EXPECT_NE(otherTexture.getMaterialID(), first.getMaterialID());
    EXPECT_NE(otherBlend.getMaterialID(), first.getMaterialID());
    // Re-initialised with the first material, it takes that id again.
    init(otherTexture, state);
    EXPECT_EQ(otherTexture.getMaterialID(), first.getMaterialID());
}

TEST_F(QuadCommandTest, EitherBlendFactorChangedGivesTheMaterialOfTheNewFactors)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    const BlendFunc first = BlendFunc::ALPHA_PREMULTIPLIED;
    // The first entry changes the source factor alone, the second the destination alone, and the
    // last returns to the starting pair. A command that noticed a change in just one factor would
    // keep a stale id on one of them.
    const BlendFunc changes[] = {{kGLSrcAlpha, first.dst}, {first.src, kGLOne}, BlendFunc::ADDITIVE, first};
    QuadCommand command;
    init(command, state, 7, first);
    for (const BlendFunc& blend : changes)
    {
        init(command, state, 7, blend);
        EXPECT_EQ(command.getMaterialID(), expectedMaterial(program->getProgram(), 7, blend))
            << blend.src << ", " << blend.dst;
    }
}

TEST_F(QuadCommandTest, AModelViewIsCopiedUnlessItLastsAndThenReadWhereItLies)
{
    GLProgramState* state =
        GLProgramState::create(GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment));
    Mat4 callers;
    Mat4::createTranslation(5, 6, 0, &callers);
    Mat4 owners;
    Mat4::createTranslation(7, 8, 0, &owners);
    QuadCommand command;

    // Switched from one form to the other and back, the command follows the last call.
    for (int round = 0; round < 2; ++round)
    {
        init(command, state, 7, BlendFunc::ALPHA_PREMULTIPLIED, callers);
        // Snapshot taken after init and before the caller's matrix is altered. The x translation
        // starts at 5 and becomes 105, yet the command must still answer 5; in the second round it
        // must answer 105 while the caller's goes to 205.
        const Mat4 copied = callers;
        callers.m[12] += 100.0f;
        EXPECT_EQ(copied, command.getModelView());

        command.initWithLastingModelView(0.0f, 7, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, owners);
        // Addresses are compared, not values: the lasting form must refer to the owner's matrix
        // itself, so that matrix has to outlive the command's use of it.
        EXPECT_EQ(&owners, &command.getModelView());
        EXPECT_EQ(1, command.getQuadCount());
        EXPECT_EQ(&quad, command.getQuads());
    }
    // The last call was initWithLastingModelView, so this shows that it arrives at the same
    // material as plain init.
    EXPECT_EQ(expectedMaterial(state->getGLProgram()->getProgram(), 7, BlendFunc::ALPHA_PREMULTIPLIED),
              command.getMaterialID());
}

TEST_F(QuadCommandTest, UserUniformsMakeTheMaterialZero)
{
    GLProgram* tinted = GLProgram::createWithByteArrays(kPlainVertex, kTintFragment);
    ASSERT_NE(tinted, nullptr);
    QuadCommand command;
    // Texture and blend are the usual defaults, so the zero can come only from the program's own
    // uniform.
    init(command, GLProgramState::create(tinted));
    EXPECT_EQ(command.getMaterialID(), 0u);
}

TEST_F(QuadCommandTest, AStateGivenAnotherProgramGivesANewMaterial)
{
    GLProgram* plain = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    GLProgram* tinted = GLProgram::createWithByteArrays(kPlainVertex, kTintFragment);
    GLProgram* otherPlain = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    // All three are needed before the state is made; a failed build would otherwise surface later
    // as a null program.
    ASSERT_TRUE(plain != nullptr && tinted != nullptr && otherPlain != nullptr);
    GLProgramState* state = GLProgramState::create(plain);

    QuadCommand command;
    init(command, state);
    const uint32_t plainMaterial = command.getMaterialID();
    ASSERT_NE(plainMaterial, 0u);

    // Same texture, blend and state object: only the state's program changed.
    state->setGLProgram(tinted);
    init(command, state);
    EXPECT_EQ(command.getMaterialID(), 0u);

    // Built from the same sources as the first program but a different GL object, so the expected
    // id is taken from its own GL name and not from plainMaterial.
    state->setGLProgram(otherPlain);
    init(command, state);
    EXPECT_EQ(command.getMaterialID(),
              expectedMaterial(otherPlain->getProgram(), 7, BlendFunc::ALPHA_PREMULTIPLIED));

    // Rebuilt in place, the program has another GL name.
    const GLuint before = otherPlain->getProgram();
    // The GLProgram pointer held by the state stays the same while the GL name behind it changes.
    // An id remembered by state or program pointer alone would be stale here.
    ASSERT_TRUE(otherPlain->initWithByteArrays(kPlainVertex, kPlainFragment) && otherPlain->link());
    // Without a new name the hash would be unchanged and the check after it would prove nothing.
    ASSERT_NE(otherPlain->getProgram(), before);
    init(command, state);
    EXPECT_EQ(command.getMaterialID(),
              expectedMaterial(otherPlain->getProgram(), 7, BlendFunc::ALPHA_PREMULTIPLIED));
}

TEST_F(QuadCommandTest, UseMaterialBindsTextureSetsBlendingAndAppliesTheState)
{
    QuadCommand command;
    // A real texture and a linked program are needed here, since useMaterial makes GL calls with
    // them.
    init(command, spriteState(), whiteTexture, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    command.useMaterial();

    GLint bound = 0;
    // Read back from GL rather than from the state cache, which could hold the expected value
    // without GL having been told.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(whiteTexture));
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, static_cast<GLint>(spriteState()->getGLProgram()->getProgram()));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
}

} // namespace
} // namespace tesmo::test
