#pragma once

#include "core/ConsoleEngineLinks.h"
#include "core/ConsoleReplyQueue.h"
#include "core/ConsoleSession.h"
#include "core/Ref.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tesmo
{

class Scheduler;

// A line-oriented text server for looking into and steering a running game over TCP. It is
// idle until asked to listen; then a server thread accepts clients, reads their command
// lines, runs the commands and, when asked, forwards log lines to them.
//
// Commands run on the server thread; whatever they read or change in the engine they queue
// to the main thread through the scheduler given with setScheduler. The console has no
// login: it listens on the loopback address unless TESMO_CONSOLE_ADDRESS names another.
class Console : public Ref, public ConsoleSession::Host
{
public:
    struct Command
    {
        // The word typed to run it.
        std::string name;
        // One line for the help listing.
        std::string help;
        // Called on the server thread with the client's socket and the words after the name.
        std::function<void(int fd, const std::string& args)> callback;
    };

    // Clients served at once; further connections are closed at once.
    static constexpr size_t kMaxClients = 32;
    // Log lines and bytes that may wait for forwarding; newer lines are dropped beyond.
    static constexpr size_t kMaxQueuedLogLines = 4096;
    static constexpr size_t kMaxQueuedLogBytes = 1024 * 1024;

    // The built-in commands are in place; the writable directory is read from FileUtils.
    Console();
    ~Console() override;

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The console tesmo::log forwards to: the Director publishes its console once created
    // and withdraws it (with null) before destroying it. A console being destroyed
    // withdraws itself. After the call returns, no log line reaches the previous console.
    static void setActiveConsole(Console* console);
    // Hands text to the active console's log, if there is one. Any thread.
    static void logToActiveConsole(const char* text);

    // Binds and listens on the port (0 picks a free one) at the loopback address, or at the
    // address TESMO_CONSOLE_ADDRESS names; true when the server thread was started.
    bool listenOnTCP(int port);
    // Serves the listening socket, which the console closes when it stops; false when the
    // console is already serving.
    bool listenOnFileDescriptor(int fd);
    // Ends the server thread and closes every socket; the console can listen again later.
    void stop();
    bool isRunning() const { return _running.load(); }
    // The local port of the listening socket; 0 while idle.
    int getPort() const { return _port.load(); }

    // Inserts or replaces the command of that name.
    void addCommand(const Command& command);
    // The command table as help lists it: the header, then per command a tab, the name,
    // 3 - length / 8 tabs, the help text and a line feed.
    std::string helpListing() const;

    // Queues the text for every client while forwarding is on, as one line however it ends
    // (printableLogText, at most kMaxLogLength bytes before the line feed). Any thread.
    void log(const char* text);
    void setSendDebugStrings(bool send) { _sendDebugStrings.store(send); }
    bool isSendingDebugStrings() const { return _sendDebugStrings.load(); }

    // The scheduler whose main-thread queue the commands use (retained); without one the
    // engine work of a command is dropped. Main thread.
    void setScheduler(Scheduler* scheduler);
    // Queues work for the main thread. Any thread.
    void performInMainThread(std::function<void()> function);

    // Replaces the links to the engine services outside the core. Main thread, any time.
    void setEngineLinks(const ConsoleEngineLinks& links);
    std::shared_ptr<const ConsoleEngineLinks> getEngineLinks() const;

    // Where uploads go, ending with "/".
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Queues the text for the client connected on that socket; false, with nothing sent, when
    // no console client is connected there (the socket may be anything else of the process).
    // Any thread.
    bool sendToClient(int fd, std::string_view text);

    // For command callbacks, on the server thread:
    // queues a reply to the client;
    void reply(int fd, std::string_view text);
    // a handle through which other threads reply to the client later;
    ConsoleReplyTarget replyTarget(int fd);
    // marks the client to be closed after the current pass: nothing more is sent to it;
    void closeClient(int fd);
    // draws a fresh id for simulated touches.
    intptr_t nextTouchId();

    // Runs one command line for the session as the server does. Server thread.
    void runCommandLine(ConsoleSession& session, const std::string& line) override;
    std::string uploadDirectory() const override { return getWritablePath(); }

private:
    void serve();
    void servePass();
    void acceptClients();
    void readFrom(ConsoleSession& session);
    void deliverReplies();
    void forwardLogLines();
    void flush(ConsoleSession& session);
    void removeClosedSessions();
    ConsoleSession* sessionFor(int fd);
    bool findCommand(const std::string& name, Command* command) const;

    int _listenFd = -1;
    std::atomic<int> _port{0};
    std::thread _thread;
    // Serialises listening and stopping.
    std::mutex _lifecycleMutex;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};

    // Socket to client id of the connected clients, for the other threads.
    void recordClient(const ConsoleSession& session);
    void forgetClient(const ConsoleSession& session);
    std::mutex _clientIdsMutex;
    std::map<int, uint64_t> _clientIds;

    // Server thread only.
    std::vector<std::unique_ptr<ConsoleSession>> _sessions;
    std::vector<pollfd> _pollFds;
    ConsoleSession* _currentSession = nullptr;
    uint64_t _nextClientId = 1;
    std::mt19937_64 _touchIdGenerator;

    std::map<std::string, Command> _commands;
    mutable std::mutex _commandsMutex;

    std::atomic<bool> _sendDebugStrings{false};
    std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;
    size_t _debugStringsBytes = 0;

    std::shared_ptr<ConsoleReplyQueue> _replies;

    mutable std::mutex _settingsMutex;
    std::string _writablePath;
    Scheduler* _scheduler = nullptr;
    std::shared_ptr<const ConsoleEngineLinks> _engineLinks;
};

} // namespace tesmo
