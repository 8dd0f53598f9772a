/*
 * Sorts the library's log lines by the thread they were written on. The constructor registers the
 * object in a thread-local pointer, through which the static hook emit finds it. Kept lines leave
 * either through takeReason, as the cause of a failure, or through logKept, as log lines. No lock
 * guards them, so an object must be used and destroyed on the thread that made it.
 */
#include "network/WebSocketLibraryLog.h"

#include "core/Log.h"

#include <string_view>

namespace tesmo::network
{

namespace
{

thread_local WebSocketLibraryLog* threadLog = nullptr;

std::string withoutLineEnd(const char* line)
{
    // A null line becomes an empty one, which emit drops.
    std::string_view text = line != nullptr ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

WebSocketLibraryLog::WebSocketLibraryLog(std::string loggedUrl) : _loggedUrl(std::move(loggedUrl))
{
    threadLog = this;
}

WebSocketLibraryLog::~WebSocketLibraryLog()
{
    logKept();
    // An outer object is not restored, so a thread may have one at a time.
    threadLog = nullptr;
}

void WebSocketLibraryLog::emit(int, const char* line)
{
    std::string text = withoutLineEnd(line);
    if (text.empty())
        return;
    if (threadLog != nullptr)
        threadLog->keep(std::move(text));
    else
        log("WebSocket library: %s", text.c_str());
}

void WebSocketLibraryLog::keep(std::string line)
{
    // With four lines kept, a fifth sends the first to the log, so the newest four remain.
    if (_lines.size() == kMaxKeptLines)
    {
        logLine(_lines.front());
        _lines.erase(_lines.begin());
    }
    _lines.push_back(std::move(line));
}

void WebSocketLibraryLog::connectionProgressed()
{
    logKept();
}

std::string WebSocketLibraryLog::takeReason(const std::string& named)
{
    std::string reason;
    for (const std::string& line : _lines)
    {
        // Lines are kept without their line end, so `named` must come without one to match.
        if (line == named)
            continue;
        reason += (reason.empty() ? "" : "; ") + line;
    }
    _lines.clear();
    return reason;
}

void WebSocketLibraryLog::logKept()
{
    for (const std::string& line : _lines)
        logLine(line);
    _lines.clear();
}

void WebSocketLibraryLog::logLine(const std::string& line) const
{
    log("WebSocket to \"%s\": the WebSocket library wrote: %s", _loggedUrl.c_str(), line.c_str());
}

} // namespace tesmo::network
