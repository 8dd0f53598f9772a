/*
 * Checks the limit on attributes per element, first through the scan that counts them and then
 * through the parser that applies it. The scan cases place about kBound "=" signs where they do or
 * do not name an attribute, so a scan that merely counted signs, or added up several elements,
 * would fail.
 */
#include "core/BoundedXml.h"
#include "core/SAXParser.h"
#include "support/XmlAttributes.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

constexpr size_t kBound = BoundedXml::kMaxAttributesPerElement;

TEST(BoundedXml, CountsTheAttributesOfEachStartTagAlone)
{
    // One sign more than the bound, so text wrongly taken for attributes tips its case over the
    // limit.
    const std::string many(kBound + 1, '=');
    struct Case
    {
        const char* name;
        std::string xml;
        bool within;
    };
    // The quoted ">" case has q and kBound more attributes, one too many. A scan that ended the
    // tag at the quoted ">" would see just q and accept it.
    const Case cases[] = {
        {"at the bound", "<a" + xmlAttributes(kBound) + "/>", true},
        {"past the bound", "<a" + xmlAttributes(kBound + 1) + "/>", false},
        {"past the bound on a nested element", "<a><b" + xmlAttributes(kBound + 1) + "></b></a>", false},
        {"past the bound after a quoted \">\"", "<a q=\">\"" + xmlAttributes(kBound) + "/>", false},
        {"spread over two elements", "<a" + xmlAttributes(kBound) + "><b" + xmlAttributes(kBound) + "/></a>",
         true},
        {"\"=\" inside a value", "<a q=\"" + many + "\" r='" + many + "'/>", true},
        {"\"=\" in text", "<a>" + many + "</a>", true},
        {"\"=\" in a comment", "<a><!--" + many + "--></a>", true},
        {"\"=\" in character data", "<a><![CDATA[" + many + "]]></a>", true},
        {"\"=\" in a declaration", "<?xml" + xmlAttributes(kBound + 1) + "?><a/>", true},
        {"an unclosed value", "<a q=\"" + many, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.within, BoundedXml::attributesWithinBound(c.xml.data(), c.xml.size()));
    }
}

class CountingDelegate : public SAXDelegator
{
public:
    void startElement(void*, const char*, const char**) override { ++elements; }
    void endElement(void*, const char*) override {}
    void textHandler(void*, const char*, size_t) override {}

    int elements = 0;
};

TEST(BoundedXml, TheSaxParserRefusesElementsPastTheBound)
{
    for (const size_t attributes : {kBound, kBound + 1})
    {
        SCOPED_TRACE(attributes);
        const std::string xml = "<map" + xmlAttributes(attributes) + "><layer/></map>";
        CountingDelegate delegate;
        SAXParser parser;
        parser.setDelegator(&delegate);
        const bool within = attributes <= kBound;
        EXPECT_EQ(within, parser.parse(xml.data(), xml.size()));
        // At the bound both map and layer are reported. Past it the count is 0, so the refusal
        // must come before the first callback, not partway through the document.
        EXPECT_EQ(within ? 2 : 0, delegate.elements);
    }
}

} // namespace
} // namespace tesmo::test
