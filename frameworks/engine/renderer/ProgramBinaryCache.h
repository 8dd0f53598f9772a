#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace tesmo
{

// Linked GL programs kept on disk between runs, one file per pair of shader texts, so that a run
// whose shaders an earlier run on this machine and driver already linked hands the driver the
// linked program instead of compiling: the driver's compiler costs tens of milliseconds at its
// first use in a process, before the first frame. Off until a folder is set (the client sets its
// caches folder); a driver without program binaries leaves it off. Main thread only.
// The key hashes the GL vendor, renderer and version and both texts; a file is written under a
// temporary name and renamed, and never read above 4 MB. GLProgram builds from the texts when the
// driver refuses the file or an attribute is bound elsewhere. The driver offers program binaries
// only while its own shader cache is on.
class ProgramBinaryCache
{
public:
    // The folder the files live in, made on the first save; empty turns the cache off.
    static void setFolder(const std::string& folder);
    static const std::string& getFolder();

    // The file name for these shader texts in the current context's driver; empty when the cache
    // is off or the driver keeps no program binaries.
    static std::string keyFor(const char* vertexSource, const char* fragmentSource);

    // Loads the program saved under the key into `program`; true when the program is then linked.
    static bool load(GLuint program, const std::string& key);

    // Saves the linked `program` under the key (written whole or not at all).
    static void save(GLuint program, const std::string& key);

    // Larger files are not read: a linked program of the engine's shaders is a few kilobytes.
    static constexpr long kMaxBinaryBytes = 4L << 20;
};

} // namespace tesmo
