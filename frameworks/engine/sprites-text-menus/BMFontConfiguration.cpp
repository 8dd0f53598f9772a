/*
 * Reads a bitmap font's control file, in its text or its binary form, into lookup tables for
 * glyphs, kerning, line height and padding. create makes the object and parseConfigFile loads the
 * bytes, which go to parseBinaryConfigFile when they start with "BMF" and to parseText otherwise.
 * Both forms end in the same addCharacter, addKerning and setImageFileName, so the limits on ids
 * and the first-page rule hold for either. The text helpers work on views into the loaded bytes
 * and give 0 for a number they cannot read. Results gather in the members and are not cleared
 * between parses, so each file needs a new object.
 */
#include "sprites-text-menus/BMFontConfiguration.h"

#include "core/Data.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace tesmo
{

namespace
{

const FileReader kBitmapFontReader("BMFontConfiguration");

constexpr unsigned int kLargestCodeUnit = 0xFFFF;

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The text after "key=" up to the next space (a number read from it stops at a tab too); none when
// the line has no such key. The key must start a word, so "x=" is not found inside "xoffset=".
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key)
{
    size_t from = 0;
    // A hit inside another word, or one without "=", is passed over and the search goes on behind
    // it. With key "x" in "xoffset=3 x=10" the first hit is followed by "o", so the second one
    // gives "10".
    while ((from = line.find(key, from)) != std::string_view::npos)
    {
        const bool startsWord = from == 0 || line[from - 1] == ' ' || line[from - 1] == '\t';
        const size_t afterKey = from + key.size();
        if (startsWord && afterKey < line.size() && line[afterKey] == '=')
        {
            const std::string_view rest = line.substr(afterKey + 1);
            return rest.substr(0, rest.find(' '));
        }
        from = afterKey;
    }
    return std::nullopt;
}

// The number that starts the text (as scanf reads it); 0 when none does or when it does not fit T.
template<class T>
T integerOf(std::string_view text)
{
    // strtoll needs a terminated string, which a view into the file is not. 64 characters are
    // enough for a number and keep the copy small when the rest of the line is long.
    const std::string copy(text.substr(0, 64));
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    // Out-of-range values become 0 instead of wrapping: "40000" read as short gives 0, and so does
    // "-1" read as an unsigned type.
    if (end == copy.c_str() || errno == ERANGE || value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
    {
        return 0;
    }
    return static_cast<T>(value);
}

// The float counterpart of integerOf. strtof also accepts "inf" and "nan" and overflows to
// infinity, so the finite check turns these into 0 before they can reach a glyph's rectangle.
float floatOf(std::string_view text)
{
    const std::string copy(text.substr(0, 64));
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    return end != copy.c_str() && std::isfinite(value) ? value : 0.0f;
}

// A missing key and an unreadable number both give 0; callers that must tell them apart use
// valueOf directly.
template<class T>
T integerAfter(std::string_view line, std::string_view key)
{
    const auto value = valueOf(line, key);
    return value ? integerOf<T>(*value) : 0;
}

// Low byte first, whatever the byte order of the machine: 0x34 0x12 gives 0x1234. The caller has
// to make sure that both bytes are there.
uint16_t readU16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Offsets and kerning amounts may be negative: the bytes 0xFE 0xFF read as 0xFFFE and become -2.
int16_t readS16(const unsigned char* bytes)
{
    return static_cast<int16_t>(readU16(bytes));
}

uint32_t readU32(const unsigned char* bytes)
{
    // Each byte is widened before its shift; a top byte of 0x80 or more, shifted as a plain int,
    // would run into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The "\r" goes too, so that in files with CRLF line ends the last value of a line, such as an
// unquoted page name, does not keep it.
std::string_view withoutTrailingBlanks(std::string_view line)
{
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Letter and kerning lines, nearly all of a font, are read as they stand: a key is found after any
// blank and its number ends at one.
bool readAsItStands(std::string_view line)
{
    const bool letter = startsWith(line, "char") && line.size() > 4 && isBlank(line[4]);
    return letter || startsWith(line, "kerning first");
}

// The line, its trailing blanks dropped already, with its fields parted as the font tools write
// them: tabs, and runs of blanks, read as one space, outside quotes; leading blanks dropped. Most
// lines are written so already, and are left as they are.
std::string_view tidiedLine(std::string_view line, std::string& storage)
{
    // A leading tab is caught by the first test, so only a leading space needs its own. The result
    // views either the line or storage, and in the second case holds only until storage is next
    // changed.
    if (line.find('\t') == std::string_view::npos && line.find("  ") == std::string_view::npos &&
        (line.empty() || line.front() != ' '))
        return line;
    storage.clear();
    bool quoted = false;
    for (const char c : line)
    {
        // Blanks inside quotes are part of a name and stay: two spaces between fields become one,
        // while those in file="a  b.png" are kept.
        quoted = c == '"' ? !quoted : quoted;
        if (quoted || !isBlank(c))
            storage += c;
        else if (!storage.empty() && storage.back() != ' ')
            storage += ' ';
    }
    return storage;
}

// The form of a control file this reader does not read, as its refusal names it; empty for
// anything else.
std::string_view unreadForm(const Data& data)
{
    std::string_view text(reinterpret_cast<const char*>(data.getBytes()),
                          static_cast<size_t>(data.getSize()));
    // A UTF-8 byte order mark may stand before the first character and would hide it from the
    // tests below.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    if (text[first] == '<')
        return "XML";
    if (text[first] == '{' || text[first] == '[')
        return "JSON";
    return {};
}

// The values are the type bytes found in the file, so they must not be renumbered.
enum BinaryBlock : unsigned char
{
    kInfoBlock = 1,
    kCommonBlock = 2,
    kPagesBlock = 3,
    kCharsBlock = 4,
    kKerningBlock = 5,
};

// A block header is one type byte and a four-byte length, which does not count the header itself.
constexpr size_t kBlockHeaderSize = 5;
constexpr size_t kCharRecordSize = 20;
constexpr size_t kKerningRecordSize = 10;
// The four padding bytes lie at 7 to 10, so an info block has to hold at least 11 bytes before
// they may be read.
constexpr size_t kInfoPaddingEnd = 11;

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    auto* configuration = new BMFontConfiguration();
    if (!configuration->parseConfigFile(fntFile))
    {
        // On failure the object is released at once and never enters the autorelease pool, so the
        // caller gets null and owns nothing.
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

// The pointer leads into the vector of definitions, so it holds only until another character is
// added.
const _BMFontDef* BMFontConfiguration::findFontDefinition(unsigned int charID) const
{
    const auto found = _fontDefinitionIndex.find(charID);
    return found != _fontDefinitionIndex.end() ? &_fontDefinitions[found->second] : nullptr;
}

bool BMFontConfiguration::parseConfigFile(const std::string& controlFile)
{
    if (MissingFileLog::refusedAsItIs(controlFile, kBitmapFontReader))
        return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(controlFile);
    const Data data = files->getDataFromFile(fullPath);
    // An absent file is reported as missing; the refusal is logged only when reportIfMissing says
    // it did not deal with the case.
    if (data.isNull())
    {
        if (!MissingFileLog::reportIfMissing(controlFile, kBitmapFontReader.name()))
            MissingFileLog::reportRefused(controlFile, kBitmapFontReader,
                                          "it is empty or cannot be read");
        return false;
    }
    const auto size = static_cast<size_t>(data.getSize());
    // The size test comes first so that memcmp does not read past a file of one or two bytes.
    const bool binary = size >= 3 && std::memcmp(data.getBytes(), "BMF", 3) == 0;
    if (!(binary ? parseBinaryConfigFile(data.getBytes(), size, fullPath)
                 : parseText(std::string_view(reinterpret_cast<const char*>(data.getBytes()), size), fullPath)))
    {
        // The form is looked at only after parsing has failed, and only to word the refusal; it
        // does not change the outcome.
        const std::string_view form = unreadForm(data);
        MissingFileLog::reportRefused(controlFile, kBitmapFontReader,
                                      form.empty()
                                          ? "it is no bitmap font: it defines no character"
                                          : "it is a bitmap font in the " + std::string(form) +
                                                " form, which is not read (save it in the text or binary form)");
        return false;
    }
    // A file cut short at a line end still parses: its count tells.
    if (_lettersDefined < _lettersDeclared)
    {
        // With "chars count=95" and 60 letter lines the font is refused. More letters than
        // declared are accepted, as is a file without a count. The binary parser leaves both
        // counters at 0, so it never ends here.
        MissingFileLog::reportRefused(controlFile, kBitmapFontReader,
                                      "it defines " + std::to_string(_lettersDefined) + " of the " +
                                          std::to_string(_lettersDeclared) + " letters it declares");
        return false;
    }
    return true;
}

bool BMFontConfiguration::parseText(std::string_view text, const std::string& controlFile)
{
    if (text.empty())
        return false;
    // Kept outside the loop so that its memory is reused; line may view it, and is used up before
    // the next round overwrites it.
    std::string tidied;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view raw = withoutTrailingBlanks(text.substr(0, end));
        const std::string_view line = readAsItStands(raw) ? raw : tidiedLine(raw, tidied);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // The order of these tests matters: "chars count=95" also starts with "char", so it has to
        // be caught before the letter test or it would be taken for a character.
        if (startsWith(line, "info face"))
            parseInfoArguments(line);
        else if (startsWith(line, "common lineHeight"))
            parseCommonArguments(line);
        else if (startsWith(line, "page id"))
            parseImageFileName(line, controlFile);
        else if (startsWith(line, "chars c"))
            _lettersDeclared = integerAfter<unsigned int>(line, "count");
        else if (startsWith(line, "char"))
        {
            // Counts lines, not distinct characters: a repeated id, or one that addCharacter
            // leaves out, still counts towards the declared number.
            ++_lettersDefined;
            _BMFontDef definition;
            parseCharacterDefinition(line, definition);
            addCharacter(definition);
        }
        else if (startsWith(line, "kerning first"))
            parseKerningEntry(line);
    }
    return !_characterSet.empty();
}

void BMFontConfiguration::parseInfoArguments(std::string_view line)
{
    const auto value = valueOf(line, "padding");
    if (!value)
        return;
    // The file lists the sides as top, right, bottom, left, which is not the order of the struct's
    // fields. "padding=1,2,3,4" gives top 1, right 2, bottom 3 and left 4; a shorter list leaves
    // the remaining sides as they were.
    int* const sides[] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
    std::string_view rest = *value;
    for (int* side : sides)
    {
        *side = integerOf<int>(rest);
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
}

void BMFontConfiguration::parseCommonArguments(std::string_view line)
{
    if (const auto value = valueOf(line, "lineHeight"))
        _commonHeight = integerOf<int>(*value);
}

void BMFontConfiguration::parseImageFileName(std::string_view line, const std::string& controlFile)
{
    // A quoted name may contain spaces, which valueOf would cut at, so it is taken from between
    // the quotes. Without a closing quote the line is ignored, and a later page line can still
    // give the name.
    const size_t open = line.find('"');
    if (open == std::string_view::npos)
    {
        // Some tools leave a name without spaces unquoted.
        if (const auto name = valueOf(line, "file"); name && !name->empty())
            setImageFileName(std::string(*name), controlFile);
        return;
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos)
        return;
    setImageFileName(std::string(line.substr(open + 1, close - open - 1)), controlFile);
}

void BMFontConfiguration::setImageFileName(const std::string& name, const std::string& controlFile)
{
    if (_pageRead)
        return;
    // Set before the name is resolved, so a first page whose name is refused still counts as the
    // page: _atlasName stays empty and no later page replaces it.
    _pageRead = true;
    // Page names come with downloadable fonts: they may only name files inside the resource folders.
    _atlasName = utils::referencedFileBeside(controlFile, name, "BMFontConfiguration");
}

void BMFontConfiguration::parseCharacterDefinition(std::string_view line, _BMFontDef& characterDefinition)
{
    characterDefinition.charID = integerAfter<uint32_t>(line, "id");
    // Position and size are read as floats because Rect takes them so; a missing key gives 0.
    const auto number = [&](std::string_view key)
    {
        const auto value = valueOf(line, key);
        return value ? floatOf(*value) : 0.0f;
    };
    characterDefinition.rect = Rect(number("x"), number("y"), number("width"), number("height"));
    characterDefinition.xOffset = integerAfter<short>(line, "xoffset");
    characterDefinition.yOffset = integerAfter<short>(line, "yoffset");
    characterDefinition.xAdvance = integerAfter<short>(line, "xadvance");
}

void BMFontConfiguration::parseKerningEntry(std::string_view line)
{
    // Read as signed so that a negative id can be seen and dropped. Read as unsigned it would come
    // back as 0, and the pair would be stored for character 0.
    const int first = integerAfter<int>(line, "first");
    const int second = integerAfter<int>(line, "second");
    const int amount = integerAfter<int>(line, "amount");
    if (first < 0 || second < 0)
        return;
    addKerning(static_cast<uint32_t>(first), static_cast<uint32_t>(second), amount);
}

void BMFontConfiguration::addCharacter(const _BMFontDef& definition)
{
    if (definition.charID > kLargestCodeUnit)
        return;
    // The size before the push is the index the new definition will get. When the id is known
    // already, emplace changes nothing and the old slot is overwritten, so order and indices stay
    // valid.
    const auto [entry, inserted] = _fontDefinitionIndex.emplace(definition.charID, _fontDefinitions.size());
    if (inserted)
        _fontDefinitions.push_back(definition);
    else
        _fontDefinitions[entry->second] = definition;
    _characterSet.insert(definition.charID);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int amount)
{
    // Larger ids would lose their upper bits in the key and fall onto another pair. Within the
    // limit each pair has its own key: 65 and 86 give 0x00410056. A repeated pair keeps the last
    // amount.
    if (first > kLargestCodeUnit || second > kLargestCodeUnit)
        return;
    _kerningDictionary[kerningKey(first, second)] = amount;
}

bool BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                const std::string& controlFile)
{
    // Blocks start after "BMF" and one more byte, which is not checked. The loop tests position
    // against size first because the subtraction is unsigned and would wrap for shorter data.
    size_t position = 4;
    while (position <= size && size - position >= kBlockHeaderSize)
    {
        const unsigned char type = data[position];
        const size_t blockSize = readU32(data + position + 1);
        position += kBlockHeaderSize;
        // Compared with what is left rather than by adding to position, which could overflow. With
        // 35 bytes left, a block of 40 ends the parse, and the blocks before it are kept.
        if (blockSize > size - position)
            break;
        parseBinaryBlock(type, data + position, blockSize, controlFile);
        position += blockSize;
    }
    return !_characterSet.empty();
}

void BMFontConfiguration::parseBinaryBlock(unsigned char type, const unsigned char* block, size_t size,
                                           const std::string& controlFile)
{
    switch (type)
    {
    case kInfoBlock:
        if (size >= kInfoPaddingEnd)
        {
            _padding.top = block[7];
            _padding.right = block[8];
            _padding.bottom = block[9];
            _padding.left = block[10];
        }
        break;
    case kCommonBlock:
        if (size >= 2)
            _commonHeight = readU16(block);
        break;
    case kPagesBlock:
        // The block may hold several names, each ended by a zero byte; strnlen takes the first and
        // stops at the block's end if no zero comes.
        setImageFileName(std::string(reinterpret_cast<const char*>(block), strnlen(reinterpret_cast<const char*>(block), size)),
                         controlFile);
        break;
    case kCharsBlock:
        // Only whole records are read: a block of 50 bytes gives those at 0 and 20, and the last
        // 10 bytes are ignored.
        for (size_t record = 0; record + kCharRecordSize <= size; record += kCharRecordSize)
        {
            const unsigned char* fields = block + record;
            _BMFontDef definition;
            definition.charID = readU32(fields);
            definition.rect = Rect(readU16(fields + 4), readU16(fields + 6), readU16(fields + 8), readU16(fields + 10));
            definition.xOffset = readS16(fields + 12);
            definition.yOffset = readS16(fields + 14);
            definition.xAdvance = readS16(fields + 16);
            addCharacter(definition);
        }
        break;
    case kKerningBlock:
        for (size_t record = 0; record + kKerningRecordSize <= size; record += kKerningRecordSize)
        {
            // Two four-byte ids followed by a signed two-byte amount.
            const unsigned char* fields = block + record;
            addKerning(readU32(fields), readU32(fields + 4), readS16(fields + 8));
        }
        break;
    default:
        break;
    }
}

} // namespace tesmo
