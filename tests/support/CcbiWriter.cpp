/*
 * Turns a document of sequences and nodes into CCBI bytes and writes such bytes to a file. The
 * encoder at the bottom packs bits from the low end of each byte and starts larger values on a
 * fresh byte. Above it, small builders express property values as lists of atoms, which the
 * document writer sends to the encoder one by one. Encoding walks the document twice over one
 * shared string table: the first walk fills the table and its output is dropped, the second finds
 * every string already there. The header and the table then go out ahead of the body, which refers
 * to strings by index.
 */
#include "support/CcbiWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace tesmo::test
{

// _bit is the next free position in the last byte, and 0 means that a new byte must be opened
// first. The bits 1, 0, 1 give the byte 5; after the eighth bit the position wraps to 0.
void CcbiEncoder::bit(bool value)
{
    if (_bit == 0)
        _bytes.push_back(0);
    if (value)
        _bytes.back() |= static_cast<uint8_t>(1u << _bit);
    _bit = (_bit + 1) % 8;
}

void CcbiEncoder::align()
{
    // Nothing is written here: the unused high bits of the last byte are already 0, and the next
    // bit opens a new byte. Aligning twice is harmless.
    _bit = 0;
}

void CcbiEncoder::byte(uint8_t value)
{
    // Without this, bits still to come would land in the byte pushed here instead of the one they
    // began in.
    align();
    _bytes.push_back(value);
}

// Writes n zeros, a one, then the low n bits from high to low, where n is the position of the
// highest set bit. For 5, n is 2 and the bits 0, 0, 1, 0, 1 pack into the byte 0x14. The value
// must be at least 1, as 0 would give the same single bit as 1.
void CcbiEncoder::code(uint64_t v)
{
    align();
    int n = 0;
    // The bound of 63 keeps the shift below 64, the width of the type.
    while (n < 63 && (v >> (n + 1)) != 0)
        ++n;
    for (int i = 0; i < n; ++i)
        bit(false);
    bit(true);
    for (int i = n - 1; i >= 0; --i)
        bit(((v >> i) & 1) != 0);
    align();
}

void CcbiEncoder::sint(int32_t value)
{
    // Widened first so that doubling cannot overflow. Zero becomes 1, -1 becomes 2, 1 becomes 3
    // and -2 becomes 4, so the code is never 0.
    const int64_t s = value;
    code(s >= 0 ? static_cast<uint64_t>(2 * s + 1) : static_cast<uint64_t>(-2 * s));
}

void CcbiEncoder::real(float value)
{
    // Negative zero compares equal to zero, so the sign is checked as well; it then takes the full
    // form below and keeps its sign.
    if (value == 0.0f && !std::signbit(value))
        return byte(0);
    if (value == 1.0f)
        return byte(1);
    if (value == -1.0f)
        return byte(2);
    if (value == 0.5f)
        return byte(3);
    // Tag 5 announces the four raw bytes of the float, lowest first: 1.5 is written as 05 00 00 C0
    // 3F.
    byte(5);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i)
        _bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// real() does not choose this form by itself, so callers ask for it. The value 3 becomes the tag 4
// and then 0x1C, the code of 7.
void CcbiEncoder::wholeReal(int32_t value)
{
    byte(4);
    sint(value);
}

void CcbiEncoder::string(const std::string& text)
{
    align();
    // The length takes two bytes, high byte first, unlike the floats, and no terminator follows. A
    // text must therefore stay within 65535 bytes.
    _bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
    _bytes.push_back(static_cast<uint8_t>(text.size() & 0xff));
    _bytes.insert(_bytes.end(), text.begin(), text.end());
}

void CcbiEncoder::raw(const std::vector<uint8_t>& bytes)
{
    // The block has to begin on a byte boundary so that the bits packed inside it keep their
    // places.
    align();
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
}

namespace ccbi
{

namespace
{

// A double holds every 32-bit integer and every float exactly, so one number field serves all the
// numeric kinds.
CcbiAtom atom(CcbiAtom::Kind kind, double number)
{
    return CcbiAtom{kind, number, {}};
}
CcbiAtom cached(const std::string& text)
{
    return CcbiAtom{CcbiAtom::Kind::Cached, 0, text};
}
CcbiAtom r(float value)
{
    return atom(CcbiAtom::Kind::Real, value);
}

} // namespace

// Atoms are written in the order listed, so the order in these builders is the order in the file.
CcbiValue position(float x, float y, int type)
{
    return {r(x), r(y), atom(CcbiAtom::Kind::Uint, type)};
}
CcbiValue size(float width, float height, int type)
{
    return {r(width), r(height), atom(CcbiAtom::Kind::Uint, type)};
}
CcbiValue point(float x, float y)
{
    return {r(x), r(y)};
}
CcbiValue scaleLock(float x, float y, int type)
{
    return {r(x), r(y), atom(CcbiAtom::Kind::Uint, type)};
}
CcbiValue real(float value)
{
    return {r(value)};
}
CcbiValue floatScale(float value, int type)
{
    return {r(value), atom(CcbiAtom::Kind::Uint, type)};
}
CcbiValue integer(int value)
{
    return {atom(CcbiAtom::Kind::Sint, value)};
}
CcbiValue pair(float first, float second)
{
    return {r(first), r(second)};
}
CcbiValue check(bool value)
{
    return {atom(CcbiAtom::Kind::Bool, value ? 1 : 0)};
}
CcbiValue spriteFrame(const std::string& sheet, const std::string& frame)
{
    return {cached(sheet), cached(frame)};
}
CcbiValue text(const std::string& value)
{
    return {cached(value)};
}
CcbiValue byte(uint8_t value)
{
    return {atom(CcbiAtom::Kind::Byte, value)};
}
CcbiValue color3(uint8_t red, uint8_t green, uint8_t blue)
{
    return {atom(CcbiAtom::Kind::Byte, red), atom(CcbiAtom::Kind::Byte, green),
            atom(CcbiAtom::Kind::Byte, blue)};
}
CcbiValue color4Var(const std::vector<float>& eight)
{
    CcbiValue value;
    // Takes as many components as it is given and writes no count, so the caller answers for the
    // number.
    for (float component : eight)
        value.push_back(r(component));
    return value;
}
CcbiValue flip(bool x, bool y)
{
    return {atom(CcbiAtom::Kind::Bool, x ? 1 : 0), atom(CcbiAtom::Kind::Bool, y ? 1 : 0)};
}
CcbiValue blend(uint32_t source, uint32_t destination)
{
    return {atom(CcbiAtom::Kind::Uint, source), atom(CcbiAtom::Kind::Uint, destination)};
}
CcbiValue animation(const std::string& file, const std::string& name)
{
    return {cached(file), cached(name)};
}
CcbiValue block(const std::string& selector, int target)
{
    // The target is written even when it is 0, unlike a node's member name, which is left out in
    // that case.
    return {cached(selector), atom(CcbiAtom::Kind::Uint, target)};
}
CcbiValue blockControl(const std::string& selector, int target, int events)
{
    return {cached(selector), atom(CcbiAtom::Kind::Uint, target), atom(CcbiAtom::Kind::Uint, events)};
}

} // namespace ccbi

namespace
{

// Writes the body once to learn the strings, then for real.
class DocumentWriter
{
public:
    explicit DocumentWriter(std::vector<std::string>& cache) : _cache(cache) {}

    // Strings are numbered by first appearance and never removed, so an index stays valid: "a",
    // "b", "a" give 0, 1, 0.
    uint32_t index(const std::string& text)
    {
        auto found = std::find(_cache.begin(), _cache.end(), text);
        if (found != _cache.end())
            return static_cast<uint32_t>(found - _cache.begin());
        _cache.push_back(text);
        return static_cast<uint32_t>(_cache.size() - 1);
    }

    // Neither the kind nor the number of atoms is written; a reader has to know them from the
    // property's type, which precedes the value.
    void value(const CcbiValue& value)
    {
        for (const CcbiAtom& atom : value)
        {
            switch (atom.kind)
            {
            case CcbiAtom::Kind::Real:
                out.real(static_cast<float>(atom.number));
                break;
            case CcbiAtom::Kind::Byte:
                out.byte(static_cast<uint8_t>(atom.number));
                break;
            case CcbiAtom::Kind::Bool:
                out.boolean(atom.number != 0);
                break;
            case CcbiAtom::Kind::Uint:
                out.uint(static_cast<uint32_t>(atom.number));
                break;
            case CcbiAtom::Kind::Sint:
                out.sint(static_cast<int32_t>(atom.number));
                break;
            case CcbiAtom::Kind::Cached:
                out.uint(index(atom.text));
                break;
            }
        }
    }

    void sequences(const CcbiDocument& document)
    {
        out.uint(static_cast<uint32_t>(document.sequences.size()));
        for (const CcbiSequence& sequence : document.sequences)
        {
            out.real(sequence.duration);
            out.uint(index(sequence.name));
            out.uint(static_cast<uint32_t>(sequence.id));
            // Coded as signed, like autoPlay below, so negative values can be stored.
            out.sint(sequence.chained);
            out.uint(static_cast<uint32_t>(sequence.callbacks.size()));
            for (const CcbiCallbackKey& key : sequence.callbacks)
            {
                out.real(key.time);
                out.uint(index(key.name));
                out.uint(static_cast<uint32_t>(key.target));
            }
            out.uint(static_cast<uint32_t>(sequence.sounds.size()));
            for (const CcbiSoundKey& key : sequence.sounds)
            {
                out.real(key.time);
                out.uint(index(key.file));
                out.real(key.pitch);
                out.real(key.pan);
                out.real(key.gain);
            }
        }
        out.sint(document.autoPlay);
    }

    // Writes a node before its children, depth first, with each list preceded by its length.
    void node(const CcbiNode& node, bool jsControlled)
    {
        out.uint(index(node.className));
        // Present only in documents whose header sets the same flag, so one flag has to hold for
        // the whole tree.
        if (jsControlled)
            out.uint(index(node.controller));
        out.uint(static_cast<uint32_t>(node.memberTarget));
        if (node.memberTarget != 0)
            out.uint(index(node.memberName));
        out.uint(static_cast<uint32_t>(node.animated.size()));
        for (const auto& [id, properties] : node.animated)
        {
            out.uint(static_cast<uint32_t>(id));
            out.uint(static_cast<uint32_t>(properties.size()));
            for (const CcbiAnimatedProperty& property : properties)
            {
                out.uint(index(property.name));
                out.uint(static_cast<uint32_t>(property.type));
                out.uint(static_cast<uint32_t>(property.keyframes.size()));
                for (const CcbiKeyframe& keyframe : property.keyframes)
                {
                    out.real(keyframe.time);
                    out.uint(static_cast<uint32_t>(keyframe.easing));
                    // Only easings 2 to 7 carry an option; with easing 1, an option set on the
                    // keyframe is not written.
                    if (keyframe.easing >= 2 && keyframe.easing <= 7)
                        out.real(keyframe.option);
                    value(keyframe.value);
                }
            }
        }
        out.uint(static_cast<uint32_t>(node.properties.size()));
        // Both counts come before either list, and the regular properties go first, so the first
        // count marks where the extra ones begin.
        out.uint(static_cast<uint32_t>(node.extraProperties.size()));
        for (const auto* list : {&node.properties, &node.extraProperties})
        {
            for (const CcbiProperty& property : *list)
            {
                out.uint(static_cast<uint32_t>(property.type));
                out.uint(index(property.name));
                out.byte(static_cast<uint8_t>(property.platform));
                value(property.value);
            }
        }
        out.uint(static_cast<uint32_t>(node.children.size()));
        for (const CcbiNode& child : node.children)
            this->node(child, jsControlled);
    }

    CcbiEncoder out;

private:
    std::vector<std::string>& _cache;
};

} // namespace

std::vector<uint8_t> CcbiDocument::encode() const
{
    std::vector<std::string> cache;
    {
        // This writer's output ends with the block; only the filled cache remains.
        DocumentWriter first(cache);
        first.sequences(*this);
        first.node(root, jsControlled);
    }
    DocumentWriter body(cache);
    body.sequences(*this);
    body.node(root, jsControlled);

    CcbiEncoder head;
    // The lowest byte goes first, so 0x01020304 would be written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        head.byte(static_cast<uint8_t>(magic >> (8 * i)));
    head.uint(static_cast<uint32_t>(version));
    head.boolean(jsControlled);
    head.uint(static_cast<uint32_t>(cache.size()));
    for (const std::string& text : cache)
        head.string(text);
    head.raw(body.out.bytes());
    return head.bytes();
}

bool writeCcbiFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // If the file could not be opened, the stream has already failed, this write does nothing, and
    // the function returns false.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace tesmo::test
