/*
 * Writes binary documents from in-memory trees with CsbWriter, opens them with CsbLoader and
 * compares what the accessors return with the tree. A file is an 88-byte header followed by a
 * block, stored plainly or compressed, and a plain block is read inside the caller's buffer, so
 * the buffer has to outlive the loader. Damage is made by patching offsets in the writer or
 * cutting bytes off the finished file, mostly one step past a limit, with the last accepted case
 * beside it in several rows. A loader keeps the first document it opens, and the refusal test
 * relies on this to show that a failed open leaves nothing behind.
 */
#include "editor-support/studio/CsbFixtures.h"
#include "editor-support/studio/CsbLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using N = CsbTreeNode;
using studio::CsbLoader;

// Puts the node records at the end of the block, so that dropping the file's last byte cuts into
// the last record and nothing else.
const std::array<CsbArea, 3> kNodesLast = {CsbArea::Attributes, CsbArea::Strings, CsbArea::Nodes};

// One node for each naming and typing rule; the tests address nodes by child index, so new entries
// belong at the end.
N shapesTree()
{
    return N::object("Scene", {
        N::attribute("title", 'S', "hello"),
        N::attribute("visible", 'O', "1"),
        N::attribute("hidden", 'P', "0"),
        N::attribute("odd", 'Z', "x"),
        N::attribute("list", 'R', "", {N::freeValue("t", 1, ""), N::freeValue("f", 1, "0x"),
                                       N::freeValue("n", 6, "3.5"), N::freeValue("s", 5, "abc")}),
        N::array("items", {N::object("Item", {N::attribute("id", 'T', "1")}, "named"),
                           N::object("Item", {N::attribute("id", 'T', "2")})}),
        N::array("empty"),
    });
}

TEST(CsbLoader, ShapesAndKindsReadInPlace)
{
    // Kept in a named variable because recordOffset is asked about nodes of this very tree below.
    const N tree = shapesTree();
    CsbWriter writer(tree);
    // The Scene has one set of keys and both Items share the other, which makes two descriptors
    // for three objects.
    EXPECT_EQ(writer.objectDescriptorCount(), 2) << "objects with one key set share a descriptor";
    // A childless node's children field is never followed.
    writer.patch32(writer.recordOffset(tree.children[6]) + CsbWriter::kChildrenField, 0xFFFFFFFFu);
    const std::vector<unsigned char> bytes = writer.file(false);
    const ExactBuffer buffer(bytes);
    {
        // The loader's scope ends before the buffer is compared, so its destructor is covered by
        // that check too.
        CsbLoader loader;
        ASSERT_TRUE(loader.ReadCsbBuff(buffer.data(), buffer.size()));
        // The block begins after the 88-byte header, and nodeTable is an offset within the block,
        // where the root record comes first.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(loader.GetRootNode()),
                  buffer.data() + 88 + writer.nodeTable)
            << "an uncompressed document is read where it lies";
        struct Shape
        {
            std::initializer_list<int> path;
            int kind;
            const char* name;
            int children;
        };
        // An attribute's kind is the distance of its type character from 'N', except that 'O' and
        // 'P' take theirs from the text: 'S' gives 5 and 'Z' gives 12. Only the first character
        // decides a boolean, so "0x" is false, while an empty text counts as true.
        const Shape shapes[] = {
            {{}, 3, "Scene", 7},       // an object with an empty text is named after its class
            {{0}, 5, "title", 0},      // an attribute 'S' is a string named by its key
            {{1}, 2, "visible", 0},    // 'O' with "1" is true
            {{2}, 1, "hidden", 0},     // 'P' with "0" is false
            {{3}, 12, "odd", 0},       // an unknown type character counts from 'N'
            {{4, 0}, 2, "t", 0},       // a free boolean with "" is true
            {{4, 1}, 1, "f", 0},       // with "0x" false
            {{4, 2}, 6, "n", 0},       // other kind bytes are the kind
            {{4, 3}, 5, "s", 0},       // a free value has no children, whatever its kind byte
            {{5}, 4, "items", 2},      // an array is named by its text
            {{5, 0}, 3, "named", 1},   // an object with a text is named by it
            {{5, 1}, 3, "Item", 1},
            {{6}, 4, "empty", 0},
        };
        for (const Shape& shape : shapes)
        {
            const studio::stExpCsbNode* node = loadedNode(loader, shape.path);
            SCOPED_TRACE(shape.name);
            EXPECT_EQ(node->GetType(&loader), shape.kind);
            EXPECT_STREQ(node->GetName(&loader), shape.name);
            EXPECT_EQ(node->GetChildNum(), shape.children);
        }
        EXPECT_EQ(loadedNode(loader, {4, 3})->GetChildArray(&loader), loader.GetRootNode())
            << "a free value's children field names its name, not records";
    }
    EXPECT_TRUE(buffer.holds(bytes)) << "the loader neither changes nor frees the caller's buffer";
}

// Uses every attribute type from 'N' to 'T', and nests an object under an attribute and an array
// among free values, so that the recursive walk meets each shape as both parent and child where
// the format allows it.
N everyKindTree()
{
    return N::object("Root", {
        N::attribute("nothing", 'N', ""),
        N::attribute("no", 'O', "0"),
        N::attribute("yes", 'P', "1"),
        N::attribute("child", 'Q', "", {N::object("Child", {N::attribute("x", 'T', "-2.5")})}),
        N::attribute("list", 'R', "", {N::freeValue("", 6, "7"), N::freeValue("", 5, "text"),
                                       N::array("nested", {N::freeValue("deep", 2, "1")})}),
        N::attribute("name", 'S', "root"),
        N::attribute("width", 'T', "640"),
    }, "scene");
}

TEST(CsbLoader, EveryAccessorReadsTheTreeBack)
{
    const N tree = everyKindTree();
    // The stored form is read in the caller's buffer and the compressed form from inflated data;
    // both must give the same tree.
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const ExactBuffer buffer(CsbWriter(tree).file(compressed));
        CsbLoader loader;
        ASSERT_TRUE(loader.ReadCsbBuff(buffer.data(), buffer.size()));
        expectTree(loader, loader.GetRootNode(), tree);
    }
}

TEST(CsbLoader, ASecondOpenKeepsTheFirstDocument)
{
    const ExactBuffer first(CsbWriter(N::array("first")).file(true));
    const ExactBuffer second(CsbWriter(N::array("second")).file(false));
    CsbLoader loader;
    ASSERT_TRUE(loader.ReadCsbBuff(first.data(), first.size()));
    // The second call reports success even though its document is ignored, so the return value
    // alone does not tell which document is loaded.
    EXPECT_TRUE(loader.ReadCsbBuff(second.data(), second.size()));
    EXPECT_STREQ(loader.GetRootNode()->GetName(&loader), "first");
}

TEST(CsbLoader, APooledTextCountsAtEachUseAgainstWhatOneDocumentMayHandOut)
{
    // One pooled string of 2 MiB as the value of more free values than the budget covers: the
    // uses within it read the string, every later one reads as empty, with one log line.
    const std::string pooled(size_t(2) << 20, 'w');
    // Rounded down to whole uses: a use that would fit only in part is not handed out.
    const size_t fitting = studio::kCsbMaxUsedText / pooled.size();
    // Three values more than the budget covers, so that several reads are refused and a repeated
    // log line would be noticed.
    std::vector<N> values(fitting + 3, N::freeValue("", 5, pooled));
    const ExactBuffer buffer(CsbWriter(N::array("", values)).file(false));
    CsbLoader loader;
    ASSERT_TRUE(loader.ReadCsbBuff(buffer.data(), buffer.size()));
    // Fetched before the loop so that the loop itself does nothing but read values, each read
    // drawing on the budget.
    const studio::stExpCsbNode* children = loader.GetRootNode()->GetChildArray(&loader);
    ::testing::internal::CaptureStdout();
    // Counts the reads that return the full text; a refused read has length 0 and adds nothing.
    size_t whole = 0;
    for (size_t i = 0; i < values.size(); ++i)
        whole += std::strlen(children[i].GetValue(&loader)) == pooled.size() ? 1 : 0;
    // Capturing ends before the next read, so the log covers just the loop with its three refused
    // uses.
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(whole, fitting);
    EXPECT_STREQ(children[values.size() - 1].GetValue(&loader), "");
    // The phrase must occur once and not again after that, although three reads were refused.
    const size_t first = logged.find("at most");
    ASSERT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find("at most", first + 1), std::string::npos) << logged;
}

// Returns a chain of exactly that many arrays, the root and the innermost one included: the loop
// wraps the innermost array levels - 1 times.
N nestedArrays(int levels)
{
    N node = N::array("innermost");
    for (int level = 1; level < levels; ++level)
        node = N::array("level", {std::move(node)});
    return node;
}

// Takes its own copy and drops the last byte, so the input must not be empty. On an uncompressed
// file, that byte is the last one of the block.
std::vector<unsigned char> truncated(std::vector<unsigned char> bytes)
{
    bytes.pop_back();
    return bytes;
}

// The number of bytes that follow the header, which is the true compressed size when the block is
// compressed.
uint32_t storedSize(const CsbWriter& writer, bool compressed)
{
    return static_cast<uint32_t>(writer.file(compressed).size() - 88);
}

// A root object whose descriptor is a copy placed last in the block.
std::vector<unsigned char> objectDescriptorLast(bool cut)
{
    const N tree = N::object("Last");
    CsbWriter writer(tree);
    // Descriptors are addressed by index in steps of 12 bytes from the block's start, so the copy
    // has to begin at a multiple of 12.
    while (writer.blockSize() % 12 != 0)
        writer.append(std::string(1, '\0'));
    const std::vector<unsigned char>& block = writer.block();
    // The 12 bytes are copied into a string before append runs, so growing the block cannot
    // disturb the source.
    const size_t at = writer.append(std::string(block.begin(), block.begin() + 12));
    // The root now names the copy. With the copy at offset 48, for example, the index would be 4.
    writer.patch16(writer.recordOffset(tree) + CsbWriter::kObjectIndexField, static_cast<int16_t>(at / 12));
    const std::vector<unsigned char> bytes = writer.file(false);
    // Cutting one byte leaves the descriptor with 11 of its 12 bytes, while everything before it
    // stays intact.
    return cut ? truncated(bytes) : bytes;
}

// A root object whose one attribute descriptor is a copy placed last in the block.
std::vector<unsigned char> attributeDescriptorLast(bool cut)
{
    const N tree = N::object("Last", {N::attribute("key", 'S', "value")});
    CsbWriter writer(tree);
    // The first attribute of the first object descriptor, which is the only one in this tree.
    const size_t original = writer.attributeDescriptorOffset(0, 0);
    const std::vector<unsigned char>& block = writer.block();
    // An attribute descriptor takes 8 bytes. It is reached by byte offset and not by index, so no
    // padding is needed here.
    const size_t at = writer.append(std::string(block.begin() + original, block.begin() + original + 8));
    // The field 8 bytes into the object descriptor holds where its attributes start, counted from
    // the attribute area.
    writer.patch32(writer.objectDescriptorOffset(0) + 8, static_cast<uint32_t>(at - writer.attributeArea));
    const std::vector<unsigned char> bytes = writer.file(false);
    return cut ? truncated(bytes) : bytes;
}

// A root array whose value text is the given bytes, placed last in the block.
std::vector<unsigned char> valueTextLast(const std::string& text)
{
    const N tree = N::array("root");
    CsbWriter writer(tree);
    // The text is appended as given, without a terminator, so the caller decides whether the block
    // ends in a NUL.
    const size_t at = writer.append(text);
    // Text offsets count from the string pool, not from the start of the block.
    writer.patch32(writer.recordOffset(tree) + CsbWriter::kValueField, static_cast<uint32_t>(at - writer.stringPool));
    return writer.file(false);
}

// The file is a function so that each document is built only when its turn comes; some of them are
// large.
struct Opening
{
    const char* what;
    std::function<std::vector<unsigned char>()> file;
    bool opens;
};

TEST(CsbLoader, DamagedDocumentsAreRefusedWholeAndNothingIsKept)
{
    // These trees are captured by reference and must stay alive until the loop below has built its
    // last file.
    const N small = everyKindTree();
    const N chain = N::array("root", {N::array("a", {N::array("b")})});
    const N pair = N::array("root", {N::array("a", {N::array("x")}), N::array("b", {N::array("y")})});
    // The boundary rows come in pairs, one ending exactly at the block's end and one a byte
    // beyond, so a check that is off by one in either direction fails. The row with 100,000
    // records on one text of 16 MB guards the cost of opening: searching for the terminator anew
    // for each record would read about 1.6 trillion bytes.
    const Opening openings[] = {
        {"87 bytes", [&] { auto bytes = CsbWriter(small).file(false); bytes.resize(87); return bytes; }, false},
        {"a compressed size past the buffer", [&] {
             // One more than the bytes that really follow the header.
             CsbWriter writer(small);
             writer.compressedSize = storedSize(writer, true) + 1;
             return writer.file(true);
         }, false},
        {"a data size of 64 MiB + 1 within the ratio", [&] {
             // 64 MiB + 1 over 70,000 is a ratio of about 959, below the 1,033 refused in the next
             // row, so the size limit alone has to refuse this one. The file is resized to match
             // its declared compressed size for the same reason.
             CsbWriter writer(small);
             writer.compressedSize = 70000;
             writer.dataSize = studio::kCsbMaxDataSize + 1;
             auto bytes = writer.file(true);
             bytes.resize(88 + 70000);
             return bytes;
         }, false},
        {"a data size of 1,033 times the compressed size", [&] {
             // Deflate cannot expand data by more than about 1,032 to 1, so a header claiming
             // 1,033 cannot be true. The tree is small enough to stay far below the size limit.
             CsbWriter writer(small);
             writer.dataSize = 1033 * storedSize(writer, true);
             return writer.file(true);
         }, false},
        {"a stream inflating to the data size - 1", [&] {
             // The header promises one byte more than the stream delivers, so inflating succeeds
             // but comes up short.
             CsbWriter writer(small);
             writer.dataSize = static_cast<uint32_t>(writer.blockSize() + 1);
             return writer.file(true);
         }, false},
        {"a stream that fails", [&] { auto bytes = CsbWriter(small).file(true); bytes.back() ^= 0xFF; return bytes; }, false},
        {"the attribute area past the block", [&] {
             // Only this offset is moved; the next two rows do the same for the other areas, so
             // each needs a check of its own.
             CsbWriter writer(small);
             writer.attributeArea = static_cast<uint32_t>(writer.blockSize() + 1);
             return writer.file(false);
         }, false},
        {"the node table past the block", [&] {
             CsbWriter writer(small);
             writer.nodeTable = static_cast<uint32_t>(writer.blockSize() + 1);
             return writer.file(false);
         }, false},
        {"the string pool past the block", [&] {
             CsbWriter writer(small);
             writer.stringPool = static_cast<uint32_t>(writer.blockSize() + 1);
             return writer.file(false);
         }, false},
        {"a root record ending at the block's end", [&] { return CsbWriter(N::array("r"), kNodesLast).file(false); }, true},
        {"a root record one byte past", [&] { return truncated(CsbWriter(N::array("r"), kNodesLast).file(false)); }, false},
        {"a child range ending at the block's end", [&] {
             return CsbWriter(N::array("r", {N::array("c")}), kNodesLast).file(false);
         }, true},
        {"a child range one byte past", [&] {
             return truncated(CsbWriter(N::array("r", {N::array("c")}), kNodesLast).file(false));
         }, false},
        {"an object descriptor ending at the block's end", [] { return objectDescriptorLast(false); }, true},
        {"an object descriptor one byte past", [] { return objectDescriptorLast(true); }, false},
        {"an attribute descriptor ending at the block's end", [] { return attributeDescriptorLast(false); }, true},
        {"an attribute descriptor one byte past", [] { return attributeDescriptorLast(true); }, false},
        {"a value text ending in a NUL at the block's end", [] { return valueTextLast(std::string("abc", 4)); }, true},
        {"a value text without a NUL before the block's end", [] { return valueTextLast("abc"); }, false},
        {"100,000 records naming one text of 16 MB", [] { return lateTerminatedCsb(100000, 16000000); }, true},
        {"a child range holding its own parent", [&] {
             // The array "a" names its own record as its child, a loop that a walk without a check
             // would never leave.
             CsbWriter writer(chain);
             const size_t a = writer.recordOffset(chain.children[0]);
             writer.patch32(a + CsbWriter::kChildrenField, static_cast<uint32_t>(a - writer.nodeTable));
             return writer.file(false);
         }, false},
        {"two parents sharing a child", [&] {
             // The array "b" is pointed at the child of "a". There is no loop here, only a record
             // reached twice, so a check for cycles alone would miss it.
             CsbWriter writer(pair);
             const size_t x = writer.recordOffset(pair.children[0].children[0]);
             writer.patch32(writer.recordOffset(pair.children[1]) + CsbWriter::kChildrenField,
                            static_cast<uint32_t>(x - writer.nodeTable));
             return writer.file(false);
         }, false},
        {"256 nested arrays", [] { return CsbWriter(nestedArrays(256)).file(false); }, true},
        {"257 nested arrays", [] { return CsbWriter(nestedArrays(257)).file(false); }, false},
    };
    // Opened after each refusal by the same loader.
    const ExactBuffer good(CsbWriter(N::array("good")).file(false));
    for (const Opening& opening : openings)
    {
        SCOPED_TRACE(opening.what);
        // Declared before the loader and so destroyed after it, as a stored document is read in
        // place.
        const ExactBuffer buffer(opening.file());
        CsbLoader loader;
        EXPECT_EQ(loader.ReadCsbBuff(buffer.data(), buffer.size()), opening.opens);
        // A loader that holds a document ignores a second one, so the check with the good document
        // makes sense only after a refusal.
        if (opening.opens)
            continue;
        EXPECT_EQ(loader.GetRootNode(), nullptr);
        ASSERT_TRUE(loader.ReadCsbBuff(good.data(), good.size())) << "a refused document leaves nothing behind";
        // Had any of the refused document been kept, the second open would have left it in place
        // and this name would differ.
        EXPECT_STREQ(loader.GetRootNode()->GetName(&loader), "good");
    }
}

} // namespace
} // namespace tesmo::test
