// Feeds the WebSocket frame watcher a server's bytes in pieces (the first input byte sets their
// length): it hands on at most what each piece holds, nothing once it refused a frame, and it
// sees the same refusal and the same close code as when the bytes come whole.
#include "FuzzRequire.h"
#include "network/WebSocketFrameWatcher.h"

#include <algorithm>
#include <cstdint>

using tesmo::fuzz::require;
using tesmo::network::WebSocketFrameWatcher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = static_cast<size_t>(data[0] % 16) + 1;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    WebSocketFrameWatcher whole;
    const size_t keptWhole = whole.watch(stream, length);
    require(keptWhole <= length);
    require(whole.problem().empty() == (keptWhole == length));

    WebSocketFrameWatcher pieces;
    size_t kept = 0;
    for (size_t offset = 0; offset < length; offset += piece)
    {
        const size_t count = std::min(piece, length - offset);
        const bool refusedBefore = !pieces.problem().empty();
        const size_t handed = pieces.watch(stream + offset, count);
        require(handed <= count);
        require(!refusedBefore || handed == 0);
        kept += handed;
    }
    require(pieces.problem() == whole.problem());
    require(pieces.lastCloseCode() == whole.lastCloseCode());
    // A piece may end between a refused frame's first two bytes, having handed on the first.
    require(kept == keptWhole || (!whole.problem().empty() && kept == keptWhole + 1));
    return 0;
}
