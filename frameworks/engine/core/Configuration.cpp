/*
 * Builds the shared table of engine facts and fills in what the GL driver reports. The constructor
 * sets the build keys; gatherGPUInfo, which needs a current GL context, adds the driver's texts
 * and hands its findings to recordCapabilities, which keeps the struct behind the getters and the
 * "gl." keys in step. Before capabilities are recorded the getters give zero or false and their
 * keys are absent, so getValue returns the caller's default.
 */
#include "core/Configuration.h"

#include "core/Version.h"
#include "renderer/GLCallTable.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace tesmo
{

Configuration* Configuration::s_sharedConfiguration = nullptr;

namespace
{

// Not in the ES 2.0 headers: the multisample limit of the APPLE framebuffer extension.
constexpr GLenum kMaxSamplesApple = 0x8D57;

// getString may return null, from which a std::string must not be built; an empty text stands in
// for it.
std::string glText(GLenum name)
{
    const GLubyte* text = glCalls.getString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

GLint glInteger(GLenum name)
{
    // A query the driver rejects writes nothing, so the result is then 0.
    GLint value = 0;
    glCalls.getIntegerv(name, &value);
    return value;
}

// The multisample probe raises GL_INVALID_ENUM on drivers without the extension; an
// error left pending would be taken for the failure of the next texture upload.
void drainGLErrors()
{
    // GL keeps one flag per error kind, so a handful of reads empties it; the bound
    // keeps a lost context (which may report errors forever) from stalling here.
    constexpr int kMaxPendingErrors = 16;
    for (int read = 0; read < kMaxPendingErrors && glCalls.getError() != GL_NO_ERROR; ++read)
    {
    }
}

} // namespace

Configuration::Configuration()
{
    _valueDict["tesmo.version"] = Value(tesmoVersion());
    _valueDict["tesmo.compiled_with_profiler"] = Value(false);
    _valueDict["tesmo.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["tesmo.build_type"] = Value("RELEASE");
}

Configuration::~Configuration() = default;

Configuration* Configuration::getInstance()
{
    if (s_sharedConfiguration == nullptr)
        s_sharedConfiguration = new Configuration();
    return s_sharedConfiguration;
}

// Clears the pointer as well, so the next getInstance builds a new table, without the driver's
// facts until gatherGPUInfo runs again.
void Configuration::destroyInstance()
{
    if (s_sharedConfiguration != nullptr)
        s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

void Configuration::gatherGPUInfo()
{
    _valueDict["gl.vendor"] = Value(glText(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glText(GL_RENDERER));
    _valueDict["gl.version"] = Value(glText(GL_VERSION));
    _glExtensions = glText(GL_EXTENSIONS);
    // Set before the checks below, as checkForGLExtension answers false until it is.
    _glExtensionsProbed = true;

    Capabilities probed;
    probed.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    probed.maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    probed.maxSamplesAllowed = glInteger(kMaxSamplesApple);
    drainGLErrors();
    probed.supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    probed.supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    probed.supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    probed.supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    // OpenGL ES 2.0 takes non-power-of-two textures (clamped, without mipmaps).
    probed.supportsNPOT = true;
    // Drivers announce BGRA uploads under either name.
    probed.supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888") ||
                              checkForGLExtension("GL_EXT_texture_format_BGRA8888");
    probed.supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    // Searched without its vendor prefix, so GL_OES_vertex_array_object counts, as would the same
    // name under another prefix.
    probed.supportsShareableVAO = checkForGLExtension("vertex_array_object");
    recordCapabilities(probed);
}

void Configuration::setCapabilitiesForTesting(const Capabilities& capabilities)
{
    recordCapabilities(capabilities);
}

void Configuration::recordCapabilities(const Capabilities& capabilities)
{
    _capabilities = capabilities;
    _valueDict["gl.max_texture_size"] = Value(capabilities.maxTextureSize);
    _valueDict["gl.max_texture_units"] = Value(capabilities.maxTextureUnits);
    _valueDict["gl.max_samples_allowed"] = Value(capabilities.maxSamplesAllowed);
    // This key and the S3TC one tell what was recorded from the driver, while supportsETC and
    // supportsS3TC return false whatever is stored here.
    _valueDict["gl.supports_ETC1"] = Value(capabilities.supportsETC1);
    _valueDict["gl.supports_S3TC"] = Value(capabilities.supportsS3TC);
    _valueDict["gl.supports_ATITC"] = Value(capabilities.supportsATITC);
    _valueDict["gl.supports_PVRTC"] = Value(capabilities.supportsPVRTC);
    _valueDict["gl.supports_NPOT"] = Value(capabilities.supportsNPOT);
    _valueDict["gl.supports_BGRA8888"] = Value(capabilities.supportsBGRA8888);
    _valueDict["gl.supports_discard_framebuffer"] = Value(capabilities.supportsDiscardFramebuffer);
    _valueDict["gl.supports_vertex_array_object"] = Value(capabilities.supportsShareableVAO);
}

bool Configuration::checkForGLExtension(const std::string& searchName) const
{
    // A plain substring search: a name that is part of a longer extension name is found too.
    return _glExtensionsProbed && _glExtensions.find(searchName) != std::string::npos;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    const auto found = _valueDict.find(key);
    // Either result is a reference, into the table or to the caller's own default, so a temporary
    // passed as the default lasts only until the end of the calling expression.
    return found != _valueDict.end() ? found->second : defaultValue;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

} // namespace tesmo
