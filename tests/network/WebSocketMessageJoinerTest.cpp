#include "network/WebSocketMessageJoiner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using tesmo::network::WebSocketMessageJoiner;
using Result = WebSocketMessageJoiner::Result;

TEST(WebSocketMessageJoiner, JoinsPiecesIntoOneMessageOfTheFirstPiecesType)
{
    WebSocketMessageJoiner joiner(100);
    EXPECT_EQ(joiner.addPiece("a\0", 2, true, false), Result::Incomplete);
    // A continuation frame reports text; the message stays binary.
    EXPECT_EQ(joiner.addPiece("b", 1, false, false), Result::Incomplete);
    EXPECT_EQ(joiner.addPiece("", 0, false, true), Result::Complete);
    EXPECT_TRUE(joiner.isBinary());
    EXPECT_EQ(joiner.takeMessage(), std::string("a\0b", 3));
    EXPECT_EQ(joiner.addPiece("t", 1, false, true), Result::Complete);
    EXPECT_FALSE(joiner.isBinary());
    EXPECT_EQ(joiner.takeMessage(), "t");
}

TEST(WebSocketMessageJoiner, RefusesAMessageOverTheCapAndStartsAfresh)
{
    WebSocketMessageJoiner joiner(4);
    EXPECT_EQ(joiner.addPiece("abc", 3, false, false), Result::Incomplete);
    EXPECT_EQ(joiner.addPiece("de", 2, false, false), Result::TooLarge);
    EXPECT_EQ(joiner.addPiece("abcd", 4, true, true), Result::Complete);
    EXPECT_EQ(joiner.takeMessage(), "abcd");
}

// Text is checked as it comes, across pieces: a letter split between them passes, bytes that no
// letter can start or continue fail at the piece that shows them; binary is never checked.
TEST(WebSocketMessageJoiner, RefusesTextThatIsNotUtf8AsSoonAsItShows)
{
    const struct
    {
        const char* name;
        std::vector<std::string> pieces;
        Result last;
    } cases[] = {
        {"euro sign split after its first byte", {"a\xe2", "\x82\xac"}, Result::Complete},
        {"euro sign split after its second byte", {"\xe2\x82", "\xac"}, Result::Complete},
        {"four-byte letter over three pieces", {"\xf0\x9f", "\x98", "\x80"}, Result::Complete},
        {"replacement character itself", {"\xef\xbf\xbd"}, Result::Complete},
        {"letter cut by a plain one", {"\xe2", "A"}, Result::NotUtf8},
        {"message ends mid-letter", {"ok", "\xe2\x82"}, Result::NotUtf8},
        {"stray continuation byte", {"ok", "\x80"}, Result::NotUtf8},
        {"overlong form", {"\xc0\xaf"}, Result::NotUtf8},
        {"surrogate", {"\xed\xa0", "\x80"}, Result::NotUtf8},
        {"past U+10FFFF", {"\xf4\x90\x80\x80"}, Result::NotUtf8},
    };
    for (const auto& entry : cases)
    {
        WebSocketMessageJoiner joiner(100);
        Result result = Result::Incomplete;
        for (size_t i = 0; i < entry.pieces.size() && result == Result::Incomplete; ++i)
            result = joiner.addPiece(entry.pieces[i].data(), entry.pieces[i].size(), false,
                                     i + 1 == entry.pieces.size());
        EXPECT_EQ(result, entry.last) << entry.name;
    }
    WebSocketMessageJoiner binary(100);
    EXPECT_EQ(binary.addPiece("\xff\xe2", 2, true, true), Result::Complete);
    // Refused early: the piece after the bad one is a new message.
    WebSocketMessageJoiner early(100);
    EXPECT_EQ(early.addPiece("\xff", 1, false, false), Result::NotUtf8);
    EXPECT_EQ(early.addPiece("\xc3\xa9", 2, false, true), Result::Complete);
    EXPECT_EQ(early.takeMessage(), "\xc3\xa9");
}

// A frame that declares more than the cap is refused at its first piece.
TEST(WebSocketMessageJoiner, RefusesAFrameDeclaringMoreThanTheCap)
{
    WebSocketMessageJoiner joiner(100);
    EXPECT_EQ(joiner.addPiece("abc", 3, true, false, 97), Result::Incomplete);
    EXPECT_EQ(joiner.addPiece("d", 1, true, false, SIZE_MAX), Result::TooLarge);
}

} // namespace
