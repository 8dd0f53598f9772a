// Feeds the WebSocket message joiner arbitrary sequences of pieces (each piece's length, type
// and end flag taken from the input): every message it completes is exactly the pieces fed since
// the last one, with the type of its first piece, none is longer than the cap, and a text one is
// UTF-8 (as decoded apart); a text message it refuses as not UTF-8 is not.
#include "FuzzRequire.h"
#include "core/Utf8Decoding.h"
#include "network/WebSocketMessageJoiner.h"

#include <cstdint>
#include <string>

using tesmo::fuzz::require;
using tesmo::network::WebSocketMessageJoiner;

namespace
{

// Decoded character by character: only U+FFFD written as its own three bytes may decode as U+FFFD.
bool decodesCleanly(const std::string& text)
{
    size_t offset = 0;
    while (offset < text.size())
    {
        const size_t start = offset;
        if (tesmo::decodeUtf8At(text, offset) == tesmo::kReplacementCharacter &&
            text.compare(start, offset - start, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kCap = 64;
    WebSocketMessageJoiner joiner(kCap);
    std::string expected;
    bool expectedBinary = false;
    bool inMessage = false;
    size_t offset = 0;
    while (offset < size)
    {
        const uint8_t control = data[offset++];
        const size_t length = std::min<size_t>(control & 0x1f, size - offset);
        const bool binary = (control & 0x20) != 0;
        const bool lastPiece = (control & 0x40) != 0;
        const char* piece = reinterpret_cast<const char*>(data + offset);
        offset += length;
        if (!inMessage)
        {
            expected.clear();
            expectedBinary = binary;
            inMessage = true;
        }
        expected.append(piece, length);
        switch (joiner.addPiece(piece, length, binary, lastPiece))
        {
        case WebSocketMessageJoiner::Result::Incomplete:
            require(!lastPiece && expected.size() <= kCap);
            break;
        case WebSocketMessageJoiner::Result::Complete:
        {
            require(lastPiece);
            require(joiner.isBinary() == expectedBinary);
            const std::string message = joiner.takeMessage();
            require(message == expected && message.size() <= kCap);
            require(expectedBinary || decodesCleanly(message));
            inMessage = false;
            break;
        }
        case WebSocketMessageJoiner::Result::NotUtf8:
            require(!expectedBinary && expected.size() <= kCap && !decodesCleanly(expected));
            inMessage = false;
            break;
        case WebSocketMessageJoiner::Result::TooLarge:
            require(expected.size() > kCap);
            inMessage = false;
            break;
        }
    }
    return 0;
}
