// The primitive codings and the header, sequence and keyframe records of a document.

#include "core/Log.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/CCBSequence.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cmath>
#include <cstring>

using tesmo::Value;

namespace builder
{

namespace
{

constexpr uint32_t kMagic = 0x63636269; // "ibcc" read as a little-endian word
constexpr int kMaxLeadingZeros = 31;    // a longer code would not fit 32 bits

// A channel of key frames: their count, then each frame's time followed by what readValue reads.
// Null when there are none.
template <typename ReadValue>
CCBSequenceProperty* readKeyframeChannel(CCBReader& reader, ReadValue&& readValue)
{
    // A zero count and a count that broke the document both end in null here, so callers tell them
    // apart with isBroken().
    const unsigned int count = reader.readCount();
    if (count == 0)
        return nullptr;
    auto* channel = new CCBSequenceProperty();
    channel->autorelease();
    for (unsigned int i = 0; i < count && !reader.isBroken(); ++i)
    {
        auto* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        // The time is read before readValue runs because that is the stored order, and both move
        // the same cursor.
        keyframe->setTime(reader.readFloat());
        keyframe->setValue(readValue());
        channel->getKeyframes().pushBack(keyframe);
    }
    // When the document breaks midway the channel still comes back with the frames read so far;
    // the callers then report the failure through isBroken().
    return channel;
}

} // namespace

// Resets the cursors and this document's own failure marks; the string cache and the shared
// context stay as they are. With null data _bytes is null, so has() refuses every read.
void CCBReader::attachData(std::shared_ptr<tesmo::Data> data)
{
    _data = std::move(data);
    _bytes = _data ? _data->getBytes() : nullptr;
    _currentByte = 0;
    _currentBit = 0;
    _broken = false;
    _unbuilt = false;
    _unbuiltBecause.clear();
}

void CCBReader::markBroken()
{
    _broken = true;
}

void CCBReader::markUnbuilt(const std::string& why)
{
    // The first cause stands: bytes that broke the read before keep it a refusal of the file.
    if (_broken)
        return;
    // _broken is set here too, so loops that stop on isBroken() also stop for this cause; _unbuilt
    // only records the difference.
    _broken = true;
    _unbuilt = true;
    _unbuiltBecause = why;
}

bool CCBReader::takeParticles(int count)
{
    if (_context == nullptr || _context->particles.take(count, "a particle node"))
        return true;
    markUnbuilt();
    return false;
}

bool CCBReader::isBroken() const
{
    // A failure recorded in the shared context stops this document too, even when its own bytes
    // are good.
    return _broken || (_context && _context->broken);
}

bool CCBReader::has(int32_t bytes) const
{
    if (_bytes == nullptr || !_data || _currentByte < 0)
        return false;
    // Counts whole bytes from the cursor and ignores _currentBit. Comparing with the bytes left,
    // instead of adding to the cursor, keeps a large request from overflowing.
    return bytes <= _data->getSize() - _currentByte;
}

bool CCBReader::getBit()
{
    if (!has(1))
    {
        markBroken();
        return false;
    }
    // Bits come lowest first: a byte of 0x05 gives 1, 0, 1 and then five zeros.
    const bool bit = (_bytes[_currentByte] & (1 << _currentBit)) != 0;
    if (++_currentBit >= 8)
    {
        _currentBit = 0;
        ++_currentByte;
    }
    return bit;
}

// Decodes a variable-length number: n zero bits, a one, then n more bits, highest first, so that
// current is 2^n plus those bits. The byte 0x14 starts with the bits 0, 0, 1, 0, 1, so n is 2 and
// current is 5, which means 4 unsigned and 2 signed.
int CCBReader::readInt(bool isSigned)
{
    int leadingZeros = 0;
    while (!getBit())
    {
        // Past the end getBit() returns false, just like a zero bit, so the isBroken() test is
        // what stops the loop there.
        if (isBroken() || ++leadingZeros > kMaxLeadingZeros)
        {
            markBroken();
            return 0;
        }
    }
    uint64_t current = 0;
    for (int i = leadingZeros - 1; i >= 0; --i)
    {
        if (getBit())
            current |= uint64_t{1} << i;
    }
    current |= uint64_t{1} << leadingZeros;
    // A number takes whole bytes: leftover bits are skipped, because readByte() and the other byte
    // reads look at _currentByte alone. A code that ended on an eighth bit has already moved on.
    if (_currentBit != 0)
    {
        _currentBit = 0;
        ++_currentByte;
    }
    // Bits missing at the end were taken as zeros, so current would be a wrong number.
    if (isBroken())
        return 0;
    // Unsigned values are stored one higher, since current is at least 1. Signed values alternate:
    // 1, 2, 3, 4, 5 mean 0, -1, 1, -2, 2.
    int64_t value = 0;
    if (!isSigned)
        value = static_cast<int64_t>(current) - 1;
    else if (current % 2 == 1)
        value = static_cast<int64_t>((current - 1) / 2);
    else
        value = -static_cast<int64_t>(current / 2);
    // The largest unsigned value, 4294967294, wraps to -2 here. readCount() casts it back to
    // unsigned, and readCachedString() turns negative indexes away.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

unsigned char CCBReader::readByte()
{
    if (!has(1))
    {
        markBroken();
        return 0;
    }
    return _bytes[_currentByte++];
}

bool CCBReader::readBool()
{
    return readByte() != 0;
}

float CCBReader::readFloat()
{
    // The first byte selects the form: 0 to 3 are constants with nothing after them, 4 is followed
    // by a signed readInt() number, and other values by four raw bytes.
    const unsigned char type = readByte();
    switch (type)
    {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        return -1.0f;
    case 3:
        return 0.5f;
    case 4:
        return static_cast<float>(readInt(true));
    default:
        break;
    }
    if (!has(4))
    {
        markBroken();
        return 0.0f;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, _bytes + _currentByte, 4);
    _currentByte += 4;
    // Shifts make the stored order little-endian on any host: 00 00 80 3F becomes 0x3F800000,
    // which is 1.0.
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    if (std::isfinite(value))
        return value;
    // No editor writes these; taken as they are they would put nodes and timings at NaN for good.
    if (!_nonFiniteLogged)
        tesmo::log("CCBReader: the document holds non-finite numbers; they are read as 0");
    _nonFiniteLogged = true;
    return 0.0f;
}

std::string CCBReader::readUTF8()
{
    if (!has(2))
    {
        markBroken();
        return {};
    }
    // The length is big-endian, unlike the magic word and raw floats: 01 02 means 258 bytes.
    const int size = (_bytes[_currentByte] << 8) | _bytes[_currentByte + 1];
    _currentByte += 2;
    if (!has(size))
    {
        markBroken();
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(_bytes + _currentByte);
    // The cursor passes the full stored length even when the text is cut at a zero byte, so the
    // next read starts in the right place.
    _currentByte += size;
    return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

std::string CCBReader::readCachedString()
{
    const int index = readInt(false);
    if (isBroken() || index < 0 || static_cast<size_t>(index) >= _stringCache.size())
    {
        markBroken();
        return {};
    }
    const std::string& text = _stringCache[static_cast<size_t>(index)];
    // The size is charged before the copy is made. Running out is a bound of the whole read and
    // not bad bytes, hence markUnbuilt().
    if (_context != nullptr && !_context->usedText.take(text.size()))
    {
        markUnbuilt();
        return {};
    }
    return text;
}

std::string CCBReader::readLaidOutText()
{
    // The text counts against two budgets, usedText in this call and laidOutText below. If the
    // call fails, text is already empty.
    std::string text = readCachedString();
    if (isBroken() || _context == nullptr || _context->laidOutText.take(text.size()))
        return text;
    markUnbuilt();
    return {};
}

unsigned int CCBReader::readCount()
{
    // The cast restores counts that readInt() wrapped to a negative int, so they fail the
    // comparison below. With 10 bytes left, a count of 11 breaks the document.
    const auto count = static_cast<unsigned int>(readInt(false));
    // Every element takes at least one byte.
    if (isBroken() || !_data || count > static_cast<unsigned int>(_data->getSize() - _currentByte))
    {
        markBroken();
        return 0;
    }
    return count;
}

// Needs attachData() first. A short buffer, a wrong magic word or another version returns false
// without marking the document broken.
bool CCBReader::readHeader()
{
    if (_bytes == nullptr || !has(4))
        return false;
    const uint32_t magic = static_cast<uint32_t>(_bytes[_currentByte]) |
                           (static_cast<uint32_t>(_bytes[_currentByte + 1]) << 8) |
                           (static_cast<uint32_t>(_bytes[_currentByte + 2]) << 16) |
                           (static_cast<uint32_t>(_bytes[_currentByte + 3]) << 24);
    _currentByte += 4;
    if (magic != kMagic)
        return false;
    const int version = readInt(false);
    if (isBroken())
        return false;
    if (version != kVersion)
    {
        tesmo::log("WARNING! Incompatible ccbi file version (file: %d reader: %d)", version, kVersion);
        return false;
    }
    // Stored before the sequences are read, because readCallbackKeyframesForSeq() consults it for
    // each frame.
    _jsControlled = readBool();
    if (_animationManager != nullptr)
        _animationManager->setJSControlled(_jsControlled);
    return !isBroken();
}

// Must run before anything calls readCachedString(), which finds strings by their position here.
// The result is true even after a failure, so callers check isBroken().
bool CCBReader::readStringCache()
{
    const unsigned int count = readCount();
    for (unsigned int i = 0; i < count && !isBroken(); ++i)
        _stringCache.push_back(readUTF8());
    return true;
}

// Needs an animation manager to be set. As with the string cache, true does not mean success;
// isBroken() tells.
bool CCBReader::readSequences()
{
    const unsigned int count = readCount();
    for (unsigned int i = 0; i < count && !isBroken(); ++i)
    {
        auto* sequence = new CCBSequence();
        sequence->autorelease();
        sequence->setDuration(readFloat());
        sequence->setName(readCachedString().c_str());
        sequence->setSequenceId(readInt(false));
        sequence->setChainedSequenceId(readInt(true));
        // A sequence that failed partway is not handed to the manager; the autorelease pool frees
        // it.
        if (!readCallbackKeyframesForSeq(sequence) || !readSoundKeyframesForSeq(sequence) || isBroken())
            return true;
        _animationManager->getSequences().pushBack(sequence);
    }
    _animationManager->setAutoPlaySequenceId(readInt(true));
    return true;
}

bool CCBReader::readCallbackKeyframesForSeq(CCBSequence* sequence)
{
    if (sequence == nullptr || _bytes == nullptr)
        return false;
    // A callback frame: the callback's name and target type; a script-controlled document also
    // lists it for scripts to supply.
    const auto readCallback = [this]
    {
        const std::string name = readCachedString();
        const int targetType = readInt(false);
        // Target type 1 with the name "onDone" is listed as "1:onDone".
        if (_jsControlled && _animationManager != nullptr)
            _animationManager->getKeyframeCallbacks().push_back(
                Value(std::to_string(targetType) + ":" + name));
        return Value(tesmo::ValueVector{Value(name), Value(targetType)});
    };
    CCBSequenceProperty* channel = readKeyframeChannel(*this, readCallback);
    if (channel != nullptr)
        sequence->setCallbackChannel(channel);
    return !isBroken();
}

bool CCBReader::readSoundKeyframesForSeq(CCBSequence* sequence)
{
    if (sequence == nullptr || _bytes == nullptr)
        return false;
    // A sound frame: the file, then its pitch, pan and gain.
    const auto readSound = [this]
    {
        // A refused name becomes "" but the frame is kept, and its three floats are still read so
        // that the cursor stays in step.
        const std::string file = referencedSoundName(readCachedString());
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        return Value(tesmo::ValueVector{Value(file), Value(pitch), Value(pan), Value(gain)});
    };
    CCBSequenceProperty* channel = readKeyframeChannel(*this, readSound);
    if (channel != nullptr)
        sequence->setSoundChannel(channel);
    return !isBroken();
}

CCBKeyframe* CCBReader::readKeyframe(PropertyType type)
{
    auto* keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(readFloat());
    const int easing = readInt(false);
    float option = 0.0f;
    // Only easing types 2 to 7 have an option stored after them; reading one for another type
    // would shift everything that follows.
    if (easing >= 2 && easing <= 7)
        option = readFloat();
    keyframe->setEasingType(static_cast<CCBKeyframe::EasingType>(easing));
    keyframe->setEasingOpt(option);

    Value value;
    // The type decides how many bytes are consumed, so it must be the one the channel was stored
    // with. Types not listed read no value.
    switch (type)
    {
    case PropertyType::POSITION:
    case PropertyType::SCALE_LOCK:
    case PropertyType::FLOAT_XY:
    {
        const float x = readFloat();
        const float y = readFloat();
        value = Value(tesmo::ValueVector{Value(x), Value(y)});
        break;
    }
    case PropertyType::DEGREES:
        value = Value(readFloat());
        break;
    case PropertyType::CHECK:
        value = Value(readBool());
        break;
    case PropertyType::BYTE:
        value = Value(readByte());
        break;
    case PropertyType::COLOR3:
    {
        const unsigned char r = readByte();
        const unsigned char g = readByte();
        const unsigned char b = readByte();
        value = Value(tesmo::ValueMap{{"r", Value(r)}, {"g", Value(g)}, {"b", Value(b)}});
        break;
    }
    case PropertyType::SPRITEFRAME:
    {
        const std::string sheet = readCachedString();
        const std::string frame = readCachedString();
        // A sprite frame goes in as the object, so value stays NONE and setValue() is skipped
        // below. After a failed read the names are empty and no lookup is made.
        if (!isBroken())
            keyframe->setObject(spriteFrameFor(sheet, frame));
        break;
    }
    default:
        break;
    }
    // The half-filled keyframe needs no cleanup here, as it was autoreleased when created.
    if (isBroken())
        return nullptr;
    if (value.getType() != Value::Type::NONE)
        keyframe->setValue(value);
    return keyframe;
}

} // namespace builder
