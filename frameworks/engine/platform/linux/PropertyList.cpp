/*
 * Turns XML property lists into Value trees and ValueMaps back into XML text. Reading runs from
 * parse through readElement, which chooses by element name and recurses through readDictionary and
 * readArray; one malformed element makes the whole result Null, while an element of unknown name
 * is merely left out. Writing mirrors this with writeValue, writeDictionary and writeArray on a
 * PlistPrinter that receives text already escaped. A round trip does not keep each type: booleans
 * return as integers and floats as doubles.
 */
#include "platform/linux/PropertyList.h"

#include "core/BoundedXml.h"
#include "platform/linux/FileSystem.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <locale.h>
#include <sys/stat.h>

namespace tesmo
{
namespace PropertyList
{

namespace
{

// ---- reading ----

enum class ReadResult
{
    // The output holds the value that was read.
    VALUE,
    // The element's name is not one readElement knows, such as "date" or "data". The surrounding
    // dictionary or array goes on without it.
    LEFT_OUT,
    // Passed up unchanged through the nested calls until parse gives Null for the whole document.
    MALFORMED,
};

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the caller's characters, so the result must not outlive them.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// All the text inside the element; comments between the pieces do not split it.
std::string textOf(const tinyxml2::XMLElement& element)
{
    std::string text;
    for (const tinyxml2::XMLNode* child = element.FirstChild(); child != nullptr;
         child = child->NextSibling())
    {
        if (const tinyxml2::XMLText* piece = child->ToText())
            text += piece->Value();
    }
    return text;
}

// Decimal or 0x-prefixed hexadecimal, signed, within the 64-bit range; keeps the low 32 bits.
bool parseInteger(std::string_view text, int& out)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The prefix needs a digit after it. A bare "0x" stays decimal, stops at the x and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Stopping before the end refuses text such as "12px". A second sign is refused too, since
    // from_chars takes no sign for an unsigned number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    // A magnitude of exactly 2^63 is let through, as it is the lowest signed 64-bit number.
    if (negative && magnitude > (uint64_t{1} << 63))
        return false;
    const auto low = static_cast<uint32_t>(negative ? uint64_t{0} - magnitude : magnitude);
    out = static_cast<int32_t>(low);
    return true;
}

// Numbers are written with a point whatever the process locale says.
locale_t cLocale()
{
    // Created once on first use and kept for the life of the process; a null result makes
    // parseReal refuse its input.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Under a locale with a decimal comma, plain strtod would stop at the point in "1.5". The whole
// trimmed text must be used up, so "1.5x" is refused. strtod also takes "nan" and "+infinity", the
// words realText writes.
bool parseReal(std::string_view text, double& out)
{
    const std::string number(trimmed(text));
    if (number.empty() || cLocale() == static_cast<locale_t>(nullptr))
        return false;
    char* end = nullptr;
    out = ::strtod_l(number.c_str(), &end, cLocale());
    return end == number.c_str() + number.size();
}

// Declared ahead because containers and their elements call each other.
ReadResult readElement(const tinyxml2::XMLElement& element, Value& out);

// Walks the children in pairs, a key element followed by its value. A key without a value, or
// another element where a key belongs, makes the dictionary malformed.
ReadResult readDictionary(const tinyxml2::XMLElement& element, Value& out)
{
    ValueMap dictionary;
    for (const tinyxml2::XMLElement* key = element.FirstChildElement(); key != nullptr;
         key = key->NextSiblingElement())
    {
        const tinyxml2::XMLElement* valueElement = key->NextSiblingElement();
        if (std::strcmp(key->Name(), "key") != 0 || valueElement == nullptr)
            return ReadResult::MALFORMED;
        Value value;
        const ReadResult result = readElement(*valueElement, value);
        if (result == ReadResult::MALFORMED)
            return result;
        // When a key is repeated, the later value replaces the earlier one. The key text is not
        // trimmed, so spaces in it count.
        if (result == ReadResult::VALUE)
            dictionary.insert_or_assign(textOf(*key), std::move(value));
        // Steps onto the value so that the loop's own step lands on the next key.
        key = valueElement;
    }
    out = std::move(dictionary);
    return ReadResult::VALUE;
}

// Items left out close up: a string, a date and a string give an array of two, so positions can
// differ from those in the file.
ReadResult readArray(const tinyxml2::XMLElement& element, Value& out)
{
    ValueVector array;
    for (const tinyxml2::XMLElement* item = element.FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement())
    {
        Value value;
        const ReadResult result = readElement(*item, value);
        if (result == ReadResult::MALFORMED)
            return result;
        if (result == ReadResult::VALUE)
            array.push_back(std::move(value));
    }
    out = std::move(array);
    return ReadResult::VALUE;
}

// Nesting is bounded by tinyxml2, which refuses documents deeper than its element depth limit.
ReadResult readElement(const tinyxml2::XMLElement& element, Value& out)
{
    const std::string_view name = element.Name();
    if (name == "string" || name == "key")
    {
        // String text is kept with its surrounding white space; the number readings trim theirs.
        out = textOf(element);
        return ReadResult::VALUE;
    }
    if (name == "integer")
    {
        int number = 0;
        if (!parseInteger(textOf(element), number))
            return ReadResult::MALFORMED;
        out = number;
        return ReadResult::VALUE;
    }
    if (name == "real")
    {
        double number = 0;
        if (!parseReal(textOf(element), number))
            return ReadResult::MALFORMED;
        out = number;
        return ReadResult::VALUE;
    }
    // Booleans come back as integers; asBool still reads them right.
    if (name == "true" || name == "false")
    {
        out = name == "true" ? 1 : 0;
        return ReadResult::VALUE;
    }
    if (name == "dict")
        return readDictionary(element, out);
    if (name == "array")
        return readArray(element, out);
    return ReadResult::LEFT_OUT;
}

// ---- writing ----

// White space as tinyxml2 counts it when it drops white-space-only text (C isspace).
bool isDroppableSpace(char c)
{
    return isXmlSpace(c) || c == '\v' || c == '\f';
}

// Text escaped for element content. A carriage return is written as a reference so that XML's
// line-end rule does not turn it into a line feed; text made only of white space is written
// entirely as references, because tinyxml2 drops white-space-only text when reading.
std::string escapedText(const char* text)
{
    const size_t length = std::strlen(text);
    // Two spaces alone become "&#32;&#32;", while the spaces in " a" stay as they are because the
    // letter keeps the text from being dropped.
    const bool onlySpace = std::all_of(text, text + length, isDroppableSpace);
    std::string escaped;
    escaped.reserve(length);
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (onlySpace || *c == '\r')
            escaped += "&#" + std::to_string(static_cast<unsigned char>(*c)) + ";";
        else if (*c == '&')
            escaped += "&amp;";
        else if (*c == '<')
            escaped += "&lt;";
        else if (*c == '>')
            escaped += "&gt;";
        else
            escaped += *c;
    }
    return escaped;
}

// Formats at the number's own width, so the float 0.1f is written as 0.1 and not as the longer
// digits of its double value.
template<typename Real>
std::string realText(Real number)
{
    // to_chars would write "nan" or "inf", possibly with a sign; these branches fix the spelling
    // used in the file.
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number > 0 ? "+infinity" : "-infinity";
    // Shortest text that reads back as the same number of this width.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Adds elements whose text goes out exactly as given. XMLPrinter's own PushText would escape a
// second time and turn "&#13;" into "&amp;#13;".
class PlistPrinter : public tinyxml2::XMLPrinter
{
public:
    // The text must already be escaped for element content, as nothing here checks it.
    void pushTextElement(const char* name, const std::string& text)
    {
        OpenElement(name);
        // An empty push marks the element as holding text, so no line break goes before its end tag.
        PushText("");
        Write(text.c_str(), text.size());
        CloseElement();
    }

    void pushEmptyElement(const char* name)
    {
        // Closing at once, with nothing pushed between, gives the short form, such as <true/>.
        OpenElement(name);
        CloseElement();
    }
};

// Must agree with the cases of writeValue. A type accepted here but not written there would leave
// a key without its value, and readDictionary refuses that.
bool isWritable(const Value& value)
{
    switch (value.getType())
    {
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INT_KEY_MAP:
        return false;
    default:
        return true;
    }
}

void writeValue(PlistPrinter& printer, const Value& value);

void writeDictionary(PlistPrinter& printer, const ValueMap& dictionary)
{
    // Pointers avoid copying the values; they stay valid because the dictionary is not changed
    // while it is written.
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(dictionary.size());
    for (const auto& entry : dictionary)
    {
        if (isWritable(entry.second))
            entries.push_back(&entry);
    }
    // Sorting by key makes the text independent of the order in which the map hands out its
    // entries.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    printer.OpenElement("dict");
    for (const auto* entry : entries)
    {
        printer.pushTextElement("key", escapedText(entry->first.c_str()));
        writeValue(printer, entry->second);
    }
    printer.CloseElement();
}

// Items of a type that cannot be written are skipped by writeValue, so the ones after them move
// up. No filter is needed as in writeDictionary, since an item has no key to leave behind.
void writeArray(PlistPrinter& printer, const ValueVector& array)
{
    printer.OpenElement("array");
    for (const Value& item : array)
        writeValue(printer, item);
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value)
{
    switch (value.getType())
    {
    case Value::Type::INTEGER:
        printer.pushTextElement("integer", std::to_string(value.asInt()));
        break;
    case Value::Type::FLOAT:
        printer.pushTextElement("real", realText(value.asFloat()));
        break;
    case Value::Type::DOUBLE:
        printer.pushTextElement("real", realText(value.asDouble()));
        break;
    // Written as an element named after the value, which readElement turns back into 1 or 0.
    case Value::Type::BOOLEAN:
        printer.pushEmptyElement(value.asBool() ? "true" : "false");
        break;
    case Value::Type::STRING:
        printer.pushTextElement("string", escapedText(value.asString().c_str()));
        break;
    case Value::Type::MAP:
        writeDictionary(printer, value.asValueMap());
        break;
    case Value::Type::VECTOR:
        writeArray(printer, value.asValueVector());
        break;
    default:
        break;
    }
}

// The whole file, or nothing: folders and files too large to hold are refused before reading.
bool readBytes(const std::string& path, std::string& out)
{
    // Closes the file on each way out; unique_ptr does not call the deleter for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    struct stat info;
    // The size and kind are taken from the open file, not from the path, so they describe the very
    // file that is read. A size of 2147483647 bytes still passes.
    if (file == nullptr || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > std::numeric_limits<int32_t>::max())
        return false;
    out.resize(static_cast<size_t>(info.st_size));
    // Drops the unused tail if fewer bytes arrived than the size promised.
    out.resize(std::fread(out.data(), 1, out.size(), file.get()));
    return std::ferror(file.get()) == 0;
}

} // namespace

// Null stands for failure of any kind: no input, XML that does not parse, a malformed value or an
// unknown top element. An empty dict is not a failure and gives an empty map.
Value parse(const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return Value::Null;
    // The first argument has entities decoded, which undoes what escapedText writes; the second
    // keeps white space inside text as it stands.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!BoundedXml::parse(document, bytes, size, "a property list") || document.RootElement() == nullptr)
        return Value::Null;
    const tinyxml2::XMLElement* top = document.RootElement();
    // The plist wrapper is optional: a document whose root is a dict or array is read directly.
    // Inside the wrapper the first element counts and later ones are ignored.
    if (std::strcmp(top->Name(), "plist") == 0)
        top = top->FirstChildElement();
    Value value;
    if (top == nullptr || readElement(*top, value) != ReadResult::VALUE)
        return Value::Null;
    return value;
}

Value readFile(const std::string& path)
{
    std::string bytes;
    if (path.empty() || !readBytes(path, bytes))
        return Value::Null;
    return parse(bytes.data(), bytes.size());
}

// The order of the calls is the order of the text. The declaration has to come first, and the
// version attribute must be pushed right after its element is opened, before content closes the
// start tag.
std::string serialize(const ValueMap& dictionary)
{
    PlistPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writeDictionary(printer, dictionary);
    printer.CloseElement();
    // CStrSize counts the terminating zero, which does not belong in the string; max keeps the
    // length from going below zero.
    return std::string(printer.CStr(), static_cast<size_t>(std::max(printer.CStrSize() - 1, 0)));
}

// The text is complete before the file is touched. Entries that cannot be written are missing from
// it without making the result false.
bool writeFile(const ValueMap& dictionary, const std::string& path)
{
    const std::string text = serialize(dictionary);
    return FileSystem::writeFileAtomically(path, text.data(), text.size());
}

} // namespace PropertyList
} // namespace tesmo
