#include "network/WebSocketFrameWatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using tesmo::network::WebSocketFrameWatcher;

const std::string kAnswer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

std::string frame(unsigned char first, const std::string& payload, bool masked = false)
{
    std::string bytes(1, static_cast<char>(first));
    const unsigned char maskBit = masked ? 0x80 : 0x00;
    if (payload.size() < 126)
        bytes.push_back(static_cast<char>(maskBit | payload.size()));
    else if (payload.size() < 65536)
    {
        bytes.push_back(static_cast<char>(maskBit | 126));
        bytes.push_back(static_cast<char>(payload.size() >> 8));
        bytes.push_back(static_cast<char>(payload.size() & 0xff));
    }
    else
    {
        bytes.push_back(static_cast<char>(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((static_cast<uint64_t>(payload.size()) >> shift) & 0xff));
    }
    if (masked)
        bytes += std::string("\x01\x02\x03\x04", 4);
    return bytes + payload;
}

std::string closeFrame(unsigned code, const std::string& reason)
{
    return frame(0x88, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + reason);
}

struct Outcome
{
    size_t kept = 0; // bytes handed on, over all the pieces
    std::string problem;
    std::optional<unsigned> closeCode;

    bool operator==(const Outcome&) const = default;
};

// The stream fed in pieces cut at the given offsets.
Outcome watchInPieces(const std::string& stream, const std::vector<size_t>& cuts)
{
    WebSocketFrameWatcher watcher;
    Outcome outcome;
    size_t start = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (const size_t end : ends)
    {
        const size_t kept = watcher.watch(stream.data() + start, end - start);
        EXPECT_LE(kept, end - start);
        outcome.kept += kept;
        start = end;
    }
    outcome.problem = watcher.problem();
    outcome.closeCode = watcher.lastCloseCode();
    return outcome;
}

// Each stream, watched whole, cut in two at every byte and fed a byte at a time: the bytes handed
// on stop where a masked frame's header begins (after its first byte, when that came alone), and the close
// code is the last close frame's, as sent.
TEST(WebSocketFrameWatcherTest, SeesMaskedFramesAndCloseCodesHoweverTheBytesAreSplit)
{
    const std::string masked = "the server sent a masked frame, which only a client may send";
    const std::string text = frame(0x81, "hello");
    const std::string longBinary = frame(0x82, std::string(300, '\x88'));
    const std::string hugeBinary = frame(0x82, std::string(70000, '\x81'));
    const struct
    {
        const char* name;
        std::string stream;
        size_t handedOnWhole; // when fed whole
        std::string problem;
        std::optional<unsigned> closeCode;
    } cases[] = {
        {"text then close 1012", kAnswer + text + closeFrame(1012, "restart"), 0, "", 1012u},
        {"close 999 after a 16-bit length", kAnswer + longBinary + closeFrame(999, ""), 0, "", 999u},
        {"close 65535 after a 64-bit length", kAnswer + hugeBinary + closeFrame(65535, "x"), 0, "", 65535u},
        {"two closes: the last counts", kAnswer + closeFrame(1000, "") + closeFrame(4999, ""), 0, "", 4999u},
        {"a ping after a close keeps its code", kAnswer + closeFrame(1012, "bye") + frame(0x89, "p"), 0, "",
         1012u},
        {"a close of one byte has no code", kAnswer + closeFrame(1000, "") + frame(0x88, "\x03"), 0, "",
         std::nullopt},
        {"an empty close has no code", kAnswer + frame(0x88, ""), 0, "", std::nullopt},
        {"bytes like a frame in the head", "HTTP/1.1 101 OK\r\nX-A: \x81\x85\r\n\r\n" + text, 0, "",
         std::nullopt},
        {"a head ended by bare line feeds", "HTTP/1.1 101 OK\nUpgrade: websocket\n\n" + closeFrame(3000, ""),
         0, "", 3000u},
        {"a masked text frame", kAnswer + text + frame(0x81, "hi", true) + text, kAnswer.size() + text.size(),
         masked, std::nullopt},
        {"a masked close frame", kAnswer + frame(0x88, "\x03\xe8", true), kAnswer.size(), masked,
         std::nullopt},
        {"a masked frame first", kAnswer + frame(0x82, std::string(200, 'm'), true), kAnswer.size(), masked,
         std::nullopt},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const size_t handedOn = entry.problem.empty() ? entry.stream.size() : entry.handedOnWhole;
        const Outcome whole = watchInPieces(entry.stream, {});
        EXPECT_EQ(whole, (Outcome{handedOn, entry.problem, entry.closeCode}));
        for (size_t cut = 1; cut<entry.stream.size(); cut += entry.stream.size()> 1000 ? 997 : 1)
        {
            // A cut between the refused frame's first two bytes has handed on the first already.
            Outcome expected{handedOn, entry.problem, entry.closeCode};
            if (!entry.problem.empty() && cut == handedOn + 1)
                expected.kept = cut;
            EXPECT_EQ(watchInPieces(entry.stream, {cut}), expected) << "cut at " << cut;
        }
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < std::min<size_t>(entry.stream.size(), 400); ++cut)
            everyByte.push_back(cut);
        const size_t handedOnByBytes = entry.problem.empty() ? handedOn : handedOn + 1;
        if (entry.stream.size() <= 400)
        {
            EXPECT_EQ(watchInPieces(entry.stream, everyByte),
                      (Outcome{handedOnByBytes, entry.problem, entry.closeCode}));
        }
    }
}

// After a refusal nothing more is handed on, and a new answer starts the watch again.
TEST(WebSocketFrameWatcherTest, ARefusalHoldsUntilTheWatchRestarts)
{
    WebSocketFrameWatcher watcher;
    const std::string refused = kAnswer + frame(0x81, "hi", true);
    EXPECT_EQ(watcher.watch(refused.data(), refused.size()), kAnswer.size());
    const std::string more = frame(0x81, "ok");
    EXPECT_EQ(watcher.watch(more.data(), more.size()), 0u);
    watcher.restart();
    EXPECT_EQ(watcher.problem(), "");
    const std::string again = kAnswer + closeFrame(1001, "");
    EXPECT_EQ(watcher.watch(again.data(), again.size()), again.size());
    EXPECT_EQ(watcher.lastCloseCode(), std::optional<unsigned>(1001));
}

} // namespace
