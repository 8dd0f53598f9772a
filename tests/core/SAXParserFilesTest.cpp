/*
 * Checks parsing by file name: files are written as resources, a search path is set, and each case
 * compares the result of parse and the events a delegator noted down as strings. An empty file, a
 * missing one and an empty name must all give false and no event.
 */
#include "core/SAXParser.h"

#include "platform/FileFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo
{
namespace
{

class EventLog : public SAXDelegator
{
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        std::string line = std::string("<") + name;
        // The attributes are one flat array of name, value, name, value, ended by a null, hence
        // the step of two.
        for (const char** at = atts; *at != nullptr; at += 2)
            line += std::string(" ") + at[0] + "=" + at[1];
        events.push_back(line);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("/") + name); }
    void textHandler(void*, const char* text, size_t length) override
    {
        events.push_back("text:" + std::string(text, length));
    }

    std::vector<std::string> events;
};

class SAXParserFiles : public tesmo::testing::FileUtilsTestBase
{
};

TEST_F(SAXParserFiles, ParsesAFileFoundAlongTheSearchPaths)
{
    writeResource("maps/level.tmx", "<map w=\"2\"><layer>t</layer></map>");
    writeResource("maps/empty.tmx", "");
    // Lets the bare name "level.tmx" be found as maps/level.tmx.
    _files->setSearchPaths({"maps/"});
    const struct
    {
        const char* name;
        bool parsed;
        std::vector<std::string> events;
    } cases[] = {
        {"level.tmx", true, {"<map w=2", "<layer", "text:t", "/layer", "/map"}},
        {"empty.tmx", false, {}},
        {"missing.tmx", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases)
    {
        EventLog log;
        SAXParser parser;
        parser.setDelegator(&log);
        EXPECT_EQ(parser.parse(std::string(c.name)), c.parsed) << c.name;
        EXPECT_EQ(log.events, c.events) << c.name;
    }
}

} // namespace
} // namespace tesmo
