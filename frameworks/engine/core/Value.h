#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Returned by reference when there is no container to hand out.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// A dynamically typed value: one scalar, a string, or a container of further values.
// Strings and containers live on the heap, owned by the value and deep-copied with it.
class Value
{
public:
    enum class Type : int
    {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    static const Value Null;

    constexpr Value() noexcept = default;
    Value(unsigned char value);
    Value(int value);
    Value(float value);
    Value(double value);
    Value(bool value);
    Value(const char* value);
    Value(const std::string& value);
    Value(const ValueVector& value);
    Value(ValueVector&& value);
    Value(const ValueMap& value);
    Value(ValueMap&& value);
    Value(const ValueMapIntKey& value);
    Value(ValueMapIntKey&& value);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char value);
    Value& operator=(int value);
    Value& operator=(float value);
    Value& operator=(double value);
    Value& operator=(bool value);
    // Without these a string literal would pick the bool overload.
    Value& operator=(const char* value);
    Value& operator=(const std::string& value);
    Value& operator=(const ValueVector& value);
    Value& operator=(ValueVector&& value);
    Value& operator=(const ValueMap& value);
    Value& operator=(ValueMap&& value);
    Value& operator=(const ValueMapIntKey& value);
    Value& operator=(ValueMapIntKey&& value);

    // Same kind and equal contents; containers compare element by element.
    bool operator==(const Value& other) const;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    unsigned char asByte() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The held container. On a value of another kind the const forms return the shared empty
    // container and the mutable forms a scratch one; both log, and callers must not rely on them.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // A readable, indented dump; starts with a line feed.
    std::string getDescription() const;

    // Frees any heap payload and becomes kind none.
    void clear();
    // Becomes an empty value of the given kind; nothing when the kind already matches.
    void reset(Type type);

private:
    union Field
    {
        // First, so that value-initialising the union zeroes all of its bytes.
        double doubleVal;
        unsigned char byteVal;
        int intVal;
        float floatVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    // The payload pointer that holds a string or container type.
    template<typename Held>
    Held*& heapPointer();
    // Installs a payload the caller has already built, freeing the old one only afterwards:
    // a source nested inside this value stays valid until it has been read.
    template<typename Held>
    void adopt(Held&& payload);
    void adoptScalar(Field payload, Type type);
    void setScalarKind(Type type);
    void describe(std::string& out, int depth) const;

    Field _field{};
    Type _type = Type::NONE;
};

} // namespace tesmo
