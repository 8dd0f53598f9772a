#pragma once

#include <cstddef>
#include <string>

namespace tinyxml2
{
class XMLDocument;
}

namespace tesmo
{

// Every XML document the engine reads (maps, property lists, armature exports, the legacy
// settings file) comes through here. The parser looks for a repeated name among an element's
// attributes once per attribute, so many attributes on one element would cost their square:
// such documents are refused before parsing instead. No file of ours comes near the bound.
class BoundedXml
{
public:
    static constexpr size_t kMaxAttributesPerElement = 256;

    // Whether no start tag of the text carries more than kMaxAttributesPerElement attributes;
    // one pass over the text.
    static bool attributesWithinBound(const char* text, size_t length);
    // Parses the text into the document unless an element carries too many attributes, which is
    // refused with a log line naming the source. True when the document parsed.
    static bool parse(tinyxml2::XMLDocument& document, const char* text, size_t length, const std::string& source);
};

} // namespace tesmo
