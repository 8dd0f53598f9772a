/*
 * Turns JSON text, or a file holding it, into a rapidjson document while limiting how deeply it
 * may nest. The file path first consults the log of missing and refused files, then reads the
 * bytes and shares one parsing routine with the text path. During a parse the reader's events pass
 * through a builder that counts open arrays and objects.
 */
#include "editor-support/studio/StudioJson.h"

#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <string>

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

    // Scalars and keys go straight through, since only opening an array or object adds a level.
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
    // The level is counted first, so a refused object never reaches the document. Returning false
    // makes the reader stop.
    bool StartObject() { return enter() && _document.StartObject(); }
    // Still true after a refusal: the reader stops there, so no closing event lowers the count
    // again.
    bool wentTooDeep() const { return _depth > kStudioJsonMaxDepth; }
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
    // Counts before comparing: the 256th open level passes, the 257th is refused.
    bool enter() { return ++_depth <= kStudioJsonMaxDepth; }

    rapidjson::Document& _document;
    int _depth = 0;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// The array's size includes its closing NUL, so 4 - 1 leaves the 3 bytes of the mark.
constexpr size_t kByteOrderMarkLength = sizeof(kByteOrderMark) - 1;

// Parses as parseStudioJson does; on failure says why, with the byte where the parse stopped.
bool parseStudioJsonSayingWhy(rapidjson::Document& document, const char* text, size_t length, std::string& why)
{
    document.SetNull();
    if (text == nullptr)
    {
        why = "no text";
        return false;
    }
    // The length is tested first so that the comparison stays inside short texts. Offsets in error
    // messages count from after a skipped mark.
    if (length >= kByteOrderMarkLength && std::memcmp(text, kByteOrderMark, kByteOrderMarkLength) == 0)
    {
        text += kByteOrderMarkLength;
        length -= kByteOrderMarkLength;
    }
    rapidjson::MemoryStream stream(text, length);
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto parse = [&](rapidjson::Document& target)
    {
        DepthLimitedBuilder builder(target);
        rapidjson::Reader reader;
        // The iterative parser keeps its nesting on its own heap stack, so deep input does not use
        // up the call stack.
        result = reader.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(stream, builder);
        tooDeep = builder.wentTooDeep();
        return !result.IsError();
    };
    document.Populate(parse);
    if (!result.IsError())
        return true;
    document.SetNull();
    // A refusal by the builder reaches the result only as a general termination error, so the
    // depth is asked for separately.
    why = tooDeep ? "nested deeper than " + std::to_string(kStudioJsonMaxDepth) + " levels"
                  : std::string(rapidjson::GetParseError_En(result.Code()));
    why += " (byte " + std::to_string(result.Offset()) + ")";
    return false;
}

} // namespace

bool parseStudioJson(rapidjson::Document& document, const char* text, size_t length)
{
    std::string ignored;
    return parseStudioJsonSayingWhy(document, text, length, ignored);
}

bool readStudioJsonFile(rapidjson::Document& document, const std::string& fileName, const tesmo::FileReader& askedBy)
{
    document.SetNull();
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    if (tesmo::MissingFileLog::reportIfMissing(fileName, askedBy.name()))
        return false;
    // Kept by reader: a layout a scene's reader refused is still named by the layout reader.
    const std::string fullPath = files->fullPathForFilename(fileName);
    if (tesmo::MissingFileLog::refusedAsItIs(fullPath, askedBy))
        return false;
    const std::string text = files->getStringFromFile(fullPath);
    std::string why;
    if (parseStudioJsonSayingWhy(document, text.data(), text.size(), why))
        return true;
    // Logged under the full path, the same name refusedAsItIs is asked about above; the two must
    // stay alike.
    tesmo::MissingFileLog::reportUndecodable(fullPath, askedBy, "cannot be read as JSON: " + why);
    return false;
}

} // namespace studio
