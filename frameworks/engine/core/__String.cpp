/*
 * Holds a std::string in a reference-counted object, with creators that return it autoreleased and
 * readers that parse the text anew at each call.
 */
#include "core/__String.h"

#include "core/DataVisitor.h"
#include "platform/FileUtils.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace tesmo
{

__String::__String(const char* text) : text(text != nullptr ? text : "") {}

__String::__String(std::string text) : text(std::move(text)) {}

__String* __String::create(const std::string& text)
{
    auto* string = new __String(text);
    string->autorelease();
    return string;
}

__String* __String::createWithData(const unsigned char* bytes, size_t length)
{
    if (bytes == nullptr)
        return nullptr;
    const auto* chars = reinterpret_cast<const char*>(bytes);
    try
    {
        // strnlen stops at length, so the bytes need no closing zero: "ab" with length 2 is read
        // no further. The try covers both this copy and the allocation in create.
        return create(std::string(chars, strnlen(chars, length)));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

__String* __String::createWithContentsOfFile(const std::string& path)
{
    return create(FileUtils::getInstance()->getStringFromFile(path));
}

int __String::intValue() const
{
    // strtol, not atoi: atoi leaves values beyond the long range undefined. The
    // narrowing wraps the same way atoi does here.
    return text.empty() ? 0 : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

unsigned int __String::uintValue() const
{
    // Text "-1" gives 4294967295 with a 32-bit int.
    return static_cast<unsigned int>(intValue());
}

float __String::floatValue() const
{
    // Text "1e39" fits a double but not a float, so it gives infinity. A NaN fails the comparison
    // and passes through the cast.
    const double value = doubleValue();
    // Narrowing a double beyond the float range is undefined; IEEE rounding gives infinity.
    if (std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

double __String::doubleValue() const
{
    return text.empty() ? 0.0 : std::atof(text.c_str());
}

bool __String::boolValue() const
{
    // Only exact matches are false, so "0.0", "False" and " 0" are true.
    return !(text.empty() || text == "0" || text == "false");
}

int __String::compare(const char* other) const
{
    // Stops at the first zero byte, whereas isEqual compares the whole text.
    return std::strcmp(text.c_str(), other != nullptr ? other : "");
}

bool __String::isEqual(const Ref* object) const
{
    // A null object or another type gives null from the cast, and so false.
    const auto* other = dynamic_cast<const __String*>(object);
    return other != nullptr && other->text == text;
}

void __String::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(text);
}

} // namespace tesmo
