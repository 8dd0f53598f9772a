/*
 * Hands each input to a new SAX parser, whose callbacks go to a new delegate that reads the
 * strings they carry.
 */
#include "core/SAXParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

// Reads everything it is handed, so that a bad pointer or length shows up under ASan.
class ReadingDelegate : public tesmo::SAXDelegator
{
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        _sum += std::strlen(name);
        // Names and values share one list ended by a null pointer, so atts itself must not be
        // null.
        for (const char** at = atts; *at != nullptr; ++at)
            _sum += std::strlen(*at);
    }
    void endElement(void*, const char* name) override { _sum += std::strlen(name); }
    void textHandler(void*, const char* text, size_t length) override
    {
        // Touches just the last byte; length 0 would index before the text.
        if (length > 0)
            _sum += static_cast<unsigned char>(text[length - 1]);
    }

private:
    size_t _sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadingDelegate delegate;
    tesmo::SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&delegate);
    parser.parse(reinterpret_cast<const char*>(data), size);
    return 0;
}
