/*
 * Builds immutable values in a variant and converts them on reading. Each factory picks one
 * alternative, and each reader probes for a number first or a string first, then falls back to a
 * neutral result, so no reading fails on the wrong kind. Whole numbers and reals sit in separate
 * fields, and the type code decides which one is read.
 */
#include "platform/linux/NativeValue.h"

#include "core/NumericConversions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tesmo::platform
{

namespace
{

int64_t saturateToInt64(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; everything below it truncates into range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int32_t saturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t parseLongLong(const std::string& text)
{
    // strtoll sets errno to ERANGE on overflow; restoring it keeps a mere reading from disturbing
    // an error the caller has yet to inspect.
    const int savedErrno = errno;
    // strtoll saturates by itself, as the runtime's longLongValue does.
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    errno = savedErrno;
    return parsed;
}

// Shortest text that reads back as the same number; whole numbers without a fraction.
template<class Real>
std::string realText(Real value)
{
    // to_chars writes no terminator, so result.ptr marks the end. The shortest form of a double
    // takes about 24 characters at most, well within the buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool textReadsTrue(const std::string& text)
{
    // Like the runtime's boolValue: Y, y, T, t or a non-zero digit after white space, signs
    // and zeros.
    for (char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '+' || c == '-' || c == '0')
            continue;
        // The first character not skipped decides alone: " -007" is true by its 7, while "0.5" is
        // false because the point stops the scan.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

} // namespace

NativeValue NativeValue::boolean(bool value)
{
    return NativeValue(Number{NativeType::Bool, value ? 1 : 0, 0.0});
}

NativeValue NativeValue::integer(int32_t value)
{
    return NativeValue(Number{NativeType::Int, value, 0.0});
}

NativeValue NativeValue::longLong(int64_t value)
{
    return NativeValue(Number{NativeType::LongLong, value, 0.0});
}

NativeValue NativeValue::floatNumber(float value)
{
    // Widening to double is exact, so stringValue can narrow back to the same float.
    return NativeValue(Number{NativeType::Float, 0, value});
}

NativeValue NativeValue::doubleNumber(double value)
{
    return NativeValue(Number{NativeType::Double, 0, value});
}

NativeValue NativeValue::string(std::string text)
{
    return NativeValue(Payload(std::in_place_type<std::string>, std::move(text)));
}

NativeValue NativeValue::dictionary(NativeDictionary entries)
{
    // The entries are frozen behind a shared pointer to const, so copying a value copies only the
    // pointer and no holder can alter what the others see.
    return NativeValue(std::make_shared<const NativeDictionary>(std::move(entries)));
}

NativeValue NativeValue::object(std::string description)
{
    return NativeValue(Description{std::move(description)});
}

char NativeValue::getNumberType() const
{
    const Number* number = std::get_if<Number>(&_payload);
    return number != nullptr ? number->type : 0;
}

bool NativeValue::boolValue() const
{
    if (const Number* number = std::get_if<Number>(&_payload))
        return number->isReal() ? number->real != 0.0 : number->whole != 0;
    if (const std::string* text = std::get_if<std::string>(&_payload))
        return textReadsTrue(*text);
    return false;
}

int32_t NativeValue::intValue() const
{
    // Whole numbers saturate instead of wrapping: 3000000000 reads as 2147483647, not as a
    // negative number.
    if (const Number* number = std::get_if<Number>(&_payload))
        return number->isReal() ? truncateToInt(number->real) : saturateToInt32(number->whole);
    if (const std::string* text = std::get_if<std::string>(&_payload))
        return parseInt(text->c_str());
    return 0;
}

int64_t NativeValue::longLongValue() const
{
    if (const Number* number = std::get_if<Number>(&_payload))
        return number->isReal() ? saturateToInt64(number->real) : number->whole;
    if (const std::string* text = std::get_if<std::string>(&_payload))
        return parseLongLong(*text);
    return 0;
}

double NativeValue::doubleValue() const
{
    if (const Number* number = std::get_if<Number>(&_payload))
        return number->isReal() ? number->real : static_cast<double>(number->whole);
    if (const std::string* text = std::get_if<std::string>(&_payload))
        return parseDouble(text->c_str());
    return 0.0;
}

float NativeValue::floatValue() const
{
    return narrowToFloat(doubleValue());
}

std::string NativeValue::stringValue() const
{
    if (const std::string* text = std::get_if<std::string>(&_payload))
        return *text;
    if (const Number* number = std::get_if<Number>(&_payload))
    {
        if (!number->isReal())
            return std::to_string(number->whole);
        // A float must be printed at its own precision: 0.1f printed as a double would give
        // 0.10000000149011612 instead of 0.1.
        if (number->type == NativeType::Float)
            return realText(static_cast<float>(number->real));
        return realText(number->real);
    }
    return {};
}

const NativeDictionary& NativeValue::getDictionary() const
{
    // Being static, the fallback outlives the call. A reference to real entries stays valid only
    // while some value still shares that dictionary.
    static const NativeDictionary empty;
    const auto* entries = std::get_if<std::shared_ptr<const NativeDictionary>>(&_payload);
    return entries != nullptr && *entries != nullptr ? **entries : empty;
}

std::string NativeValue::description() const
{
    // getKind is the variant's index cast to Kind, so the alternatives of Payload must stay in the
    // order of the enumerators, or these cases would read the wrong alternative.
    switch (getKind())
    {
    case Kind::Null:
        return "(null)";
    case Kind::Number:
    case Kind::String:
        return stringValue();
    case Kind::Dictionary:
    {
        // Entries come in key order, one per line, so a single a of 1 gives "{", "    a = 1;" and
        // "}". Nested dictionaries recurse, but their lines get no extra indentation.
        std::string text = "{";
        for (const auto& [key, value] : getDictionary())
            text += "\n    " + key + " = " + value.description() + ";";
        return text + "\n}";
    }
    case Kind::Object:
        return std::get<Description>(_payload).text;
    }
    return {};
}

const NativeValue& nativeEntry(const NativeDictionary* dictionary, const std::string& key)
{
    // A missing key, an absent dictionary and an entry stored as null all look the same to the
    // caller. A found entry is returned by reference and must not outlive the dictionary.
    static const NativeValue null;
    if (dictionary == nullptr)
        return null;
    const auto found = dictionary->find(key);
    return found != dictionary->end() ? found->second : null;
}

} // namespace tesmo::platform
