#include "renderer/ProgramBinaryCache.h"

#include "core/Log.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tesmo
{
namespace
{

namespace fs = std::filesystem;

std::string& folderSetting()
{
    static std::string folder;
    return folder;
}

// The binary entry points, looked up in the driver when first needed; null where it lacks them.
PFNGLGETPROGRAMBINARYOESPROC getProgramBinary()
{
    static const auto function =
        reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(eglGetProcAddress("glGetProgramBinaryOES"));
    return function;
}

PFNGLPROGRAMBINARYOESPROC programBinary()
{
    static const auto function =
        reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(eglGetProcAddress("glProgramBinaryOES"));
    return function;
}

// The driver's binary format, 0 when it has none. A binary is only ever loaded into the format it
// was saved in: the format is part of the file name.
GLenum binaryFormat()
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &count);
    if (count < 1 || getProgramBinary() == nullptr || programBinary() == nullptr)
        return 0;
    std::vector<GLint> formats(static_cast<size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS_OES, formats.data());
    return static_cast<GLenum>(formats.front());
}

void addText(XXH64_state_t* state, const char* text)
{
    const std::string value = text != nullptr ? text : "";
    // Each text with its end, so that moving bytes from one to the next changes the key.
    XXH64_update(state, value.c_str(), value.size() + 1);
}

// The end of every file name in this format.
std::string formatSuffix(GLenum format)
{
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), "-%x.bin", static_cast<unsigned>(format));
    return suffix;
}

std::string pathOf(const std::string& key)
{
    return (fs::path(folderSetting()) / key).string();
}

} // namespace

void ProgramBinaryCache::setFolder(const std::string& folder)
{
    folderSetting() = folder;
}

const std::string& ProgramBinaryCache::getFolder()
{
    return folderSetting();
}

std::string ProgramBinaryCache::keyFor(const char* vertexSource, const char* fragmentSource)
{
    if (folderSetting().empty())
        return {};
    const GLenum format = binaryFormat();
    if (format == 0)
        return {};
    // Another driver, or another version of it, reads none of the old files.
    XXH64_state_t* state = XXH64_createState();
    XXH64_reset(state, 0);
    addText(state, reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    addText(state, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    addText(state, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    addText(state, vertexSource);
    addText(state, fragmentSource);
    const uint64_t hash = XXH64_digest(state);
    XXH64_freeState(state);
    char name[24];
    std::snprintf(name, sizeof(name), "%016" PRIx64, hash);
    return name + formatSuffix(format);
}

bool ProgramBinaryCache::load(GLuint program, const std::string& key)
{
    if (key.empty() || program == 0)
        return false;
    std::ifstream file(pathOf(key), std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMaxBinaryBytes)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(bytes.data(), size))
        return false;
    programBinary()(program, binaryFormat(), bytes.data(), static_cast<GLint>(bytes.size()));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A file the driver refuses (another build of it, or damaged) is built afresh and replaced.
    return linked == GL_TRUE;
}

void ProgramBinaryCache::save(GLuint program, const std::string& key)
{
    if (key.empty() || program == 0)
        return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    if (length <= 0 || length > kMaxBinaryBytes)
        return;
    std::vector<char> bytes(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    getProgramBinary()(program, length, &written, &format, bytes.data());
    if (written <= 0 || !key.ends_with(formatSuffix(format)))
        return;
    std::error_code error;
    fs::create_directories(folderSetting(), error);
    // Written beside and renamed over, so a reader never sees half a file. Unlike
    // FileSystem::writeFileAtomically, not flushed to disk first: a kept program lost in a crash is
    // only built again, and the first run would wait for the disk once per program.
    const std::string path = pathOf(key);
    const std::string partial = path + "." + std::to_string(getpid()) + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), written))
        {
            out.close();
            fs::remove(partial, error);
            return;
        }
    }
    fs::rename(partial, path, error);
    if (error)
    {
        log("ProgramBinaryCache: cannot keep a linked program in %s: %s", folderSetting().c_str(),
            error.message().c_str());
        fs::remove(partial, error);
    }
}

} // namespace tesmo
