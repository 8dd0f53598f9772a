/*
 * Feeds bytes straight into a console session, with no socket, and checks the lines, files and
 * output that result. consume() takes the bytes in chunks of any size; completed commands go to
 * the host, while upload lines are decoded by the session into the directory the host names.
 * Replies collect in pendingOutput() until consumeOutput() removes them. Many cases send a second
 * line, "after", to show that the session finds its place again once the first has been handled or
 * refused.
 */
#include "core/ConsoleSession.h"
#include "support/ConsoleLoopbackClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// The explicit length keeps the zero byte that ends the prompt; built from the literal alone, the
// string would stop before it.
const std::string kPrompt("> \0", 3);

const std::string kInvalidName = withZero("upload: invalid file name!\n");
const std::string kInvalidArgs = withZero("upload: invalid args! Type 'help' for options\n");

// Records the command lines the session completes and answers each with a prompt.
class RecordingHost : public ConsoleSession::Host
{
public:
    void runCommandLine(ConsoleSession& session, const std::string& line) override
    {
        lines.push_back(line);
        // One prompt for each line run, so the prompts in the pending output can be counted
        // against the commands.
        session.queuePrompt();
    }
    std::string uploadDirectory() const override { return directory; }

    std::vector<std::string> lines;
    std::string directory;
};

class ConsoleSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tesmo-console-XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs a writable buffer, and the string holds
        // the real path afterwards.
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        // File names are appended directly to the directory, so it has to end with a slash.
        directory = pattern + "/";
        host.directory = directory;
    }

    void TearDown() override { fs::remove_all(directory); }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string fileContent(const std::string& name) const
    {
        std::ifstream file(directory + name, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    // Feeds the text one byte at a time, as the slowest client would send it.
    static void trickle(ConsoleSession& session, const std::string& text)
    {
        for (char byte : text)
            session.consume(&byte, 1);
    }

    RecordingHost host;
    std::string directory;
};

TEST_F(ConsoleSessionTest, LinesCompleteAtLineFeedsWhateverTheChunks)
{
    ConsoleSession session(-1, 1, host);
    // Only the line feed ends a line, so the carriage return stays in "two\r". "thr" is held back
    // until the next chunk completes it.
    trickle(session, "one\ntwo\r\nthr");
    EXPECT_EQ((std::vector<std::string>{"one", "two\r"}), host.lines);
    // The second line feed completes an empty line, which reaches the host like any other.
    session.consume("ee\n\n", 4);
    EXPECT_EQ((std::vector<std::string>{"one", "two\r", "three", ""}), host.lines);
}

TEST_F(ConsoleSessionTest, AnOverlongLineIsRefusedWholeAndItsRestNeverRuns)
{
    ConsoleSession session(-1, 1, host);
    const std::string longest(ConsoleSession::kMaxLineLength, 'a');
    // A line of exactly the maximum length is still accepted.
    trickle(session, "hello\n" + longest + "\n");
    ASSERT_EQ(2u, host.lines.size());
    EXPECT_EQ(longest, host.lines[1]);

    host.lines.clear();
    session.consumeOutput(session.pendingOutput().size());
    // One byte too many refuses the line. "probe" belongs to that same line and must not be run as
    // a command of its own.
    trickle(session, std::string(ConsoleSession::kMaxLineLength + 1, 'b') + "probe\nnext\n");
    EXPECT_EQ((std::vector<std::string>{"next"}), host.lines);
    EXPECT_EQ(kUnknownCommand + kPrompt + kPrompt, session.pendingOutput());
}

TEST_F(ConsoleSessionTest, UploadsDecodeGroupsOfFourUntilTheLineFeed)
{
    struct Case
    {
        const char* data;
        const char* written;
    };
    // Four characters give three bytes, and "RA==" gives the single byte "D". An unfinished group
    // is dropped: "RE" before the carriage return writes nothing, and neither does "QUJ".
    const Case cases[] = {
        {"QUJD", "ABC"}, {"QUJDRA==", "ABCD"},   {"QUJDRE\r", "ABC"},
        {"QUJ", ""},     {"QUJDQUJD", "ABCABC"}, {"", ""},
    };
    for (const Case& c : cases)
    {
        RecordingHost perCase;
        perCase.directory = directory;
        ConsoleSession session(-1, 1, perCase);
        // Each case reuses the same file name, so "QUJ" can read back as empty only if an upload
        // replaces the older content.
        trickle(session, std::string("upload up.bin ") + c.data + "\nafter\n");
        EXPECT_EQ(c.written, fileContent("up.bin")) << c.data;
        EXPECT_EQ(kPrompt + kPrompt, session.pendingOutput()) << c.data;
        EXPECT_EQ((std::vector<std::string>{"after"}), perCase.lines) << c.data;
    }
}

TEST_F(ConsoleSessionTest, RefusedUploadsWriteNothingAndSkipTheirLine)
{
    // Covers path separators, dot names, control characters, an empty name, a name with no data
    // after it and one a byte too long. The case with a zero byte gives its length, 16, because
    // the literal would otherwise end at the zero.
    const std::string cases[] = {
        "upload a/b QUJD\n",
        "upload  QUJD\n",
        "upload . QUJD\n",
        "upload .. QUJD\n",
        "upload a:b QUJD\n",
        "upload a\\b QUJD\n",
        "upload a\tb QUJD\n",
        "upload a*b QUJD\n",
        "upload a|b QUJD\n",
        "upload a\rb QUJD\n",
        std::string("upload a\0b QUJD\n", 16),
        "upload noname\n",
        "upload " + std::string(ConsoleSession::kMaxUploadNameLength + 1, 'n') + " QUJD\n",
    };
    for (const std::string& line : cases)
    {
        RecordingHost perCase;
        perCase.directory = directory;
        ConsoleSession session(-1, 1, perCase);
        trickle(session, line + "after\n");
        EXPECT_EQ(kInvalidName + kPrompt + kPrompt, session.pendingOutput()) << ::testing::PrintToString(line);
        EXPECT_EQ((std::vector<std::string>{"after"}), perCase.lines) << ::testing::PrintToString(line);
    }
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(ConsoleSessionTest, UploadWithoutASpaceIsInvalidArgs)
{
    // A space must follow the word directly, so "uploadfoo bar" is refused even though it has a
    // space later on.
    for (const char* line : {"upload\n", "uploadfoo bar\n", "upload\r\n"})
    {
        RecordingHost perCase;
        ConsoleSession session(-1, 1, perCase);
        trickle(session, std::string(line) + "after\n");
        EXPECT_EQ(kInvalidArgs + kPrompt + kPrompt, session.pendingOutput()) << line;
        EXPECT_EQ((std::vector<std::string>{"after"}), perCase.lines) << line;
    }
}

TEST_F(ConsoleSessionTest, AnUploadCutShortKeepsItsWholeGroups)
{
    ConsoleSession session(-1, 1, host);
    // "QUJD" is a whole group and is kept; the two characters after it never become one and are
    // dropped when the peer closes.
    trickle(session, "upload cut.txt QUJDRE");
    EXPECT_TRUE(session.isUploading());
    session.peerClosed();
    EXPECT_FALSE(session.isUploading());
    EXPECT_TRUE(session.isClosing());
    EXPECT_EQ("ABC", fileContent("cut.txt"));
}

TEST_F(ConsoleSessionTest, UploadsThatCannotBeCreatedAreRefused)
{
    const std::string outside = directory + "outside.txt";
    {
        std::ofstream(outside) << "kept";
    }
    fs::create_directory(directory + "sub");
    // The upload name is a valid one, but it is a link to a file outside the upload directory.
    // Following it would overwrite that file, so "kept" must survive.
    fs::create_symlink(outside, directory + "sub/link.txt");

    RecordingHost missing;
    missing.directory = directory + "missing/";
    RecordingHost linked;
    linked.directory = directory + "sub/";
    for (RecordingHost* perCase : {&missing, &linked})
    {
        ConsoleSession session(-1, 1, *perCase);
        trickle(session, "upload link.txt QUJD\nafter\n");
        EXPECT_EQ(withZero("can't create file!\n") + kPrompt + kPrompt, session.pendingOutput());
        EXPECT_EQ((std::vector<std::string>{"after"}), perCase->lines);
    }
    EXPECT_EQ("kept", fileContent("outside.txt"));
}

TEST_F(ConsoleSessionTest, AFirstLineNamingAnHttpMethodClosesTheSession)
{
    // The last request is longer than a line may be. It must still close the session silently and
    // not draw the reply for an overlong line.
    for (const std::string& request :
         {std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\nprobe\n"), std::string("PUT /x HTTP/1.1\nprobe\n"),
          "GET /" + std::string(2 * ConsoleSession::kMaxLineLength, 'q') + " HTTP/1.1\nprobe\n"})
    {
        RecordingHost perCase;
        ConsoleSession session(-1, 1, perCase);
        trickle(session, request);
        EXPECT_TRUE(session.isClosing());
        EXPECT_TRUE(perCase.lines.empty());
        EXPECT_EQ("", session.pendingOutput());
    }

    ConsoleSession session(-1, 1, host);
    // "GETTER" only begins like a method name, so it runs as a command. After that first line the
    // check no longer applies, and a real request line is an ordinary command too.
    trickle(session, "GETTER\nGET / HTTP/1.1\n");
    EXPECT_FALSE(session.isClosing());
    EXPECT_EQ((std::vector<std::string>{"GETTER", "GET / HTTP/1.1"}), host.lines);
}

TEST_F(ConsoleSessionTest, OutputIsBoundedAndStopsOnClose)
{
    ConsoleSession session(-1, 1, host);
    session.queueOutput(std::string(ConsoleSession::kMaxPendingOutput - 1, 'x'));
    // One byte of room is left, so the two bytes are dropped together and not cut down to "y"; a
    // single byte then fits exactly.
    session.queueOutput("yz");
    EXPECT_EQ(ConsoleSession::kMaxPendingOutput - 1, session.pendingOutput().size());
    session.queueOutput("y");
    EXPECT_EQ(ConsoleSession::kMaxPendingOutput, session.pendingOutput().size());
    session.consumeOutput(session.pendingOutput().size());

    // Once closed, the session neither queues output nor runs the lines it is fed.
    session.close();
    session.queuePrompt();
    trickle(session, "help\n");
    EXPECT_EQ("", session.pendingOutput());
    EXPECT_TRUE(host.lines.empty());
}

} // namespace
} // namespace tesmo::test
