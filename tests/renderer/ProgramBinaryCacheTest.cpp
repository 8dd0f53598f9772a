/*
 * Checks that linked GL programs are kept on disk as driver binaries and that later builds of the
 * same shader texts reuse them. The fixture points the static ProgramBinaryCache at a cleared
 * folder before each test; the tests then build programs through GLProgram and watch that folder.
 * A good file must be reused untouched, a file that cannot serve must lead to a build from the
 * texts, and with the cache off nothing may be written. The first two tests skip when keyFor gives
 * no key.
 */
#include "renderer/ProgramBinaryCache.h"

#include "core/PoolManager.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using tesmo::GLProgram;
using tesmo::ProgramBinaryCache;

// Both attributes feed the output, so the linker keeps them active and summary can find their
// locations. CC_MVPMatrix is not declared here, so GLProgram has to supply it.
constexpr const char* kCachedVertex =
    "attribute vec4 a_position; attribute vec2 a_offset; varying vec4 v_tint; "
    "void main() { gl_Position = CC_MVPMatrix * a_position + vec4(a_offset, 0.0, "
    "0.0); v_tint = a_position; }";
constexpr const char* kCachedFragment =
    "varying vec4 v_tint; uniform vec4 u_tint; void main() { gl_FragColor = v_tint * u_tint; }";

class ProgramBinaryCacheTest : public tesmo::test::HeadlessGL
{
public:
    // The driver keeps program binaries only with its own shader cache, which the test programs
    // turn off. Alone in its process (as CTest runs each suite) this suite turns it on before the
    // program's GL surface opens; after another suite opened it, the cases below skip.
    static void SetUpTestSuite() { ::setenv("MESA_SHADER_CACHE_DISABLE", "false", 1); }

protected:
    // The base fixture goes first, as the GL calls of the tests need what it opens. The folder is
    // removed before setFolder, so a file found later was kept by the running test.
    void SetUp() override
    {
        HeadlessGL::SetUp();
        tesmo::GL::invalidateStateCache();
        folder = fs::path(::testing::TempDir()) / "program-binaries";
        fs::remove_all(folder);
        ProgramBinaryCache::setFolder(folder.string());
    }
    void TearDown() override
    {
        ProgramBinaryCache::setFolder("");
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        fs::remove_all(folder);
        HeadlessGL::TearDown();
    }

    // The one file the cache holds, or an empty path.
    fs::path onlyFile() const
    {
        std::vector<fs::path> files;
        // With an error code, a folder that does not exist gives an empty range instead of an
        // exception, and the result is then the empty path.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            files.push_back(entry.path());
        return files.size() == 1 ? files.front() : fs::path();
    }

    // Identifies the file itself and not its contents, so a new file put in place under the same
    // name shows up as another number. Returns 0 when stat fails.
    static ino_t inodeOf(const fs::path& file)
    {
        // Declares a zeroed variable called info of type struct stat; the braces are its
        // initialiser, not a type definition.
        struct stat info
        {
        };
        return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // What a program records of itself, to compare a loaded program with a compiled one.
    static std::string summary(GLProgram& program)
    {
        // Builds text such as "a_position@0 a_offset@1 u_tint@1 mvp@0", with a dash for an
        // attribute or tint uniform that the program does not have.
        std::string text;
        for (const char* name : {"a_position", "a_offset"})
        {
            const tesmo::VertexAttrib* attribute = program.getVertexAttrib(name);
            text += std::string(name) + "@" + (attribute ? std::to_string(attribute->index) : "-") + " ";
        }
        const tesmo::Uniform* tint = program.getUniform("u_tint");
        text += "u_tint@" + (tint ? std::to_string(tint->location) : std::string("-"));
        text += " mvp@" + std::to_string(program.getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX));
        return text;
    }

    fs::path folder;
};

TEST_F(ProgramBinaryCacheTest, ALinkedProgramIsKeptAndALaterBuildLoadsItUnchanged)
{
    // The two texts are never compiled. With a folder set, an empty key means that the driver
    // gives no binaries to keep.
    const std::string key = ProgramBinaryCache::keyFor("a", "b");
    if (key.empty())
        GTEST_SKIP() << "the GL driver keeps no program binaries";

    GLProgram* compiled = GLProgram::createWithByteArrays(kCachedVertex, kCachedFragment);
    ASSERT_NE(compiled, nullptr);
    const fs::path file = onlyFile();
    ASSERT_FALSE(file.empty()) << "the linked program is kept";
    const ino_t kept = inodeOf(file);

    GLProgram* loaded = GLProgram::createWithByteArrays(kCachedVertex, kCachedFragment);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(summary(*compiled), summary(*loaded));
    // Loaded, not built and kept again.
    EXPECT_EQ(inodeOf(onlyFile()), kept);

    // Other texts are another file.
    ASSERT_NE(GLProgram::createWithByteArrays(kCachedVertex, "void main() { gl_FragColor = vec4(1.0); }"),
              nullptr);
    // With two files in the folder onlyFile returns the empty path, which is how the second
    // program's own file is noticed.
    EXPECT_TRUE(onlyFile().empty());
}

TEST_F(ProgramBinaryCacheTest, AFileTheDriverRefusesOrAnAttributeBoundElsewhereBuildsFromTheTexts)
{
    if (ProgramBinaryCache::keyFor("a", "b").empty())
        GTEST_SKIP() << "the GL driver keeps no program binaries";
    GLProgram* compiled = GLProgram::createWithByteArrays(kCachedVertex, kCachedFragment);
    ASSERT_NE(compiled, nullptr);
    const std::string expected = summary(*compiled);
    // Guards the third case: had the linker picked 5 by itself, binding the attribute there would
    // prove nothing.
    ASSERT_NE(compiled->getVertexAttrib("a_offset")->index, 5u) << "the case below binds it elsewhere";
    const fs::path file = onlyFile();
    ASSERT_FALSE(file.empty());

    struct Case
    {
        const char* name;
        std::string contents;  // written over the kept file; empty keeps it
        GLuint offsetLocation; // bound before linking; 0 binds nothing
    };
    const Case cases[] = {
        {"damaged", std::string(64, '\x5a'), 0}, {"empty", std::string(), 0}, {"bound elsewhere", "", 5}};
    for (const Case& c : cases)
    {
        // Empty contents occur in two cases, so the name tells them apart: "empty" truncates the
        // file to zero bytes, while "bound elsewhere" leaves the good file in place.
        if (!c.contents.empty() || std::string(c.name) == "empty")
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
        GLProgram program;
        ASSERT_TRUE(program.initWithByteArrays(kCachedVertex, kCachedFragment)) << c.name;
        // OpenGL applies attribute bindings at link time, so this has to come before link.
        if (c.offsetLocation != 0)
            program.bindAttribLocation("a_offset", c.offsetLocation);
        ASSERT_TRUE(program.link()) << c.name;
        program.updateUniforms();
        if (c.offsetLocation != 0)
        {
            ASSERT_NE(program.getVertexAttrib("a_offset"), nullptr);
            EXPECT_EQ(program.getVertexAttrib("a_offset")->index, c.offsetLocation);
        }
        else
        {
            EXPECT_EQ(summary(program), expected) << c.name;
        }
        // The file is a good one again, for the next run.
        GLProgram again;
        ASSERT_TRUE(again.initWithByteArrays(kCachedVertex, kCachedFragment) && again.link()) << c.name;
        // More than 64 bytes rules out both bad files, the 64 damaged bytes and the empty one.
        EXPECT_GT(fs::file_size(onlyFile()), 64u) << c.name;
    }
}

TEST_F(ProgramBinaryCacheTest, NothingIsKeptWhileTheCacheIsOff)
{
    ProgramBinaryCache::setFolder("");
    EXPECT_TRUE(ProgramBinaryCache::keyFor(kCachedVertex, kCachedFragment).empty());
    ASSERT_NE(GLProgram::createWithByteArrays(kCachedVertex, kCachedFragment), nullptr);
    // SetUp removed the folder, so finding it here would mean that it was created while the cache
    // was off.
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
