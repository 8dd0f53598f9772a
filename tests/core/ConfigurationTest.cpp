/*
 * Checks what the configuration singleton reports before and after it questions the GL driver.
 * Facts can be read through typed getters and through the string keys of getValue(), and several
 * tests compare the two. GPU facts appear only once gatherGPUInfo() has run or a test has forced
 * them; before that the getters give 0 or false and the keys are null. Some tests use the real
 * headless driver, others alter the glCalls table to raise errors or to announce chosen
 * extensions.
 */
#include "core/Configuration.h"
#include "renderer/GLCallTable.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::Configuration;
using tesmo::glCalls;
using tesmo::GLCallTable;
using tesmo::Value;
using tesmo::test::GLCallRecorder;

// A fresh singleton for each test: capabilities are process-wide.
class ConfigurationTest : public tesmo::test::HeadlessGL
{
protected:
    // The base fixture is set up first and torn down last, so the singleton's whole life falls
    // inside it. Destroying here as well drops an instance left over from other tests.
    void SetUp() override
    {
        HeadlessGL::SetUp();
        Configuration::destroyInstance();
    }
    void TearDown() override
    {
        Configuration::destroyInstance();
        HeadlessGL::TearDown();
    }
};

TEST_F(ConfigurationTest, KnowsOnlyBuildFactsBeforeTheProbe)
{
    Configuration* configuration = Configuration::getInstance();
    EXPECT_EQ(configuration->getMaxTextureSize(), 0);
    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->supportsPVRTC());
    EXPECT_FALSE(configuration->supportsATITC());
    EXPECT_FALSE(configuration->supportsBGRA8888());
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_FALSE(configuration->supportsDiscardFramebuffer());
    // Extension names share this prefix, so it would match almost any extension text; before the
    // probe there is none to search.
    EXPECT_FALSE(configuration->checkForGLExtension("GL_"));

    // The second argument is the fallback, returned because the key is not set.
    EXPECT_EQ(configuration->getValue("tesmo.fps", Value(60)).asInt(), 60);
    EXPECT_EQ(configuration->getValue("tesmo.version").asString(), "tesmo 1.0");
    EXPECT_TRUE(configuration->getValue("gl.renderer").isNull());
    const std::string info = configuration->getInfo();
    for (const char* key : {"tesmo.version", "tesmo.compiled_with_profiler",
                            "tesmo.compiled_with_gl_state_cache", "tesmo.build_type"})
        EXPECT_NE(info.find(key), std::string::npos) << key;
}

TEST_F(ConfigurationTest, ProbesMesaAndLeavesNoError)
{
    Configuration* configuration = Configuration::getInstance();
    configuration->gatherGPUInfo();

    // llvmpipe is Mesa's software renderer. Exact values below, such as the texture size of 16384,
    // hold for this driver and may need changing with another.
    EXPECT_NE(configuration->getValue("gl.renderer").asString().find("llvmpipe"), std::string::npos);
    EXPECT_FALSE(configuration->supportsPVRTC());
    EXPECT_FALSE(configuration->supportsATITC());
    EXPECT_FALSE(configuration->getValue("gl.supports_PVRTC").asBool());
    EXPECT_FALSE(configuration->getValue("gl.supports_ATITC").asBool());
    EXPECT_TRUE(configuration->supportsNPOT());
    // Mesa announces BGRA under the EXT name.
    EXPECT_TRUE(configuration->supportsBGRA8888());
    EXPECT_TRUE(configuration->supportsShareableVAO());
    EXPECT_EQ(configuration->getMaxTextureSize(), 16384);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").asInt(), 16384);
    // A lower bound rather than an exact number: GL ES 2.0 requires at least 8 texture image
    // units.
    EXPECT_GE(configuration->getMaxTextureUnits(), 8);
    // The driver takes both, but both are decoded on the CPU in this build.
    EXPECT_TRUE(configuration->getValue("gl.supports_S3TC").asBool());
    EXPECT_TRUE(configuration->getValue("gl.supports_ETC1").asBool());
    // Key and getter differ here on purpose: the key tells what the driver offers, the getter what
    // this build makes use of.
    EXPECT_FALSE(configuration->supportsS3TC());
    EXPECT_FALSE(configuration->supportsETC());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConfigurationTest, DrainsTheErrorsOfTheProbe)
{
    GLCallRecorder calls;
    // A driver without the multisample extension rejects its probe.
    calls.raiseErrorOnNextCall(&GLCallTable::getIntegerv, GL_INVALID_ENUM);
    // GL holds an error until it is fetched. With this one and the rejected call above both
    // pending, the probe has to keep reading until GL_NO_ERROR; a single read would leave one
    // behind.
    calls.injectError(GL_INVALID_VALUE);
    Configuration::getInstance()->gatherGPUInfo();
    EXPECT_EQ(calls.pendingInjectedErrors(), 0u);
    EXPECT_EQ(glCalls.getError(), static_cast<GLenum>(GL_NO_ERROR));

    // So the first upload's own error check sees only its own result.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    glCalls.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glCalls.getError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

// A driver reporting a chosen extension string, for the probes Mesa cannot show.
const char* g_fakeExtensions = "";

// Answers the extension query from the string above and passes other names to the driver. It goes
// through realGLCalls() because glCalls.getString points to this function while it is installed,
// and calling that would recurse without end.
const GLubyte* fakeGetString(GLenum name)
{
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>(g_fakeExtensions);
    return tesmo::realGLCalls().getString(name);
}

TEST_F(ConfigurationTest, ReadsEachCapabilityFromItsExtension)
{
    struct Case
    {
        const char* extensions;
        bool (Configuration::*query)() const;
        const char* key;
    };
    const Case cases[] = {
        {"GL_IMG_texture_compression_pvrtc", &Configuration::supportsPVRTC, "gl.supports_PVRTC"},
        {"GL_AMD_compressed_ATC_texture", &Configuration::supportsATITC, "gl.supports_ATITC"},
        {"GL_IMG_texture_format_BGRA888", &Configuration::supportsBGRA8888, "gl.supports_BGRA8888"},
        {"GL_EXT_texture_format_BGRA8888", &Configuration::supportsBGRA8888, "gl.supports_BGRA8888"},
        {"GL_EXT_discard_framebuffer", &Configuration::supportsDiscardFramebuffer,
         "gl.supports_discard_framebuffer"},
        {"GL_APPLE_vertex_array_object", &Configuration::supportsShareableVAO,
         "gl.supports_vertex_array_object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions);
        // The table is shared by the process, so the entry is put back after each case; otherwise
        // later tests would read the fake string.
        const auto saved = glCalls.getString;
        glCalls.getString = fakeGetString;
        // Each case probes twice on one instance, first with an unrelated extension, then with its
        // own, so every probe must replace the former answer. After the first BGRA case has set
        // true, the second must see false again before its own name turns it back to true.
        for (const char* extensions : {"GL_OES_depth24", c.extensions})
        {
            g_fakeExtensions = extensions;
            Configuration::getInstance()->gatherGPUInfo();
            // Compares pointers, not text: the second pass uses the very pointer stored in the
            // case, which is enough to tell the passes apart.
            const bool expected = extensions == c.extensions;
            EXPECT_EQ((Configuration::getInstance()->*c.query)(), expected);
            EXPECT_EQ(Configuration::getInstance()->getValue(c.key).asBool(), expected);
        }
        glCalls.getString = saved;
    }
}

TEST_F(ConfigurationTest, TestOverrideReplacesTheFactsAndTheirKeys)
{
    Configuration* configuration = Configuration::getInstance();
    configuration->gatherGPUInfo();
    // Fields not set here keep their defaults and replace the probed facts too, which is why the
    // vertex array support that Mesa reported is gone below.
    Configuration::Capabilities forced;
    forced.maxTextureSize = 64;
    forced.supportsPVRTC = true;
    forced.supportsS3TC = true;
    configuration->setCapabilitiesForTesting(forced);

    EXPECT_EQ(configuration->getMaxTextureSize(), 64);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").asInt(), 64);
    EXPECT_TRUE(configuration->supportsPVRTC());
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_FALSE(configuration->getValue("gl.supports_vertex_array_object").asBool());
    // Forced to true above, yet the getter still says false, since this build decodes S3TC on the
    // CPU whatever the driver can do.
    EXPECT_FALSE(configuration->supportsS3TC());
}

TEST_F(ConfigurationTest, ALaterInstanceStartsWithoutGPUFacts)
{
    Configuration::getInstance()->gatherGPUInfo();
    // GPU facts belong to the instance and go with it. A new one reports a size of 0 and a null
    // vendor until it is probed itself, even though the same driver is still there.
    Configuration::destroyInstance();
    EXPECT_EQ(Configuration::getInstance()->getMaxTextureSize(), 0);
    EXPECT_TRUE(Configuration::getInstance()->getValue("gl.vendor").isNull());
}

} // namespace
