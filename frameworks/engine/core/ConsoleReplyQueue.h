#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesmo
{

// Replies that threads other than the console's server thread make to one client. The
// server thread takes them out once per pass and hands each to the client of that id, so a
// reply whose client has left is dropped and never reaches a reused socket.
//
// Any thread may post; the total waiting is bounded, and what does not fit is dropped.
class ConsoleReplyQueue
{
public:
    // Bytes that may wait at once.
    static constexpr size_t kMaxPendingBytes = 4 * 1024 * 1024;

    void post(uint64_t clientId, std::string_view text);
    // Everything posted since the last call, in posting order.
    std::vector<std::pair<uint64_t, std::string>> takeAll();

private:
    std::mutex _mutex;
    std::vector<std::pair<uint64_t, std::string>> _replies;
    size_t _pendingBytes = 0;
};

// One client as seen from another thread: the queue its replies go through and its id.
struct ConsoleReplyTarget
{
    std::shared_ptr<ConsoleReplyQueue> queue;
    uint64_t clientId = 0;

    void send(std::string_view text) const
    {
        if (queue)
            queue->post(clientId, text);
    }
};

} // namespace tesmo
