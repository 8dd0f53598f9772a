// Feeds arbitrary answers to the push answer parser and the log-line cleaner that show a server's
// answer: a message found must read the same from the same bytes, and the log text never holds a
// control character or grows past its limit.
#include "core/LogText.h"
#include "network/PushAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto message = tesmo::network::parsePushAnswer(answer);
    const auto again = tesmo::network::parsePushAnswer(answer);
    if (message.has_value() != again.has_value() ||
        (message && (message->nid != again->nid || message->content != again->content)))
        std::abort();

    const std::string shown = tesmo::printableLogText(answer, 256);
    if (shown.size() > 256)
        std::abort();
    for (const char c : shown)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    }
    return 0;
}
