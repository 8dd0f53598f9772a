#include "editor-support/studio/StudioJson.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>

namespace studio
{

namespace
{

// Hands the parser's events to the document, refusing one level too deep.
class DepthLimitedBuilder
{
public:
    explicit DepthLimitedBuilder(rapidjson::Document& document)
        : _document(document)
    {
    }

    bool Null() { return _document.Null(); }
    bool Bool(bool value) { return _document.Bool(value); }
    bool Int(int value) { return _document.Int(value); }
    bool Uint(unsigned value) { return _document.Uint(value); }
    bool Int64(int64_t value) { return _document.Int64(value); }
    bool Uint64(uint64_t value) { return _document.Uint64(value); }
    bool Double(double value) { return _document.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    bool StartObject() { return enter() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --_depth;
        return _document.EndObject(count);
    }
    bool StartArray() { return enter() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --_depth;
        return _document.EndArray(count);
    }

private:
    bool enter() { return ++_depth <= kStudioJsonMaxDepth; }

    rapidjson::Document& _document;
    int _depth = 0;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkLength = sizeof(kByteOrderMark) - 1;

} // namespace

bool parseStudioJson(rapidjson::Document& document, const char* text, size_t length)
{
    document.SetNull();
    if (text == nullptr)
        return false;
    if (length >= kByteOrderMarkLength && std::memcmp(text, kByteOrderMark, kByteOrderMarkLength) == 0)
    {
        text += kByteOrderMarkLength;
        length -= kByteOrderMarkLength;
    }
    rapidjson::MemoryStream stream(text, length);
    bool parsed = false;
    auto parse = [&](rapidjson::Document& target)
    {
        DepthLimitedBuilder builder(target);
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(stream, builder)
                      .IsError();
        return parsed;
    };
    document.Populate(parse);
    if (!parsed)
        document.SetNull();
    return parsed;
}

} // namespace studio
