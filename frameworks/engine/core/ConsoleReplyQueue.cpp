/*
 * Gathers replies under one mutex and hands them over in one batch, which also frees the whole
 * byte budget.
 */
#include "core/ConsoleReplyQueue.h"

namespace tesmo
{

void ConsoleReplyQueue::post(uint64_t clientId, std::string_view text)
{
    if (text.empty())
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // _pendingBytes never exceeds the limit, so the subtraction cannot wrap; a reply that does not
    // fit is dropped whole.
    if (text.size() > kMaxPendingBytes - _pendingBytes)
        return;
    _pendingBytes += text.size();
    if (!_replies.empty() && _replies.back().first == clientId)
        _replies.back().second.append(text);
    else
        _replies.emplace_back(clientId, std::string(text));
}

std::vector<std::pair<uint64_t, std::string>> ConsoleReplyQueue::takeAll()
{
    std::vector<std::pair<uint64_t, std::string>> taken;
    std::lock_guard<std::mutex> lock(_mutex);
    taken.swap(_replies);
    _pendingBytes = 0;
    return taken;
}

} // namespace tesmo
