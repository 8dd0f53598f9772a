#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"

#include <cstddef>
#include <string>

namespace tesmo
{

class DataVisitor;

// A reference-counted string for the older interfaces and the deprecated script API.
class __String : public Ref, public Clonable
{
public:
    __String() = default;
    explicit __String(const char* text);
    explicit __String(std::string text);
    ~__String() override = default;

    static __String* create(const std::string& text);
    // The bytes up to the first zero byte among the first length bytes; null for
    // null bytes or when the copy cannot be made.
    static __String* createWithData(const unsigned char* bytes, size_t length);
    // The file's text; a missing file gives an empty string object.
    static __String* createWithContentsOfFile(const std::string& path);

    const char* getCString() const { return text.c_str(); }
    size_t length() const { return text.size(); }

    // The numeric readers give 0 for an empty string and otherwise read a leading
    // decimal number the way atoi and atof do.
    int intValue() const;
    // The bits of intValue.
    unsigned int uintValue() const;
    // Values beyond the float range become infinities.
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false"; true for anything else.
    bool boolValue() const;

    // strcmp of the text with the other; a null other compares as "".
    int compare(const char* other) const;

    // True for another __String with the same bytes.
    virtual bool isEqual(const Ref* object) const;
    virtual void acceptVisitor(DataVisitor& visitor);
    __String* clone() const override;

    std::string text;
};

} // namespace tesmo
