/*
 * Feeds XML text from memory to the parser and compares the callbacks it makes with the expected
 * ones. A recording delegate turns each callback into one string, so element order, attributes and
 * text are checked as a plain list. Further tests cover what the delegate is handed, input that
 * must be refused, and a parse started from within a callback.
 */
#include "core/SAXParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using tesmo::SAXParser;

// Writes every event as one line: "<name a=1 b=2", "text:...", "/name".
class RecordingDelegate : public tesmo::SAXDelegator
{
public:
    void startElement(void* ctx, const char* name, const char** atts) override
    {
        contexts.push_back(ctx);
        std::string line = std::string("<") + name;
        for (const char** at = atts; *at != nullptr; at += 2)
            line += std::string(" ") + at[0] + "=" + at[1];
        events.push_back(line);
        // Runs after the event is stored, so whatever a nested parse adds lands behind the start
        // tag that set it off.
        if (onStart)
            onStart(name);
    }
    void endElement(void* ctx, const char* name) override
    {
        contexts.push_back(ctx);
        events.push_back(std::string("/") + name);
    }
    void textHandler(void* ctx, const char* text, size_t length) override
    {
        contexts.push_back(ctx);
        events.push_back("text:" + std::string(text, length));
    }

    std::vector<std::string> events;
    // The context pointer of every callback, start, end and text alike, in call order.
    std::vector<void*> contexts;
    std::function<void(const std::string&)> onStart;
};

bool parse(SAXParser& parser, const std::string& xml)
{
    return parser.parse(xml.data(), xml.size());
}

// One parameter of the event test. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct Document
{
    const char* name;
    const char* xml;
    std::vector<std::string> events;
};

class SAXParserEvents : public ::testing::TestWithParam<Document>
{
};

TEST_P(SAXParserEvents, ArriveInDocumentOrder)
{
    SAXParser parser;
    RecordingDelegate delegate;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&delegate);
    EXPECT_TRUE(parse(parser, GetParam().xml));
    EXPECT_EQ(delegate.events, GetParam().events);
    // The parser passes its own address as the context of each callback.
    for (void* ctx : delegate.contexts)
        EXPECT_EQ(ctx, &parser);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SAXParserEvents,
    ::testing::Values(Document{"attributesInOrder", R"(<e a="1" b="2"/>)", {"<e a=1 b=2", "/e"}},
                    Document{"nestedWithTextBetweenChildren",
                             "<map v=\"1.0\"><layer>one<data/>two</layer>three</map>",
                             {"<map v=1.0", "<layer", "text:one", "<data", "/data", "text:two", "/layer",
                              "text:three", "/map"}},
                    // tinyxml2 takes processing instructions only in front of the root element.
                    Document{
                        "commentsDeclarationsAndInstructionsAreSilent",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"s\"?><!-- head -->"
                        "<!DOCTYPE map><m><!--x--></m><!-- tail -->",
                        {"<m", "/m"}},
                    Document{"whitespaceAndEntitiesKept",
                             "<t q=\"&lt;&amp;\">  a &amp; b  </t>",
                             {"<t q=<&", "text:  a & b  ", "/t"}},
                    Document{"cdataIsText", "<t><![CDATA[<raw>]]></t>", {"<t", "text:<raw>", "/t"}}),
    [](const ::testing::TestParamInfo<Document>& info) { return std::string(info.param.name); });

// The strings live only during the call, so the array is copied there: nulls as "(null)".
TEST(SAXParser, AttributeArrayEndsWithNull)
{
    struct Capture : RecordingDelegate
    {
        void startElement(void*, const char*, const char** atts) override
        {
            std::vector<std::string> copy;
            // Five entries are two pairs and the closing null of the first element. The break
            // stops at the null, so nothing behind it is read; an element without attributes gets
            // an array that holds just the null.
            for (int i = 0; i < 5; ++i)
            {
                copy.push_back(atts[i] != nullptr ? atts[i] : "(null)");
                if (atts[i] == nullptr)
                    break;
            }
            arrays.push_back(copy);
        }
        std::vector<std::vector<std::string>> arrays;
    } capture;
    SAXParser parser;
    parser.setDelegator(&capture);
    ASSERT_TRUE(parse(parser, R"(<e a="1" b="2"><bare/></e>)"));
    EXPECT_EQ(capture.arrays,
              (std::vector<std::vector<std::string>>{{"a", "1", "b", "2", "(null)"}, {"(null)"}}));
}

// Some of these texts begin well: "<a/><!-- open" has a complete root element before the fault.
// The empty event list shows that the whole text is checked before the first callback, so a
// delegate never has to undo half a document.
TEST(SAXParser, MalformedDocumentsFailWithoutEvents)
{
    for (const char* xml :
         {"", "not xml", "<a><b></a>", "<a>", "<a x=1/>", "<a/><!-- open", "<a b=\"1\" b=\"2\"/>"})
    {
        SCOPED_TRACE(xml);
        SAXParser parser;
        RecordingDelegate delegate;
        parser.setDelegator(&delegate);
        EXPECT_FALSE(parse(parser, xml));
        EXPECT_TRUE(delegate.events.empty());
    }
    SAXParser parser;
    // A null pointer is refused even when the length claims ten bytes.
    EXPECT_FALSE(parser.parse(nullptr, 10));
}

TEST(SAXParser, ReadsOnlyTheGivenLength)
{
    const std::string xml = "<a/>garbage";
    SAXParser parser;
    RecordingDelegate delegate;
    parser.setDelegator(&delegate);
    // Four bytes are exactly "<a/>"; reading on into "garbage" would make the document malformed.
    EXPECT_TRUE(parser.parse(xml.data(), 4));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"<a", "/a"}));
}

TEST(SAXParser, WithoutDelegatorStillParses)
{
    SAXParser parser;
    EXPECT_TRUE(parse(parser, "<a><b/></a>"));
}

// External tilesets are read by a nested parse that feeds the same delegate.
TEST(SAXParser, DelegateMayParseAgainFromInsideACallback)
{
    RecordingDelegate delegate;
    SAXParser outer;
    outer.setDelegator(&delegate);
    delegate.onStart = [&](const std::string& name)
    {
        // The inner parser reports to this same delegate, so the hook also runs for tileset and
        // image. Without this test each of them would start another parse, without end.
        if (name != "include")
            return;
        SAXParser inner;
        inner.setDelegator(&delegate);
        EXPECT_TRUE(parse(inner, R"(<tileset first="1"><image/></tileset>)"));
    };
    EXPECT_TRUE(parse(outer, R"(<map><include src="x"/><layer k="v"/></map>)"));
    // The inner events stand between the start and the end of include, and the outer parse then
    // goes on with layer as if nothing had happened.
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"<map", "<include src=x", "<tileset first=1", "<image", "/image",
                                        "/tileset", "/include", "<layer k=v", "/layer", "/map"}));
}

} // namespace
