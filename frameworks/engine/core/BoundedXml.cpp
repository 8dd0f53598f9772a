#include "core/BoundedXml.h"

#include "core/Log.h"

#include <tinyxml2.h>

#include <string_view>

namespace tesmo
{

namespace
{

// The position just past the first `end` at or after `from`; the text's length when there is none.
size_t skipPast(std::string_view xml, size_t from, std::string_view end)
{
    const size_t found = xml.find(end, from);
    return found == std::string_view::npos ? xml.size() : found + end.size();
}

// The attributes of the tag opening at `at` (each is one "=" outside quoted values); `at` moves
// past the tag.
size_t attributesOfTag(std::string_view xml, size_t& at)
{
    size_t attributes = 0;
    for (++at; at < xml.size() && xml[at] != '>'; ++at)
    {
        const char c = xml[at];
        if (c == '=')
            ++attributes;
        else if (c == '"' || c == '\'')
        {
            at = xml.find(c, at + 1);
            if (at == std::string_view::npos)
                at = xml.size() - 1;
        }
    }
    return attributes;
}

} // namespace

bool BoundedXml::attributesWithinBound(const char* text, size_t length)
{
    if (text == nullptr)
        return true;
    const std::string_view xml(text, length);
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos)
    {
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--"))
            at = skipPast(xml, at + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            at = skipPast(xml, at + 9, "]]>");
        else if (rest.starts_with("<?") || rest.starts_with("<!"))
            at = skipPast(xml, at + 2, ">");
        else if (attributesOfTag(xml, at) > kMaxAttributesPerElement)
            return false;
    }
    return true;
}

bool BoundedXml::parse(tinyxml2::XMLDocument& document, const char* text, size_t length, const std::string& source)
{
    if (!attributesWithinBound(text, length))
    {
        log("XML: an element of %s carries more than %zu attributes; the document is not read", source.c_str(),
            kMaxAttributesPerElement);
        return false;
    }
    return document.Parse(text, length) == tinyxml2::XML_SUCCESS;
}

} // namespace tesmo
