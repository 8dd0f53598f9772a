// The primitive codings and the document frame: the writer encodes them bit for bit and the reader
// decodes them, and a broken document (any prefix, any bad index or count) reads as nothing.

#include "editor-support/builder/BuilderFixtures.h"

#include "core/Node.h"
#include "editor-support/builder/CCBSequence.h"

#include <cfloat>
#include <cstring>

namespace tesmo::test
{
namespace
{

using Bytes = std::vector<uint8_t>;

// Runs one writer call on a fresh encoder and returns the bytes by value, so they outlive the
// encoder. The parameter is a plain function pointer, which accepts a lambda only while it
// captures nothing; int64_t holds the full range of both int32_t and uint32_t, so one signature
// serves the two codings.
Bytes encoded(void (*write)(CcbiEncoder&, int64_t), int64_t value)
{
    CcbiEncoder encoder;
    write(encoder, value);
    return encoder.bytes();
}

// The reader goes to the autorelease pool at once, so the tests keep plain pointers and must not
// delete or release them. Each call makes a new reader, so a broken state stays with the bytes
// that caused it.
builder::CCBReader* readerOver(const Bytes& bytes)
{
    auto* reader = new builder::CCBReader();
    reader->autorelease();
    reader->attachData(dataOf(bytes));
    return reader;
}

struct IntegerCase
{
    // Chooses the coding, without which the bytes are ambiguous: 0x02 is 1 unsigned but -1 signed,
    // and 0x14 is 4 unsigned but 2 signed.
    bool isSigned;
    int value;
    Bytes bytes;
};

class CcbiCodingTest : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(CcbiCodingTest, WriterEncodesAndReaderDecodesTheExamples)
{
    const IntegerCase& example = GetParam();
    const Bytes bytes =
        example.isSigned
            ? encoded([](CcbiEncoder& e, int64_t v) { e.sint(static_cast<int32_t>(v)); }, example.value)
            : encoded([](CcbiEncoder& e, int64_t v) { e.uint(static_cast<uint32_t>(v)); }, example.value);
    EXPECT_EQ(example.bytes, bytes);

    // The extra byte shows where the reader stops. The code of 100 fills 13 of its 16 bits, so
    // three spare bits must be skipped before 0xAB can be read whole.
    Bytes followed = example.bytes;
    followed.push_back(0xAB);
    builder::CCBReader* reader = readerOver(followed);
    EXPECT_EQ(example.value, reader->readInt(example.isSigned));
    EXPECT_EQ(0xAB, reader->readByte()) << "an integer ends on a byte boundary";
    EXPECT_FALSE(reader->isBroken());
}

// Bits run from the lowest of each byte upwards: n zeros, then a number of n + 1 bits, leading one
// first. Unsigned v is stored as v + 1: 100 becomes 101, binary 1100101, and six zeros before
// those seven bits give 0xC0, 0x14. Signed coding folds the signs together: 0 gives 1, a positive
// v gives 2v + 1, a negative v gives -2v, so 2 is stored as 5 and -2 as 4.
INSTANTIATE_TEST_SUITE_P(Examples, CcbiCodingTest,
                         ::testing::Values(IntegerCase{false, 0, {0x01}}, IntegerCase{false, 1, {0x02}},
                                           IntegerCase{false, 4, {0x14}}, IntegerCase{false, 5, {0x0C}},
                                           IntegerCase{false, 100, {0xC0, 0x14}},
                                           IntegerCase{true, 0, {0x01}}, IntegerCase{true, 1, {0x06}},
                                           IntegerCase{true, -1, {0x02}}, IntegerCase{true, -2, {0x04}},
                                           IntegerCase{true, 2, {0x14}}));

TEST(CcbiPrimitiveTest, FloatsStringsAndOverlongCodes)
{
    // Then +inf, NaN and -inf, read as 0, and the largest float, kept.
    builder::CCBReader* floats =
        readerOver({0x00, 0x01, 0x02, 0x03, 0x04, 0x14, 0x05, 0x00, 0x00, 0x80, 0x3F, 0x05, 0x00, 0x00, 0x80, 0x7F,
                    0x05, 0x00, 0x00, 0xC0, 0x7F, 0x05, 0x00, 0x00, 0x80, 0xFF, 0x05, 0xFF, 0xFF, 0x7F, 0x7F});
    // The first byte selects the form: 0x00 to 0x03 stand for 0, 1, -1 and 0.5 with nothing after
    // them, 0x04 is followed by a signed integer (0x14 is 2), and 0x05 by the four bytes of a
    // float, lowest first, so 00 00 80 3F is 1.0.
    for (float expected : {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, FLT_MAX})
        EXPECT_EQ(expected, floats->readFloat());
    // A number that is not finite is replaced and reading goes on, whereas the overlong integer
    // below marks the reader broken.
    EXPECT_FALSE(floats->isBroken());

    // The length takes two bytes, high byte first: 0x01, 0x00 is 256. Read the other way round it
    // would be 1, and the byte after the string would not be 0x07.
    Bytes longString{0x01, 0x00};
    longString.insert(longString.end(), 256, 'a');
    longString.push_back(0x07);
    builder::CCBReader* strings = readerOver(longString);
    EXPECT_EQ(std::string(256, 'a'), strings->readUTF8());
    EXPECT_EQ(0x07, strings->readByte());

    // The length counts three bytes, but the result stops at the zero among them.
    builder::CCBReader* cut = readerOver({0x00, 0x03, 'a', 0x00, 'b', 0x09});
    EXPECT_EQ("a", cut->readUTF8());
    EXPECT_EQ(0x09, cut->readByte()) << "the next field starts after all the string's bytes";

    // 32 zero bits before the one: a value beyond 32 bits.
    builder::CCBReader* overlong = readerOver({0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    // The 0 alone does not reveal a failure, since 0 is also a valid value; the broken flag tells
    // them apart.
    EXPECT_EQ(0, overlong->readInt(false));
    EXPECT_TRUE(overlong->isBroken());

    builder::CCBReader* empty = readerOver({});
    EXPECT_EQ("", empty->readUTF8());
    EXPECT_EQ(0.0f, empty->readFloat());
    EXPECT_TRUE(empty->isBroken());
}

// The smallest document: one cached string, no sequences, one empty node record.
const Bytes kMinimalDocument{0x69, 0x62, 0x63, 0x63, 0x0C, 0x00, 0x02, 0x00, 0x06, 'C',  'C', 'N',
                             'o',  'd',  'e',  0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};

// The document is built anew on each call, so a test may alter what it gets without affecting the
// others.
class CcbiDocumentFrameTest : public BuilderTest
{
protected:
    // A root with two children, animated properties, a sequence with both channels.
    static CcbiDocument multiNodeDocument()
    {
        CcbiDocument document;
        document.sequences.push_back(
            CcbiSequence{2.0f, "Intro", 0, -1, {{0.5f, "onStep", 1}}, {{1.0f, "ding.wav"}}});
        CcbiNode root = ccbiNode("CCLayer", {{ccbi::Size, "contentSize", ccbi::size(100, 50)}});
        CcbiNode child = ccbiNode("CCNode", {{ccbi::Position, "position", ccbi::position(10, 20)},
                                             {ccbi::Integer, "tag", ccbi::integer(7)}});
        // The track is filed under 0, the number Intro carries above, and moves x from 0 to 50
        // during the first of its two seconds.
        child.animated[0] = {
            {"position", ccbi::Position, {{0.0f, ccbi::pair(0, 0)}, {1.0f, ccbi::pair(50, 0)}}}};
        // The child is copied into the list and the root into the document, so each must be
        // complete before it is handed on.
        root.children = {child, ccbiNode("CCNode", {{ccbi::Check, "visible", ccbi::check(false)}})};
        document.root = root;
        return document;
    }
};

TEST_F(CcbiDocumentFrameTest, TheMinimalDocumentGivesANode)
{
    CcbiDocument document;
    document.root = ccbiNode("CCNode");
    EXPECT_EQ(kMinimalDocument, document.encode());

    Node* node = read(kMinimalDocument);
    ASSERT_NE(nullptr, node);
    // Compares the exact dynamic type, so a subclass of Node would fail. The null check has to
    // come first, because typeid of a dereferenced null pointer throws.
    EXPECT_EQ(typeid(Node), typeid(*node));
    EXPECT_EQ(managerOf(node), lastReader->getAnimationManager());
    EXPECT_EQ(-1, lastReader->getAnimationManager()->getAutoPlaySequenceId());
}

TEST_F(CcbiDocumentFrameTest, EveryPrefixOfADocumentReadsAsNothing)
{
    const Bytes whole = multiNodeDocument().encode();
    // Shows that the whole document is readable; otherwise the nulls below could have a cause
    // other than the cut.
    Node* complete = read(whole);
    ASSERT_NE(nullptr, complete);
    EXPECT_EQ(2u, complete->getChildrenCount());
    // Runs from no bytes at all to one byte short of the end, so even a single missing byte must
    // give null and not a partly built tree.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(nullptr, read(prefix)) << "prefix of " << length << " bytes";
    }
}

TEST_F(CcbiDocumentFrameTest, BrokenDocumentsReadAsNothing)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Four magic bytes, then 0x0C, which decodes to version 5, then one zero byte.
    const Bytes header{0x69, 0x62, 0x63, 0x63, 0x0C, 0x00};
    auto withHeader = [&](Bytes rest)
    {
        Bytes bytes = header;
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    // A cache of one string: 0x02 is the count 1 and 0x00, 0x06 the length. Index 0, coded 0x01,
    // is therefore the one valid index.
    const Bytes ccNode{0x02, 0x00, 0x06, 'C', 'C', 'N', 'o', 'd', 'e'};
    auto document = [&](Bytes rest)
    {
        Bytes bytes = withHeader(ccNode);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    // Indexes and counts use the unsigned coding. In the class case 0x02 is index 1, and in the
    // member name case 0x14 is index 4, both past the single cached string. The child count 0x00,
    // 0x01, 0x01 is eight zeros and the nine bits of 257, so it announces 256 children with no
    // byte left.
    const Case cases[] = {
        {"magic in the other byte order", {0x63, 0x63, 0x62, 0x69, 0x0C, 0x00, 0x01, 0x01, 0x02}},
        {"version 6", {0x69, 0x62, 0x63, 0x63, 0x1C, 0x00, 0x01, 0x01, 0x02}},
        {"class index beyond the cache", document({0x01, 0x02, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01})},
        {"member name index beyond the cache",
         document({0x01, 0x02, 0x01, 0x02, 0x14, 0x01, 0x01, 0x01, 0x01})},
        {"a string cache count above the bytes left", withHeader({0x00, 0x00, 0x20, 0x00, 0x01})},
        {"a child count above the bytes left",
         document({0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01, 0x01})},
        {"a property type above 27",
         document({0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x01, 0xC8, 0x12, 0x01, 0x00})},
        {"a class without loader",
         withHeader({0x02, 0x00, 0x03, 'C', 'C', 'X', 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01})},
        {"a sequence name beyond the cache", document({0x02, 0x01, 0x14, 0x01, 0x02, 0x01, 0x01, 0x02})},
    };
    for (const Case& broken : cases)
    {
        ::testing::internal::CaptureStdout();
        Node* node = read(broken.bytes);
        // Ends the capture started before the read. Google Test allows one capture of stdout at a
        // time, so this must run in each round before the next begins.
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, node) << broken.what;
        // The log checks are selected by the label's text, so rewording a label in the table drops
        // its check without any failure.
        if (std::strcmp(broken.what, "version 6") == 0)
        {
            EXPECT_NE(std::string::npos, log.find("Incompatible ccbi file version (file: 6 reader: 5)"));
        }
        if (std::strcmp(broken.what, "a class without loader") == 0)
        {
            EXPECT_NE(std::string::npos, log.find("no corresponding node loader for CCX"));
        }
        if (std::strcmp(broken.what, "magic in the other byte order") == 0)
        {
            EXPECT_EQ(std::string::npos, log.find("ccbi")) << log;
        }
    }
    // Every cached-string index of the minimal document, made one too large.
    for (size_t at : {15u, 17u})
    {
        Bytes bad = kMinimalDocument;
        bad[at] = 0x02;
        EXPECT_EQ(nullptr, read(bad)) << "index at byte " << at;
    }
}

TEST_F(CcbiDocumentFrameTest, SequencesAndChannelsAreRead)
{
    CcbiDocument document = multiNodeDocument();
    document.jsControlled = true;
    document.sequences[0].callbacks.push_back({0.75f, "close", 2});
    // Both keyframe lists are empty, and the reader then leaves the channels null instead of
    // making empty ones. The chained id 0 is a real id, distinct from the -1 that Intro has.
    document.sequences.push_back(CcbiSequence{1.0f, "Quiet", 3, 0, {}, {}});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    builder::CCBAnimationManager* manager = managerOf(root);
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(2u, manager->getSequences().size());
    builder::CCBSequence* intro = manager->getSequences().at(0);
    EXPECT_STREQ("Intro", intro->getName());
    EXPECT_EQ(2.0f, intro->getDuration());
    EXPECT_EQ(-1, intro->getChainedSequenceId());
    ASSERT_NE(nullptr, intro->getCallbackChannel());
    EXPECT_EQ(2u, intro->getCallbackChannel()->getKeyframes().size());
    ASSERT_NE(nullptr, intro->getSoundChannel());
    builder::CCBSequence* quiet = manager->getSequences().at(1);
    EXPECT_EQ(nullptr, quiet->getCallbackChannel());
    EXPECT_EQ(nullptr, quiet->getSoundChannel());
    EXPECT_EQ(0, quiet->getChainedSequenceId());
    ASSERT_EQ(2u, manager->getKeyframeCallbacks().size());
    // Each entry joins the callback's last value and its name with a colon: {0.5f, "onStep", 1}
    // becomes "1:onStep".
    EXPECT_EQ("1:onStep", manager->getKeyframeCallbacks()[0].asString());
    EXPECT_EQ("2:close", manager->getKeyframeCallbacks()[1].asString());
}

} // namespace
} // namespace tesmo::test
