#pragma once

#include <cstddef>
#include <string>

namespace tesmo
{

class XmlSaxHander;

// Receives the events of a SAXParser. The context is the reporting SAXParser.
class SAXDelegator
{
public:
    virtual ~SAXDelegator() = default;
    // atts holds attribute names and values in turn, ended by a null pointer. The strings
    // live only during the call.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* text, size_t length) = 0;
};

// Reads an XML document and reports its elements and text, in document order, to a delegator.
// Comments, declarations and processing instructions are not reported.
class SAXParser
{
public:
    SAXParser() = default;

    // The encoding is taken from the document itself.
    bool init(const char* encoding);
    // Not owned; may be null.
    void setDelegator(SAXDelegator* delegator);
    // Returns false for malformed XML, or an element carrying more attributes than
    // BoundedXml allows; the delegator then hears nothing. A delegator may start another parse
    // from inside its callbacks.
    bool parse(const char* xmlData, size_t dataLength);
    // Parses a whole file read through FileUtils; false when it is missing or empty.
    bool parse(const std::string& filename);
    // Why the last parse failed, for a log line: "it is empty", or what is wrong and on which
    // line; empty after a parse that succeeded.
    const std::string& error() const { return _error; }

private:
    friend class XmlSaxHander;

    // The source names the document in log lines.
    bool parseNamed(const char* xmlData, size_t dataLength, const std::string& source);

    SAXDelegator* _delegator = nullptr;
    std::string _error;
};

} // namespace tesmo
