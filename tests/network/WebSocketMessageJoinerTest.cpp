#include "network/WebSocketMessageJoiner.h"

#include <gtest/gtest.h>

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

} // namespace
