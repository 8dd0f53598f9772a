#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo::network
{

// The WebSocket library's own log lines, routed through the client's log. While a socket's
// service thread runs, its WebSocketLibraryLog keeps what the library writes on that thread, to
// name it as the reason when the connection fails; a line no failure took is logged, naming the
// socket's address, when the next progress or the thread's end comes. Lines from any other
// thread are logged at once.
class WebSocketLibraryLog
{
public:
    // Kept for the calling thread until destroyed; `loggedUrl` is the address as log lines show it.
    explicit WebSocketLibraryLog(std::string loggedUrl);
    ~WebSocketLibraryLog();
    WebSocketLibraryLog(const WebSocketLibraryLog&) = delete;
    WebSocketLibraryLog& operator=(const WebSocketLibraryLog&) = delete;

    // The library's log hook: one line, ending in a line feed, at an error or warning level.
    static void emit(int level, const char* line);

    // The connection moved on: what the library wrote before no longer explains a failure.
    void connectionProgressed();
    // The library's lines since the last progress, joined by "; ", leaving out one the failure
    // names already (`named`); "" when there are none. Taken, so they are not logged again.
    std::string takeReason(const std::string& named = {});

    // Lines kept at most; an older one is logged to make room.
    static constexpr size_t kMaxKeptLines = 4;

private:
    void keep(std::string line);
    void logKept();
    void logLine(const std::string& line) const;

    std::string _loggedUrl;
    std::vector<std::string> _lines;
};

} // namespace tesmo::network
