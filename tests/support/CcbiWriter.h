#pragma once

// Writes ".ccbi" Builder documents for the tests: the bit-coded integers, typed floats, strings
// and the string cache, the header, sequences with their channels, and node records with their
// properties and keyframes. Knobs give broken output (another magic or version).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

// The primitive codings, appended to one byte buffer.
class CcbiEncoder
{
public:
    void byte(uint8_t value);
    void boolean(bool value) { byte(value ? 1 : 0); }
    // A bit code of v (at least 1): n zero bits, a one, then the low n bits of v, high first.
    void code(uint64_t v);
    void uint(uint32_t value) { code(uint64_t{value} + 1); }
    void sint(int32_t value);
    // 0, 1, -1 and 0.5 take their one-byte forms, every other value type 5 and four bytes.
    void real(float value);
    // Type 4: a whole number as a signed integer.
    void wholeReal(int32_t value);
    void string(const std::string& text);
    void raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return _bytes; }

private:
    void bit(bool value);
    void align();

    std::vector<uint8_t> _bytes;
    int _bit = 0;
};

// One field of a value: how it is coded.
struct CcbiAtom
{
    enum class Kind
    {
        Real,
        Byte,
        Bool,
        Uint,
        Sint,
        Cached
    };
    Kind kind;
    double number = 0;
    std::string text;
};
using CcbiValue = std::vector<CcbiAtom>;

// Values by property type.
namespace ccbi
{
CcbiValue position(float x, float y, int type = 0);
CcbiValue size(float width, float height, int type = 0);
CcbiValue point(float x, float y);
CcbiValue scaleLock(float x, float y, int type = 0);
CcbiValue real(float value);
CcbiValue floatScale(float value, int type = 0);
CcbiValue integer(int value);
CcbiValue pair(float first, float second);
CcbiValue check(bool value);
CcbiValue spriteFrame(const std::string& sheet, const std::string& frame);
CcbiValue text(const std::string& value);
CcbiValue byte(uint8_t value);
CcbiValue color3(uint8_t r, uint8_t g, uint8_t b);
CcbiValue color4Var(const std::vector<float>& eight);
CcbiValue flip(bool x, bool y);
CcbiValue blend(uint32_t source, uint32_t destination);
CcbiValue animation(const std::string& file, const std::string& name);
CcbiValue block(const std::string& selector, int target);
CcbiValue blockControl(const std::string& selector, int target, int events);

// Property type numbers.
enum Type
{
    Position = 0,
    Size,
    Point,
    PointLock,
    ScaleLock,
    Degrees,
    Integer,
    Float,
    FloatVar,
    Check,
    SpriteFrame,
    Texture,
    Byte,
    Color3,
    Color4FVar,
    Flip,
    BlendFunc,
    FntFile,
    Text,
    FontTTF,
    IntegerLabeled,
    Block,
    Animation,
    CCBFile,
    String,
    BlockControl,
    FloatScale,
    FloatXY
};
} // namespace ccbi

struct CcbiProperty
{
    int type;
    std::string name;
    CcbiValue value;
    int platform = 0;
};

struct CcbiKeyframe
{
    float time;
    CcbiValue value; // the keyframe form: [x, y] pairs, one float, bool, byte, colour, or a frame
    int easing = 1;
    float option = 0.0f;
};

struct CcbiAnimatedProperty
{
    std::string name;
    int type;
    std::vector<CcbiKeyframe> keyframes;
};

struct CcbiNode
{
    std::string className = "CCNode";
    std::string controller;
    int memberTarget = 0;
    std::string memberName;
    // Sequence id to the properties it animates.
    std::map<int, std::vector<CcbiAnimatedProperty>> animated;
    std::vector<CcbiProperty> properties;
    std::vector<CcbiProperty> extraProperties;
    std::vector<CcbiNode> children;
};

struct CcbiCallbackKey
{
    float time;
    std::string name;
    int target;
};

struct CcbiSoundKey
{
    float time;
    std::string file;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

struct CcbiSequence
{
    CcbiSequence(float duration = 1.0f, std::string name = {}, int id = 0, int chained = -1,
                 std::vector<CcbiCallbackKey> callbacks = {}, std::vector<CcbiSoundKey> sounds = {})
        : duration(duration), name(std::move(name)), id(id), chained(chained),
          callbacks(std::move(callbacks)), sounds(std::move(sounds))
    {
    }

    float duration = 1.0f;
    std::string name;
    int id = 0;
    int chained = -1;
    std::vector<CcbiCallbackKey> callbacks;
    std::vector<CcbiSoundKey> sounds;
};

struct CcbiDocument
{
    uint32_t magic = 0x63636269;
    int version = 5;
    bool jsControlled = false;
    std::vector<CcbiSequence> sequences;
    int autoPlay = -1;
    CcbiNode root;

    std::vector<uint8_t> encode() const;
};

// Writes the bytes to path; false when it cannot.
bool writeCcbiFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tesmo::test
