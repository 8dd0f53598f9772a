/*
 * Parses a whole XML text into a tinyxml2 document and then walks that document, passing elements
 * and text to the delegator. Both public parse calls end in parseNamed, which records the reason
 * for a failure in the error text. As the walk starts only once the document is complete, a parse
 * that fails raises no events. The strings passed to the delegator belong to the document, which
 * goes when parseNamed returns.
 */
#include "core/SAXParser.h"

#include "core/BoundedXml.h"
#include "platform/FileUtils.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace tesmo
{

// Walks a parsed document and turns it into delegator calls. Lives for one parse.
class XmlSaxHander : public tinyxml2::XMLVisitor
{
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element,
                    const tinyxml2::XMLAttribute* firstAttribute) override
    {
        // Local, so that a nested parse from the callback cannot disturb it.
        std::vector<const char*> attributes;
        for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute != nullptr;
             attribute = attribute->Next())
        {
            attributes.push_back(attribute->Name());
            attributes.push_back(attribute->Value());
        }
        // An element with a="1" and b="2" gives the list a, 1, b, 2, null; one without attributes
        // gives just the null.
        attributes.push_back(nullptr);
        // Looked up anew for each event, so a callback may change the delegator or set it to null
        // in the middle of a walk.
        if (SAXDelegator* delegator = _parser->_delegator)
            delegator->startElement(_parser, element.Name(), attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        if (SAXDelegator* delegator = _parser->_delegator)
            delegator->endElement(_parser, element.Name());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        if (SAXDelegator* delegator = _parser->_delegator)
        {
            const char* value = text.Value();
            delegator->textHandler(_parser, value, std::strlen(value));
        }
        return true;
    }

private:
    SAXParser* _parser;
};

bool SAXParser::init(const char* /*encoding*/)
{
    return true;
}

void SAXParser::setDelegator(SAXDelegator* delegator)
{
    _delegator = delegator;
}

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    return parseNamed(xmlData, dataLength, "an XML text");
}

bool SAXParser::parseNamed(const char* xmlData, size_t dataLength, const std::string& source)
{
    _error.clear();
    if (xmlData == nullptr || dataLength == 0)
    {
        _error = "it is empty";
        return false;
    }
    // Entities are decoded, and runs of spaces within a text are kept.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!BoundedXml::parse(document, xmlData, dataLength, source))
    {
        // A refusal without a document error stands for the attribute limit, which tinyxml2 itself
        // knows nothing of.
        _error = document.Error() ? std::string(document.ErrorName()) + " on line " +
                                        std::to_string(document.ErrorLineNum())
                                  : "an element carries more than " +
                                        std::to_string(BoundedXml::kMaxAttributesPerElement) + " attributes";
        return false;
    }
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

bool SAXParser::parse(const std::string& filename)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return false;
    const Data data = files->getDataFromFile(filename);
    if (data.isNull())
    {
        _error = "it is empty or cannot be read";
        return false;
    }
    return parseNamed(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                      "\"" + filename + "\"");
}

} // namespace tesmo
