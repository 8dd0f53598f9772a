#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace tesmo::platform
{

class NativeValue;

// The argument that a bridged class method receives, keyed by text.
using NativeDictionary = std::map<std::string, NativeValue>;

// Type codes of class-method results and of numbers, as the object runtime writes them.
namespace NativeType
{
constexpr char Void = 'v';
constexpr char Object = '@';
constexpr char Bool = 'c';
constexpr char Int = 'i';
constexpr char LongLong = 'q';
constexpr char Float = 'f';
constexpr char Double = 'd';
} // namespace NativeType

// An object of the native class runtime as the script bridge sees it: nothing (null), a number
// with its type code, a UTF-8 string, a dictionary, or some other object known only by its
// description. Values are immutable; copies share their dictionary.
class NativeValue
{
public:
    enum class Kind
    {
        Null,
        Number,
        String,
        Dictionary,
        Object,
    };

    // Null.
    NativeValue() = default;

    static NativeValue boolean(bool value);
    static NativeValue integer(int32_t value);
    static NativeValue longLong(int64_t value);
    static NativeValue floatNumber(float value);
    static NativeValue doubleNumber(double value);
    static NativeValue string(std::string text);
    static NativeValue dictionary(NativeDictionary entries);
    // An object that is neither a number, a string nor a dictionary.
    static NativeValue object(std::string description);

    Kind getKind() const { return static_cast<Kind>(_payload.index()); }
    bool isNull() const { return getKind() == Kind::Null; }
    // The number's type code (NativeType), 0 for anything but a number.
    char getNumberType() const;

    // Readings in the runtime's manner: numbers convert (saturating, NaN as 0), strings parse
    // their leading number ("12abc" is 12), anything else reads as 0 or false.
    bool boolValue() const;
    int32_t intValue() const;
    int64_t longLongValue() const;
    double doubleValue() const;
    float floatValue() const;

    // A string's text, a number as decimal text, "" for anything else.
    std::string stringValue() const;
    // The dictionary's entries; empty for anything else.
    const NativeDictionary& getDictionary() const;
    // The text "%@" gives: a string itself, a number in decimal, "(null)" for null, a
    // dictionary's entries in braces, an object's description.
    std::string description() const;

private:
    struct Number
    {
        char type = NativeType::Int;
        int64_t whole = 0;
        double real = 0.0;

        bool isReal() const { return type == NativeType::Float || type == NativeType::Double; }
    };
    struct Description
    {
        std::string text;
    };

    using Payload = std::variant<std::monostate, Number, std::string, std::shared_ptr<const NativeDictionary>,
                                 Description>;

    explicit NativeValue(Payload payload) : _payload(std::move(payload)) {}

    Payload _payload;
};

// The entry under the key, or null when the dictionary (which may be null) has none.
const NativeValue& nativeEntry(const NativeDictionary* dictionary, const std::string& key);

} // namespace tesmo::platform
