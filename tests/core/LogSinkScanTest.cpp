// Every line the client writes goes through the log sink (core/Log.cpp), which keeps each one a
// line: a source of the client that writes to standard output or standard error itself, or
// through a logging library of its own, fails here unless it has a row below saying why.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// Sources (relative to frameworks) that may write to the standard streams themselves.
const std::map<std::string, std::string> kDirectWriters = {
    {"engine/core/Log.cpp", "the sink itself"},
    {"runtime-src/proj.ios_mac/tremlind/main.cpp",
     "the usage text, the program's own words, and the flush before a quick exit"},
};

// A call that writes to a standard stream or the system log, or names one.
const std::regex kDirectWrite(R"((^|[^\w.>])(std::)?(printf|vprintf|puts|putchar|perror)\s*\()"
                              R"(|\b(stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b)"
                              R"(|std::(cout|cerr|clog|print|println)\b)"
                              R"(|\bwrite\s*\(\s*[12]\s*,)"
                              R"(|\b(SDL_Log\w*|syslog|__android_log_\w+)\s*\()");

// Words one of those holds: the plain search first, the expression is slow.
const char* const kWriteWords[] = {"printf", "puts",    "putchar", "perror",   "stdout",
                                   "stderr", "STDOUT",  "STDERR",  "std::c",   "std::print",
                                   "write",  "SDL_Log", "syslog",  "__android"};

bool writesToAStandardStream(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        const bool holdsAWord =
            std::any_of(std::begin(kWriteWords), std::end(kWriteWords),
                        [&](const char* word) { return line.find(word) != std::string::npos; });
        if (holdsAWord && std::regex_search(line, kDirectWrite))
            return true;
    }
    return false;
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The client's sources (engine and runtime; the build-time image generators are no part of
// the client) that write to a standard stream.
std::set<std::string> directWriters()
{
    // The sample resources lie in frameworks/runtime-src/res of the source tree.
    const fs::path frameworks = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path();
    std::set<std::string> writers;
    for (const char* folder : {"engine", "runtime-src"})
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(frameworks / folder))
        {
            const fs::path& path = entry.path();
            const std::string extension = path.extension().string();
            if (!entry.is_regular_file() ||
                (extension != ".cpp" && extension != ".h" && extension != ".c" && extension != ".mm"))
                continue;
            if (writesToAStandardStream(contentsOf(path)))
                writers.insert(path.lexically_relative(frameworks).generic_string());
        }
    }
    return writers;
}

// A picture library prints its warnings and errors itself unless the client hands it its own
// handlers: each call that opens one must come with as many that hand them over.
struct LibraryHook
{
    const char* library;
    // A word every call that opens it holds: the plain search first, the expressions are slow.
    const char* word;
    std::regex opens;
    std::regex quiets;
};

const LibraryHook kLibraryHooks[] = {
    {"libpng", "png_create_", std::regex(R"(\bpng_create_(read|write)_struct\s*\()"),
     std::regex(R"(\bpng_create_(read|write)_struct\s*\([^;,]*,[^;,]*,\s*(?!nullptr|NULL|0\b)\w+\s*,)"
                R"(\s*(?!nullptr|NULL|0\b)\w+\s*\))")},
    {"libjpeg", "jpeg_std_error", std::regex(R"(\bjpeg_std_error\s*\()"),
     std::regex(R"(\boutput_message\s*=\s*\w)")},
    {"libtiff errors", "TIFF", std::regex(R"(\bTIFF(Client)?Open(Ext)?\s*\()"),
     std::regex(R"(\bTIFF(OpenOptionsSetErrorHandlerExtR|SetErrorHandler(Ext)?)\s*\()")},
    {"libtiff warnings", "TIFF", std::regex(R"(\bTIFF(Client)?Open(Ext)?\s*\()"),
     std::regex(R"(\bTIFF(OpenOptionsSetWarningHandlerExtR|SetWarningHandler(Ext)?)\s*\()")},
};

std::ptrdiff_t matches(const std::string& text, const std::regex& pattern)
{
    return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator());
}

// The client's sources that open a library of kLibraryHooks and leave it its own output, each
// with the library.
std::set<std::string> sourcesLeavingALibraryPrinting()
{
    const fs::path frameworks = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path();
    std::set<std::string> printing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(frameworks / "engine"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        const std::string text = contentsOf(entry.path());
        for (const LibraryHook& hook : kLibraryHooks)
            if (text.find(hook.word) != std::string::npos &&
                matches(text, hook.opens) > matches(text, hook.quiets))
                printing.insert(entry.path().lexically_relative(frameworks).generic_string() + " (" +
                                hook.library + ")");
    }
    return printing;
}

TEST(LogSink, NoSourceLeavesAPictureLibraryItsOwnOutput)
{
    EXPECT_EQ(sourcesLeavingALibraryPrinting(), std::set<std::string>{})
        << "hand the library handlers that keep its messages for the client's log";
}

TEST(LogSink, TheLibraryScanSeesADefaultHandler)
{
    const std::string defaults = "png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,\n"
                                 "                             nullptr);\n"
                                 "info.err = jpeg_std_error(&error);\n"
                                 "TIFF* tiff = TIFFClientOpen(\"file.tif\", \"r\", handle, read);\n";
    const std::string quiet = "png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, keepError,\n"
                              "                             keepWarning);\n"
                              "info.err = jpeg_std_error(&error);\nerror.output_message = keep;\n"
                              "TIFFOpenOptionsSetErrorHandlerExtR(options, keep, &messages);\n"
                              "TIFFOpenOptionsSetWarningHandlerExtR(options, keep, &messages);\n"
                              "TIFF* tiff = TIFFClientOpenExt(\"file.tif\", \"r\", handle, read);\n";
    for (const LibraryHook& hook : kLibraryHooks)
    {
        SCOPED_TRACE(hook.library);
        EXPECT_GT(matches(defaults, hook.opens), matches(defaults, hook.quiets));
        EXPECT_EQ(matches(quiet, hook.opens), matches(quiet, hook.quiets));
    }
}

TEST(LogSink, NoSourceOfTheClientWritesALineOutsideTheSink)
{
    const std::set<std::string> writers = directWriters();
    ASSERT_TRUE(writers.count("engine/core/Log.cpp"))
        << "the sources were not found, or the scan misses the sink";
    for (const std::string& writer : writers)
        EXPECT_TRUE(kDirectWriters.count(writer))
            << writer
            << " writes to a standard stream itself: log through tesmo::log, whose lines stay lines";
    for (const auto& [source, reason] : kDirectWriters)
        EXPECT_TRUE(writers.count(source))
            << source << " has a row (" << reason << ") but writes nothing itself";
}

} // namespace
