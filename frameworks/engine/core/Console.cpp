/*
 * Serves a text console over TCP: clients send command lines and get back replies and forwarded
 * log lines. One thread runs serve, and each servePass polls, accepts, reads, queues replies and
 * log lines, flushes, and removes closed sessions. The sessions belong to that thread and have no
 * lock; other threads reach clients through queues, which the next pass empties. listenOnTCP or
 * listenOnFileDescriptor starts the thread and stop ends it, after which the console can listen
 * again.
 */
#include "core/Console.h"

#include "core/ConsoleCommands.h"
#include "core/ConsoleReplies.h"
#include "core/ConsoleText.h"
#include "core/Log.h"
#include "core/LogText.h"
#include "core/Scheduler.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tesmo
{

namespace
{

// Bounds both the reaction to stop() and the delay of forwarded log lines.
constexpr int kPollTimeoutMs = 16;
constexpr int kListenBacklog = 50;
// Bytes read from one client per pass, so a fast uploader cannot starve the others.
constexpr size_t kReadBudgetPerPass = 64 * 1024;
// The loopback address: unless the variable names another one, only programs on the same device
// can connect.
constexpr const char* kDefaultListenAddress = "127.0.0.1";
constexpr const char* kListenAddressVariable = "TESMO_CONSOLE_ADDRESS";

// Guards the pointer and, in logToActiveConsole, the use of the console behind it.
std::mutex s_activeConsoleMutex;
Console* s_activeConsole = nullptr;

// The console whose server loop runs on this thread, so that stop() from a command does not
// wait for itself.
thread_local const Console* t_servingConsole = nullptr;

bool makeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Keeps programs started by this process from inheriting the socket, which would hold it open
// after the console closes it. A failure is ignored.
void makeCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD, 0);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Asks the socket itself, so a listen on port 0 yields the port the system chose. Returns 0 when
// the address cannot be read or is neither IPv4 nor IPv6.
int localPort(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

// The numeric form of the socket's local address; false when it cannot be formatted.
bool localAddressText(int fd, std::string* text)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    char buffer[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
    else if (address.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    else
        return false;
    if (::inet_ntop(address.ss_family, raw, buffer, sizeof(buffer)) == nullptr)
        return false;
    *text = buffer;
    return true;
}

// The first address that binds, or -1 with errno from the last attempt.
int bindFirst(const addrinfo* addresses)
{
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next)
    {
        const int fd = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (fd < 0)
            continue;
        makeCloseOnExec(fd);
        // Lets a restarted console bind its port while connections of the previous one linger in
        // TIME_WAIT.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(fd, address->ai_addr, address->ai_addrlen) == 0)
            return fd;
        // close may overwrite errno, and the caller reports why the bind failed.
        const int bindError = errno;
        ::close(fd);
        errno = bindError;
    }
    return -1;
}

// Starts at 1 to leave out the command's name: the pieces touch, tap, 10 and 20 give "tap 10 20",
// and a command alone gives an empty text.
std::string joinedArguments(const std::vector<std::string_view>& pieces)
{
    std::string args;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (i > 1)
            args += ' ';
        args += ConsoleText::trimWhiteSpace(pieces[i]);
    }
    return args;
}

// Fills the links left empty with the defaults, so a caller may replace just some of them. A link
// added to the struct needs its own test here.
ConsoleEngineLinks completedLinks(ConsoleEngineLinks links)
{
    const ConsoleEngineLinks defaults = defaultConsoleEngineLinks();
    if (!links.touch)
        links.touch = defaults.touch;
    if (!links.setDesignResolution)
        links.setDesignResolution = defaults.setDesignResolution;
    if (!links.designResolution)
        links.designResolution = defaults.designResolution;
    if (!links.configurationInfo)
        links.configurationInfo = defaults.configurationInfo;
    if (!links.cachedTextureInfo)
        links.cachedTextureInfo = defaults.cachedTextureInfo;
    if (!links.removeAllTextures)
        links.removeAllTextures = defaults.removeAllTextures;
    if (!links.fullPathCache)
        links.fullPathCache = defaults.fullPathCache;
    return links;
}

} // namespace

// ---- Life cycle ----

Console::Console()
    : _touchIdGenerator(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())),
      _replies(std::make_shared<ConsoleReplyQueue>()),
      _engineLinks(std::make_shared<const ConsoleEngineLinks>(defaultConsoleEngineLinks()))
{
    if (FileUtils* fileUtils = FileUtils::getInstance())
        _writablePath = fileUtils->getWritablePath();
    addBuiltinConsoleCommands(*this);
}

Console::~Console()
{
    {
        // Withdrawn first, under the mutex that logToActiveConsole holds while it uses the
        // pointer, so that no log line reaches a console being torn down.
        std::lock_guard<std::mutex> lock(s_activeConsoleMutex);
        if (s_activeConsole == this)
            s_activeConsole = nullptr;
    }
    // The server thread uses the sessions, the queues and the scheduler, so it is ended before
    // they go.
    stop();
    if (_scheduler != nullptr)
        _scheduler->release();
}

void Console::setActiveConsole(Console* console)
{
    std::lock_guard<std::mutex> lock(s_activeConsoleMutex);
    s_activeConsole = console;
}

void Console::logToActiveConsole(const char* text)
{
    // Held while the text is queued, so a withdrawn console is never reached afterwards.
    std::lock_guard<std::mutex> lock(s_activeConsoleMutex);
    if (s_activeConsole != nullptr)
        s_activeConsole->log(text);
}

// ---- Listening ----

bool Console::listenOnTCP(int port)
{
    // An early answer without the lock; listenOnFileDescriptor tests again under _lifecycleMutex,
    // which decides between two callers.
    if (_running.load())
    {
        tesmo::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    const std::string service = std::to_string(port);
    // Refused with the resolver's own wording. Port 0 passes and lets the system pick a free one.
    if (port < 0 || port > 65535)
    {
        tesmo::logToStandardError("net_listen error for %s: %s", service.c_str(),
                                  ::gai_strerror(EAI_SERVICE));
        return false;
    }
    const char* address = std::getenv(kListenAddressVariable);
    if (address == nullptr || address[0] == '\0')
        address = kDefaultListenAddress;

    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int lookup = ::getaddrinfo(address, service.c_str(), &hints, &addresses);
    if (lookup != 0)
    {
        tesmo::logToStandardError("net_listen error for %s: %s", service.c_str(), ::gai_strerror(lookup));
        return false;
    }
    const int fd = bindFirst(addresses);
    // Reported before freeaddrinfo, which may change errno.
    if (fd < 0)
        tesmo::logToStandardError("net_listen: %s", std::strerror(errno));
    ::freeaddrinfo(addresses);
    if (fd < 0)
        return false;

    if (::listen(fd, kListenBacklog) != 0)
    {
        tesmo::logToStandardError("net_listen: %s", std::strerror(errno));
        ::close(fd);
        return false;
    }
    std::string boundAddress;
    if (localAddressText(fd, &boundAddress))
        tesmo::log("Console: listening on  %s : %d", boundAddress.c_str(), localPort(fd));
    else
        tesmo::logToStandardError("inet_ntop: %s", std::strerror(errno));

    // On success the socket belongs to the server thread, which closes it at the end of serve; on
    // failure it is still this method's to close.
    if (!listenOnFileDescriptor(fd))
    {
        ::close(fd);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int fd)
{
    std::lock_guard<std::mutex> lock(_lifecycleMutex);
    if (_running.load())
    {
        tesmo::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    if (fd < 0 || !makeNonBlocking(fd))
        return false;
    // A loop that a command ended on its own thread is collected here.
    if (_thread.joinable())
        _thread.join();
    // All of this is set before the thread starts: serve reads _listenFd and _endThread at once,
    // and clears _port and _running as it ends, which a later store here could overwrite.
    _listenFd = fd;
    _port.store(localPort(fd));
    _endThread.store(false);
    _running.store(true);
    _thread = std::thread(&Console::serve, this);
    return true;
}

void Console::stop()
{
    if (t_servingConsole == this)
    {
        // The server thread cannot join itself, nor may it wait for _lifecycleMutex, which another
        // thread's stop holds while joining. The flag ends the loop after the current pass, and a
        // later stop or listen joins the thread.
        _endThread.store(true);
        return;
    }
    std::lock_guard<std::mutex> lock(_lifecycleMutex);
    if (!_thread.joinable())
        return;
    // The loop sees the flag once its current pass is over, so this waits for a running command to
    // finish. When join returns, the sockets are closed and the port is 0.
    _endThread.store(true);
    _thread.join();
}

// ---- Commands ----

void Console::addCommand(const Command& command)
{
    std::lock_guard<std::mutex> lock(_commandsMutex);
    // A command whose name is already present replaces the earlier one.
    _commands[command.name] = command;
}

bool Console::findCommand(const std::string& name, Command* command) const
{
    // The command is copied out under the lock, so its callback runs without the mutex and may
    // itself call addCommand or helpListing.
    std::lock_guard<std::mutex> lock(_commandsMutex);
    const auto found = _commands.find(name);
    if (found == _commands.end())
        return false;
    *command = found->second;
    return true;
}

std::string Console::helpListing() const
{
    std::string text(ConsoleReplies::kHelpHeader);
    std::lock_guard<std::mutex> lock(_commandsMutex);
    for (const auto& [name, command] : _commands)
    {
        text += '\t';
        text += name;
        // Lines the help texts up at column 32 with tab stops of 8. After the leading tab, a name
        // of 4 characters ends at column 12 and takes 3 tabs, and one of 10 ends at 18 and takes
        // 2. From 24 characters on there is no tab and the help follows the name directly.
        const size_t tabs = name.size() / 8 < 3 ? 3 - name.size() / 8 : 0;
        text.append(tabs, '\t');
        text += command.help;
        text += '\n';
    }
    return text;
}

void Console::runCommandLine(ConsoleSession& session, const std::string& line)
{
    const std::vector<std::string_view> pieces = ConsoleText::splitAtSpaces(line);
    if (pieces.empty())
    {
        session.queueOutput(ConsoleReplies::kUnknownCommand);
        session.queuePrompt();
        return;
    }
    Command command;
    if (!findCommand(std::string(ConsoleText::trimWhiteSpace(pieces[0])), &command))
    {
        // An empty line typed in a terminal (a lone carriage return) only gets the prompt.
        if (line != "\r")
            session.queueOutput(ConsoleReplies::kUnknownCommand);
        session.queuePrompt();
        return;
    }
    // Put back afterwards rather than cleared, so a command that runs another line still has its
    // own session current when that line is done.
    ConsoleSession* const previous = _currentSession;
    _currentSession = &session;
    if (command.callback)
        command.callback(session.fd(), joinedArguments(pieces));
    _currentSession = previous;
    session.queuePrompt();
}

// Reads _sessions without a lock, so this method, and with it reply, replyTarget and closeClient,
// belongs on the server thread; sendToClient serves the others. The running command's session is
// tried first and need not be in _sessions.
ConsoleSession* Console::sessionFor(int fd)
{
    if (_currentSession != nullptr && _currentSession->fd() == fd)
        return _currentSession;
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
    {
        if (session->fd() == fd)
            return session.get();
    }
    return nullptr;
}

void Console::reply(int fd, std::string_view text)
{
    if (ConsoleSession* session = sessionFor(fd))
        session->queueOutput(text);
}

// True means that the text was queued, not that it arrived. It is addressed by client id because
// the system reuses descriptor numbers: a client that takes over fd before the delivery has
// another id and does not get it.
bool Console::sendToClient(int fd, std::string_view text)
{
    uint64_t clientId = 0;
    {
        std::lock_guard<std::mutex> lock(_clientIdsMutex);
        const auto found = _clientIds.find(fd);
        if (found == _clientIds.end())
            return false;
        clientId = found->second;
    }
    // Delivered by the server thread, which drops it if the client has left meanwhile.
    _replies->post(clientId, text);
    return true;
}

void Console::recordClient(const ConsoleSession& session)
{
    std::lock_guard<std::mutex> lock(_clientIdsMutex);
    _clientIds[session.fd()] = session.id();
}

void Console::forgetClient(const ConsoleSession& session)
{
    std::lock_guard<std::mutex> lock(_clientIdsMutex);
    const auto found = _clientIds.find(session.fd());
    // The number may already stand for a newer client, whose entry must stay.
    if (found != _clientIds.end() && found->second == session.id())
        _clientIds.erase(found);
}

// Gives a command something to answer through after it has returned. The target holds the client's
// id and a share of the queue, so it stays valid when the client or the console has gone.
ConsoleReplyTarget Console::replyTarget(int fd)
{
    ConsoleSession* session = sessionFor(fd);
    // Client ids start at 1: a target for no client reaches nobody.
    return ConsoleReplyTarget{_replies, session != nullptr ? session->id() : 0};
}

void Console::closeClient(int fd)
{
    if (ConsoleSession* session = sessionFor(fd))
        session->close();
}

intptr_t Console::nextTouchId()
{
    // Shifting a 64-bit draw right by one leaves the sign bit of a 64-bit intptr_t clear, so the
    // id is not negative there.
    return static_cast<intptr_t>(_touchIdGenerator() >> 1);
}

// ---- Log forwarding ----

void Console::log(const char* text)
{
    if (!_sendDebugStrings.load() || text == nullptr)
        return;
    std::string_view shown(text);
    if (shown.ends_with('\n'))
        shown.remove_suffix(1);
    // Whatever a script hands over, a client's terminal gets one line it cannot drive.
    std::string line = printableLogText(shown, kMaxLogLength);
    line.push_back('\n');
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // At either limit the new line is dropped and the queued ones stay. This test keeps
    // _debugStringsBytes within its limit, so the subtraction cannot wrap, as adding a huge size
    // might.
    if (_debugStrings.size() >= kMaxQueuedLogLines || line.size() > kMaxQueuedLogBytes - _debugStringsBytes)
        return;
    _debugStringsBytes += line.size();
    _debugStrings.push_back(std::move(line));
}

// ---- Settings ----

void Console::setScheduler(Scheduler* scheduler)
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    if (scheduler == _scheduler)
        return;
    // The console holds its own reference, given up at the next change or in the destructor.
    if (scheduler != nullptr)
        scheduler->retain();
    if (_scheduler != nullptr)
        _scheduler->release();
    _scheduler = scheduler;
}

void Console::performInMainThread(std::function<void()> function)
{
    // The lock keeps setScheduler from releasing the scheduler during the call. Without a
    // scheduler the function is dropped.
    std::lock_guard<std::mutex> lock(_settingsMutex);
    if (_scheduler != nullptr)
        _scheduler->performFunctionInMainThread(function);
}

void Console::setEngineLinks(const ConsoleEngineLinks& links)
{
    // Completed outside the lock and then replaced as a whole: a command that already fetched the
    // previous set keeps it alive through its shared_ptr and never sees a half-changed one.
    auto completed = std::make_shared<const ConsoleEngineLinks>(completedLinks(links));
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _engineLinks = std::move(completed);
}

std::shared_ptr<const ConsoleEngineLinks> Console::getEngineLinks() const
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _engineLinks;
}

void Console::setWritablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _writablePath = path;
}

std::string Console::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _writablePath;
}

// ---- The server thread ----

void Console::serve()
{
    t_servingConsole = this;
    while (!_endThread.load())
        servePass();
    // Forgotten before the sockets close, so sendToClient answers false instead of queueing text
    // under a number the system may hand out again.
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
        forgetClient(*session);
    _sessions.clear();
    ::close(_listenFd);
    _listenFd = -1;
    _port.store(0);
    t_servingConsole = nullptr;
    // Cleared last, because listenOnFileDescriptor takes a false _running as leave to join this
    // thread and reuse its members for the next one.
    _running.store(false);
}

void Console::servePass()
{
    _pollFds.clear();
    // Entry 0 is the listening socket and entry i + 1 is session i; the reading loop below relies
    // on this.
    _pollFds.push_back(pollfd{_listenFd, POLLIN, 0});
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
    {
        short events = session->isClosing() ? 0 : POLLIN;
        // Asked for only while output waits: a socket with room to write is ready at once, and
        // poll would return without pausing.
        if (!session->pendingOutput().empty())
            events |= POLLOUT;
        _pollFds.push_back(pollfd{session->fd(), events, 0});
    }
    if (::poll(_pollFds.data(), _pollFds.size(), kPollTimeoutMs) < 0)
    {
        if (errno != EINTR)
        {
            // This is the member log, which queues the line for the clients, not tesmo::log.
            log("Abnormal error in select()");
            // An error that persists must not spin the thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollTimeoutMs));
        }
        return;
    }
    // Sessions accepted below are appended, so the first ones still match their poll entries.
    const size_t polledSessions = _sessions.size();
    if ((_pollFds[0].revents & POLLIN) != 0)
        acceptClients();
    for (size_t i = 0; i < polledSessions; ++i)
    {
        if ((_pollFds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            readFrom(*_sessions[i]);
    }
    // Both steps only queue text, so they come before the flush, which then sends it in this same
    // pass. Sessions are removed last, as the loop above finds them by index.
    deliverReplies();
    forwardLogLines();
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
        flush(*session);
    removeClosedSessions();
}

void Console::acceptClients()
{
    for (;;)
    {
        // The listening socket is non-blocking, so the loop takes every waiting client and ends
        // with EAGAIN. An interrupted call, or a client that gave up while waiting, does not end
        // it.
        const int fd = ::accept(_listenFd, nullptr, nullptr);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        makeCloseOnExec(fd);
        // A client over the limit is accepted and closed at once; left waiting, it would make
        // every poll return immediately. On Linux an accepted socket does not inherit O_NONBLOCK,
        // so it is set here.
        if (_sessions.size() >= kMaxClients || !makeNonBlocking(fd))
        {
            ::close(fd);
            continue;
        }
        auto session = std::make_unique<ConsoleSession>(fd, _nextClientId++, *this);
        session->queuePrompt();
        recordClient(*session);
        _sessions.push_back(std::move(session));
    }
}

void Console::readFrom(ConsoleSession& session)
{
    char buffer[4096];
    size_t budget = kReadBudgetPerPass;
    while (!session.isClosing() && budget > 0)
    {
        // The budget of 65536 bytes allows 16 full buffers of 4096. Capping each read by what is
        // left keeps the subtraction below from wrapping, and bytes left unread make the next poll
        // return at once.
        const ssize_t received = ::recv(session.fd(), buffer, std::min(sizeof(buffer), budget), MSG_DONTWAIT);
        if (received > 0)
        {
            session.consume(buffer, static_cast<size_t>(received));
            budget -= static_cast<size_t>(received);
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // Nothing more has arrived for now; the client stays connected.
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (received < 0)
        {
            // Said once, if the socket still takes it, before the client is dropped.
            session.queuePrompt();
            session.queueOutput(ConsoleReplies::kUnknownError);
        }
        // Reached when the client closed its side, where recv returns 0, and after a socket error.
        session.peerClosed();
        return;
    }
}

void Console::deliverReplies()
{
    // A reply whose id matches no session, because the client has left or the target had id 0, is
    // dropped.
    for (auto& [clientId, text] : _replies->takeAll())
    {
        const auto session =
            std::find_if(_sessions.begin(), _sessions.end(),
                         [id = clientId](const auto& candidate) { return candidate->id() == id; });
        if (session != _sessions.end())
            (*session)->queueOutput(text);
    }
}

void Console::forwardLogLines()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(_debugStringsMutex);
        if (_debugStrings.empty())
            return;
        // Taken even when no client is connected, so a client that connects later does not get the
        // earlier lines.
        lines.swap(_debugStrings);
        _debugStringsBytes = 0;
    }
    // Sent outside the lock: a slow client never holds up a thread that logs.
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
    {
        for (const std::string& line : lines)
            session->queueOutput(line);
    }
}

void Console::flush(ConsoleSession& session)
{
    while (!session.pendingOutput().empty())
    {
        // Fetched anew on each round, because consumeOutput changes the pending text after a
        // partial send.
        const std::string& output = session.pendingOutput();
        // MSG_NOSIGNAL turns the SIGPIPE raised for a vanished client, which by default ends the
        // process, into an EPIPE error that closes the session below.
        const ssize_t sent = ::send(session.fd(), output.data(), output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            session.consumeOutput(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The socket's buffer is full; the rest stays pending, and the next servePass asks poll
        // for POLLOUT.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        session.peerClosed();
        return;
    }
}

void Console::removeClosedSessions()
{
    // Forgotten before the socket closes, so that a later client on the same number is not
    // taken for this one.
    for (const std::unique_ptr<ConsoleSession>& session : _sessions)
    {
        if (session->isClosing())
            forgetClient(*session);
    }
    // Each session closes its socket once, when it is destroyed here.
    _sessions.erase(std::remove_if(_sessions.begin(), _sessions.end(),
                                   [](const std::unique_ptr<ConsoleSession>& session)
                                   { return session->isClosing(); }),
                    _sessions.end());
}

} // namespace tesmo
