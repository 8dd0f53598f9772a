// The console's script additions, with a real client on the loopback address: commands that
// run a Lua function on the main thread, and "send", which reaches console clients only.

#include "scripting/BindingTestSupport.h"

#include "core/Console.h"
#include "support/ConsoleLoopbackClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace tesmo::test
{
namespace
{

using namespace std::chrono_literals;

// Tests the console's Lua additions over a real TCP connection: SetUp starts the console listening
// through the script binding and keeps the port for the clients. A test then adds commands from
// Lua, connects a client and compares what the script logged and what the client received. Command
// functions run on the main thread, so a test has to run frames after the client's request, which
// framesUntilLogged does.
class ConsoleBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run("log = {} function note(entry) log[#log + 1] = tostring(entry) end "
            "function logged() return table.concat(log, ' ') end "
            "console = cc.Director:getInstance():getConsole()");
        ::testing::internal::CaptureStdout();
        // Port 0 lets the system choose a free port, so test runs side by side do not collide; the
        // number chosen is read from the console afterwards.
        const std::string listening = eval("return tostring(console:listenOnTCP(0))");
        ::testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp keeps the test body from running, so no client connects to a
        // port that was not opened.
        ASSERT_EQ("true", listening);
        port = director->getConsole()->getPort();
    }

    // Runs frames until the script's log is not empty; bounded.
    std::string framesUntilLogged()
    {
        // The log is read before the clock, so an entry already there returns without a frame.
        // After five seconds the empty text is returned and the caller's comparison fails, where a
        // loop without a deadline would hang.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        std::string text;
        while ((text = eval("return logged()")).empty() && std::chrono::steady_clock::now() < deadline)
        {
            director->mainLoop();
            std::this_thread::sleep_for(5ms);
        }
        return text;
    }

    int port = 0;
};

TEST_F(ConsoleBindingsTest, ACommandRunsItsFunctionOnTheMainThreadAndSendAnswersTheClient)
{
    // The doubled backslashes leave the escapes to Lua, whose string then holds a line end, a zero
    // byte and more text after it.
    run("console:addCommand({name = 'hello', help = 'greets back'}, function(socket, args) "
        "  note(type(socket) .. ' ' .. args) cc.Console:send(socket, 'hi ' .. args .. '\\n\\0ignored') end)");
    EXPECT_NE(std::string::npos, director->getConsole()->helpListing().find("hello\t\t\tgreets back\n"));

    ConsoleLoopbackClient client(port);
    ASSERT_TRUE(client.isConnected());
    // The greeting is read first so that it is not taken for the command's answer.
    client.readReply();
    client.send("hello a b\n");
    client.readReply();
    // The first word picks the command and the rest, "a b", arrives as one string; the socket
    // arrives as a number.
    EXPECT_EQ("number a b", framesUntilLogged());
    EXPECT_EQ("hi a b\n", client.readUntil("\n"));
}

TEST_F(ConsoleBindingsTest, SendWritesToNoOtherSocket)
{
    int pipeFds[2] = {-1, -1};
    // Without O_NONBLOCK the read below would wait forever on a pipe that rightly stays empty.
    ASSERT_EQ(0, ::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC));
    ConsoleLoopbackClient client(port);
    ASSERT_TRUE(client.isConnected());
    client.readReply();
    // The pipe, the client's own end, standard output and numbers that are no socket at all.
    run("for _, fd in ipairs({" + std::to_string(pipeFds[1]) + ", " + std::to_string(client.fd()) +
        ", 1, -1, 99999}) do cc.Console:send(fd, 'leak') end "
        "cc.Console:send(" +
        std::to_string(pipeFds[1]) + ") cc.Console:send('x', 'leak')");
    char byte = 0;
    // An empty non-blocking pipe gives -1; a leaked byte would give 1.
    EXPECT_EQ(-1, ::read(pipeFds[0], &byte, 1));
    EXPECT_EQ("", client.readFor(100ms));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(ConsoleBindingsTest, CommandTablesThatCannotBeReadAddNothing)
{
    // A string in place of the table and a table without a function are both ignored without an
    // error, and waits of zero or less have to return.
    run("console:addCommand('hello', function() note('called') end) "
        "console:addCommand({name = 'quiet'}) "
        "cc.Console:wait(0) cc.Console:wait(-3)");
    const std::string help = director->getConsole()->helpListing();
    EXPECT_EQ(std::string::npos, help.find("hello"));
    EXPECT_EQ(std::string::npos, help.find("quiet"));
    // Neither function returns a value, even when the command is a valid one.
    EXPECT_EQ("0 0", eval("return select('#', cc.Console:wait(0)) .. ' ' .. "
                          "select('#', console:addCommand({name = 'x'}, print))"));
}

} // namespace
} // namespace tesmo::test
