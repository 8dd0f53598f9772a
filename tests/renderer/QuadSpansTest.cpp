#include "renderer/QuadSpans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

using tesmo::QuadRun;
using tesmo::QuadSpans;

std::vector<QuadRun> spansOf(const QuadSpans& spans)
{
    return std::vector<QuadRun>(spans.begin(), spans.end());
}

QuadSpans spansAdded(const std::vector<std::pair<ssize_t, ssize_t>>& added)
{
    QuadSpans spans;
    for (const auto& [first, end] : added)
        spans.add(first, end);
    return spans;
}

// Spans added in this order, [first, end) each, and the spans kept: those that overlap or touch join,
// whichever was added last, and an empty one adds nothing.
TEST(QuadSpansTest, SpansThatMeetJoinAndOthersStayApartInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<ssize_t, ssize_t>> added;
        std::vector<QuadRun> kept;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"empty ones", {{5, 5}, {7, 3}}, {}},
        {"one", {{3, 9}}, {{3, 6}}},
        {"apart, added backwards", {{20, 25}, {10, 12}, {0, 1}}, {{0, 1}, {10, 2}, {20, 5}}},
        {"touching after", {{0, 4}, {4, 6}}, {{0, 6}}},
        {"touching before", {{4, 6}, {0, 4}}, {{0, 6}}},
        {"one quad apart", {{0, 4}, {5, 6}}, {{0, 4}, {5, 1}}},
        {"overlapping", {{0, 5}, {3, 9}}, {{0, 9}}},
        {"inside", {{0, 10}, {3, 4}}, {{0, 10}}},
        {"around", {{3, 4}, {0, 10}}, {{0, 10}}},
        {"bridging three", {{0, 2}, {4, 6}, {8, 10}, {20, 22}, {1, 9}}, {{0, 10}, {20, 2}}},
        // The last span widened onto its neighbour after it, and onto the one before it.
        {"widening the last onto the next", {{10, 12}, {0, 2}, {2, 10}}, {{0, 12}}},
        {"widening the last onto the one before", {{0, 2}, {10, 12}, {6, 10}, {3, 6}}, {{0, 2}, {3, 9}}},
        {"widening the last back onto the one before", {{0, 2}, {10, 12}, {2, 11}}, {{0, 12}}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(item.kept, spansOf(spansAdded(item.added)));
    }
}

// Past kMaxSpans spans apart, the two with the fewest quads between them join, taking those along.
TEST(QuadSpansTest, PastTheBoundTheClosestSpansJoin)
{
    ASSERT_EQ(16u, QuadSpans::kMaxSpans);
    // Spans of 2 quads every 10 quads, but the eighth 3 quads past the seventh instead of 8.
    QuadSpans spans;
    std::vector<QuadRun> expected;
    for (ssize_t i = 0; i < 16; ++i)
    {
        const ssize_t first = i < 7 ? i * 10 : i * 10 - 5;
        spans.add(first, first + 2);
        expected.push_back({first, 2});
    }
    ASSERT_EQ(expected, spansOf(spans));
    spans.add(500, 501);
    expected[6] = {60, 67 - 60};
    expected.erase(expected.begin() + 7);
    expected.push_back({500, 1});
    EXPECT_EQ(expected, spansOf(spans));
    // A span joining two kept ones makes room again without another join.
    spans.add(2, 10);
    expected.erase(expected.begin() + 1);
    expected[0] = {0, 12};
    EXPECT_EQ(expected, spansOf(spans));
    spans.clear();
    EXPECT_TRUE(spans.empty());
    spans.add(40, 41);
    EXPECT_EQ((std::vector<QuadRun>{{40, 1}}), spansOf(spans));
}

// Whichever neighbours are closest, first, last or between, they are the pair that joins.
TEST(QuadSpansTest, TheClosestPairJoinsWhereverItLies)
{
    constexpr ssize_t kSpans = QuadSpans::kMaxSpans + 1;
    for (ssize_t closest = 0; closest + 1 < kSpans; ++closest)
    {
        SCOPED_TRACE(closest);
        // Spans of 2 quads every 10 quads, those after the closest pair's first 5 quads nearer.
        QuadSpans spans;
        std::vector<QuadRun> expected;
        for (ssize_t i = 0; i < kSpans; ++i)
        {
            const ssize_t first = i <= closest ? i * 10 : i * 10 - 5;
            spans.add(first, first + 2);
            expected.push_back({first, 2});
        }
        expected[static_cast<size_t>(closest)].count = expected[static_cast<size_t>(closest) + 1].end() -
                                                       expected[static_cast<size_t>(closest)].first;
        expected.erase(expected.begin() + closest + 1);
        EXPECT_EQ(expected, spansOf(spans));
    }
}

// Against a model of the quads added: after every one of thousands of spans added, in bursts over
// the same place as edits come and scattered as pages are written, the spans cover every quad added,
// lie ascending and apart (a gap of at least one quad between neighbours), number at most kMaxSpans,
// and cover nothing more until the quads added first make more stretches than that.
TEST(QuadSpansTest, SpansCoverExactlyTheQuadsAddedWhileTheyAreFewAndAtLeastThemPastThat)
{
    constexpr ssize_t kQuads = 1500;
    std::mt19937 random(20240607);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        QuadSpans spans;
        std::vector<bool> added(kQuads, false);
        ssize_t burstAt = 0;
        bool everTooMany = false;
        for (int step = 0; step < 120; ++step)
        {
            // Mostly near the last place, sometimes anywhere.
            if (random() % 4 == 0)
                burstAt = static_cast<ssize_t>(random() % (kQuads - 64));
            const ssize_t first = burstAt + static_cast<ssize_t>(random() % 32);
            const ssize_t end = first + static_cast<ssize_t>(random() % 33);
            spans.add(first, end);
            for (ssize_t quad = first; quad < end; ++quad)
                added[static_cast<size_t>(quad)] = true;

            std::vector<bool> covered(kQuads, false);
            ssize_t previousEnd = -2;
            for (const QuadRun& span : spans)
            {
                ASSERT_GT(span.count, 0);
                ASSERT_GT(span.first, previousEnd) << "spans apart, in order";
                previousEnd = span.end();
                for (ssize_t quad = span.first; quad < span.end(); ++quad)
                    covered[static_cast<size_t>(quad)] = true;
            }
            ASSERT_LE(spans.size(), QuadSpans::kMaxSpans);
            size_t stretches = 0;
            for (ssize_t quad = 0; quad < kQuads; ++quad)
            {
                const auto at = static_cast<size_t>(quad);
                ASSERT_TRUE(!added[at] || covered[at]) << "quad " << quad << " added but not covered";
                stretches += added[at] && (quad == 0 || !added[at - 1]) ? 1 : 0;
            }
            everTooMany = everTooMany || stretches > QuadSpans::kMaxSpans;
            if (!everTooMany)
            {
                ASSERT_EQ(added, covered) << "covers more than the " << stretches << " stretches added";
            }
        }
    }
}

} // namespace
