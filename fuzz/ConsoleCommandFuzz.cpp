#include "core/Console.h"
#include "core/ConsoleSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// One console for the whole run. Its per-user folders go to a scratch directory, and uploads
// aim at a directory that does not exist, so no input writes files.
tesmo::Console* fuzzConsole()
{
    static tesmo::Console* console = []
    {
        static std::string scratch =
            (std::filesystem::temp_directory_path() / "tesmo-console-fuzz-XXXXXX").string();
        if (::mkdtemp(scratch.data()) != nullptr)
        {
            ::setenv("XDG_DATA_HOME", scratch.c_str(), 1);
            ::setenv("XDG_CACHE_HOME", scratch.c_str(), 1);
            std::atexit(
                []
                {
                    std::error_code ignored;
                    std::filesystem::remove_all(scratch, ignored);
                });
        }
        auto* created = new tesmo::Console();
        created->setWritablePath("/nonexistent-tesmo-console-fuzz/");
        return created;
    }();
    return console;
}

} // namespace

// The bytes as one client would send them: framing, uploads and every built-in command's
// argument handling run as on the server thread; engine work is dropped for want of a scheduler.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::Console* console = fuzzConsole();
    tesmo::ConsoleSession session(-1, 1, *console);
    session.consume(reinterpret_cast<const char*>(data), size);
    session.peerClosed();
    if (session.pendingOutput().size() > tesmo::ConsoleSession::kMaxPendingOutput)
        __builtin_trap();
    console->setSendDebugStrings(false);
    return 0;
}
