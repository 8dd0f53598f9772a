/*
 * Implements a tagged union: the kind says which member of the payload field is live, and strings
 * and containers sit behind an owned heap pointer. Constructors start from an empty value and run
 * the matching assignment, which goes through adopt, adoptScalar or setScalarKind; only move
 * assignment from another Value takes over the source's payload directly. A heap kind always comes
 * with a non-null pointer, so readers dereference it unchecked. Conversions never fail: a kind
 * they cannot convert gives zero, false or an empty string, while the container accessors log the
 * mismatch and hand out a substitute.
 */
#include "core/Value.h"

#include "core/Log.h"
#include "core/NumericConversions.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <type_traits>

namespace tesmo
{

// The default constructor is constexpr, so Null is constant-initialised and can be read by the
// dynamic initialisers of other source files.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace
{

// Maps a payload type to its kind at compile time. Whatever is not one of the three named types
// falls through to INT_KEY_MAP, so a new heap type needs a branch here as well as its own
// heapPointer specialisation.
template<typename Held>
constexpr Value::Type heapKind()
{
    if constexpr (std::is_same_v<Held, std::string>)
        return Value::Type::STRING;
    else if constexpr (std::is_same_v<Held, ValueVector>)
        return Value::Type::VECTOR;
    else if constexpr (std::is_same_v<Held, ValueMap>)
        return Value::Type::MAP;
    else
        return Value::Type::INT_KEY_MAP;
}

void logKindMismatch(const char* accessor, Value::Type held)
{
    // The kind is logged as its enumerator's number, 6 for a string; a scoped enum does not
    // convert to int by itself, hence the cast.
    log("Value::%s called on a value of kind %d", accessor, static_cast<int>(held));
}

// What a mutable accessor hands out on a kind mismatch: writable, but never part of a value.
template<typename Container>
Container& scratchContainer()
{
    // One scratch object per container type and thread. The next mismatch of that type on the same
    // thread hands out the same object, emptied again, so two such references alias each other and
    // earlier writes vanish.
    static thread_local Container scratch;
    scratch.clear();
    return scratch;
}

} // namespace

// Returns the pointer by reference so that adopt can both follow it and replace it. The pointer is
// meaningful only while the kind matches. These specialisations must stay above the first use of
// adopt, which instantiates them.
template<>
std::string*& Value::heapPointer<std::string>()
{
    return _field.strVal;
}

template<>
ValueVector*& Value::heapPointer<ValueVector>()
{
    return _field.vectorVal;
}

template<>
ValueMap*& Value::heapPointer<ValueMap>()
{
    return _field.mapVal;
}

template<>
ValueMapIntKey*& Value::heapPointer<ValueMapIntKey>()
{
    return _field.intKeyMapVal;
}

template<typename Held>
void Value::adopt(Held&& payload)
{
    // An lvalue argument would deduce Held as a reference type, and the caller's own object would
    // then be moved from.
    static_assert(!std::is_reference_v<Held>, "adopt takes a built payload by rvalue");
    constexpr Type kind = heapKind<Held>();
    // The kind is tested first because the union's pointer member may be read as this type only
    // when the kind agrees.
    if (_type == kind && heapPointer<Held>() != nullptr)
    {
        // Reuse the held object; the old contents go only after the new ones are in place.
        Held& held = *heapPointer<Held>();
        if constexpr (std::is_same_v<Held, ValueMap> || std::is_same_v<Held, ValueMapIntKey>)
        {
            // Read before the move, which leaves the payload in an unspecified state, and set
            // again afterwards, so the held map ends up with the payload's limit however the
            // library's move assignment treats it.
            const float loadFactor = payload.max_load_factor();
            held = std::move(payload);
            held.max_load_factor(loadFactor);
        }
        else
        {
            held = std::move(payload);
        }
        return;
    }
    // Allocate before clearing: if new throws, this value still holds its old contents.
    Held* fresh = new Held(std::move(payload));
    clear();
    heapPointer<Held>() = fresh;
    _type = kind;
}

// Both arguments are copies, so the source may be an element of the container that clear() frees:
// a vector value assigned its own element 0, an integer 5, ends as the integer 5.
void Value::adoptScalar(Field payload, Type type)
{
    clear();
    _field = payload;
    _type = type;
}

// For scalar kinds only. A heap kind set here would be left with a null pointer, which the readers
// would dereference. A value already of this kind owns nothing on the heap, so the caller can
// simply overwrite the field.
void Value::setScalarKind(Type type)
{
    if (_type != type)
    {
        clear();
        _type = type;
    }
}

// --- construction -----------------------------------------------------------------------------

Value::Value(unsigned char value)
{
    *this = value;
}

Value::Value(int value)
{
    *this = value;
}

Value::Value(float value)
{
    *this = value;
}

Value::Value(double value)
{
    *this = value;
}

Value::Value(bool value)
{
    *this = value;
}

Value::Value(const char* value)
{
    *this = value;
}

Value::Value(const std::string& value)
{
    *this = value;
}

Value::Value(const ValueVector& value)
{
    *this = value;
}

Value::Value(ValueVector&& value)
{
    *this = std::move(value);
}

Value::Value(const ValueMap& value)
{
    *this = value;
}

Value::Value(ValueMap&& value)
{
    *this = std::move(value);
}

Value::Value(const ValueMapIntKey& value)
{
    *this = value;
}

Value::Value(ValueMapIntKey&& value)
{
    *this = std::move(value);
}

Value::Value(const Value& other)
{
    *this = other;
}

// Leaves the source as kind NONE, with nothing to free.
Value::Value(Value&& other) noexcept
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

// --- assignment -------------------------------------------------------------------------------

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    switch (other._type)
    {
    case Type::STRING:
        // The copy is complete before adopt touches this value, so other may live inside it.
        // Copying a container copies its elements through this same operator, level by level.
        adopt(std::string(*other._field.strVal));
        break;
    case Type::VECTOR:
        adopt(ValueVector(*other._field.vectorVal));
        break;
    case Type::MAP:
        adopt(ValueMap(*other._field.mapVal));
        break;
    case Type::INT_KEY_MAP:
        adopt(ValueMapIntKey(*other._field.intKeyMapVal));
        break;
    // NONE and the scalar kinds own nothing, so copying the raw field and the kind is enough.
    default:
        adoptScalar(other._field, other._type);
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // Detach first: the source may live inside the payload that clear() frees.
    const Field taken = other._field;
    const Type takenType = other._type;
    // The source must give up its pointer before clear(). If it is an element of this value's
    // container, clear() runs its destructor, which would otherwise delete the payload just taken.
    other._field = Field{};
    other._type = Type::NONE;
    clear();
    _field = taken;
    _type = takenType;
    return *this;
}

Value& Value::operator=(unsigned char value)
{
    setScalarKind(Type::BYTE);
    _field.byteVal = value;
    return *this;
}

Value& Value::operator=(int value)
{
    setScalarKind(Type::INTEGER);
    _field.intVal = value;
    return *this;
}

Value& Value::operator=(float value)
{
    setScalarKind(Type::FLOAT);
    _field.floatVal = value;
    return *this;
}

Value& Value::operator=(double value)
{
    setScalarKind(Type::DOUBLE);
    _field.doubleVal = value;
    return *this;
}

Value& Value::operator=(bool value)
{
    setScalarKind(Type::BOOLEAN);
    _field.boolVal = value;
    return *this;
}

Value& Value::operator=(const char* value)
{
    // A null pointer becomes an empty STRING, not kind NONE.
    adopt(std::string(value != nullptr ? value : ""));
    return *this;
}

Value& Value::operator=(const std::string& value)
{
    adopt(std::string(value));
    return *this;
}

Value& Value::operator=(const ValueVector& value)
{
    adopt(ValueVector(value));
    return *this;
}

Value& Value::operator=(ValueVector&& value)
{
    // Moving into a temporary first detaches the contents, so a vector nested inside this value
    // survives the release of the old payload.
    adopt(ValueVector(std::move(value)));
    return *this;
}

Value& Value::operator=(const ValueMap& value)
{
    adopt(ValueMap(value));
    return *this;
}

Value& Value::operator=(ValueMap&& value)
{
    adopt(ValueMap(std::move(value)));
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& value)
{
    adopt(ValueMapIntKey(value));
    return *this;
}

Value& Value::operator=(ValueMapIntKey&& value)
{
    adopt(ValueMapIntKey(std::move(value)));
    return *this;
}

bool Value::operator==(const Value& other) const
{
    // No conversion between kinds: integer 1 and float 1.0 are unequal.
    if (_type != other._type)
        return false;
    switch (_type)
    {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    // Plain floating-point comparison, so a NaN is unequal even to itself, and so is a container
    // that holds one.
    case Type::FLOAT:
        return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR:
        return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP:
        return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP:
        return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

// --- state ------------------------------------------------------------------------------------

void Value::clear()
{
    // Deleting a container destroys its elements, whose destructors call clear() in turn, so a
    // whole tree is released from its root.
    switch (_type)
    {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Zeroing the field drops the deleted pointer and makes a scalar kind set afterwards read as 0
    // or false.
    _field = Field{};
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // Matching kinds keep their contents: a vector of three elements reset to VECTOR still has
    // three.
    if (_type == type)
        return;
    switch (type)
    {
    // Heap kinds go through adopt so that they get a real empty object instead of a null pointer.
    case Type::STRING:
        adopt(std::string());
        break;
    case Type::VECTOR:
        adopt(ValueVector());
        break;
    case Type::MAP:
        adopt(ValueMap());
        break;
    case Type::INT_KEY_MAP:
        adopt(ValueMapIntKey());
        break;
    default:
        clear();
        _type = type;
        break;
    }
}

// --- conversions ------------------------------------------------------------------------------

unsigned char Value::asByte() const
{
    switch (_type)
    {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        // Keeps the low eight bits: 300 gives 44 and -1 gives 255. Strings wrap the same way once
        // parsed.
        return static_cast<unsigned char>(_field.intVal);
    case Type::FLOAT:
        return truncateToByte(_field.floatVal);
    case Type::DOUBLE:
        return truncateToByte(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return static_cast<unsigned char>(parseInt(_field.strVal->c_str()));
    default:
        return 0;
    }
}

int Value::asInt() const
{
    switch (_type)
    {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    // A plain cast of a float outside int's range is undefined behaviour, so floating kinds go
    // through a helper.
    case Type::FLOAT:
        return truncateToInt(_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return parseInt(_field.strVal->c_str());
    default:
        return 0;
    }
}

float Value::asFloat() const
{
    switch (_type)
    {
    // Only doubles and parsed strings can exceed float's range, so these two use narrowToFloat
    // instead of a cast.
    case Type::DOUBLE:
        return narrowToFloat(_field.doubleVal);
    case Type::STRING:
        return narrowToFloat(parseDouble(_field.strVal->c_str()));
    default:
        // The other kinds are exact in double, so narrowing once rounds like a direct conversion.
        return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const
{
    switch (_type)
    {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return parseDouble(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type)
    {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Only these two exact spellings are false; an empty string, "False" and "0.0" are all
        // true.
        return *_field.strVal != "0" && *_field.strVal != "false";
    default:
        return false;
    }
}

std::string Value::asString() const
{
    switch (_type)
    {
    case Type::STRING:
        return *_field.strVal;
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::BYTE:
        // A byte becomes the character with that code, not its digits: 65 gives "A", and 0 gives a
        // string of length one holding a zero character.
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::FLOAT:
    case Type::DOUBLE:
    {
        std::ostringstream out;
        // The classic locale keeps the decimal point a dot and adds no digit grouping, whatever
        // global locale is set.
        out.imbue(std::locale::classic());
        // With fixed notation the precision counts decimals: 1.5f gives "1.5000000", and a float
        // of 1e-9 prints as zero.
        out << std::fixed;
        if (_type == Type::FLOAT)
            out << std::setprecision(7) << _field.floatVal;
        else
            out << std::setprecision(16) << _field.doubleVal;
        return out.str();
    }
    default:
        return std::string();
    }
}

// --- container access -------------------------------------------------------------------------

ValueVector& Value::asValueVector()
{
    // The reference survives a copy assignment of the same kind, since adopt reuses the held
    // object, but dangles after clear(), a change of kind or a move assignment from another Value.
    if (_type == Type::VECTOR)
        return *_field.vectorVal;
    logKindMismatch("asValueVector", _type);
    return scratchContainer<ValueVector>();
}

const ValueVector& Value::asValueVector() const
{
    if (_type == Type::VECTOR)
        return *_field.vectorVal;
    logKindMismatch("asValueVector", _type);
    return ValueVectorNull;
}

ValueMap& Value::asValueMap()
{
    if (_type == Type::MAP)
        return *_field.mapVal;
    logKindMismatch("asValueMap", _type);
    return scratchContainer<ValueMap>();
}

const ValueMap& Value::asValueMap() const
{
    if (_type == Type::MAP)
        return *_field.mapVal;
    logKindMismatch("asValueMap", _type);
    return ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    if (_type == Type::INT_KEY_MAP)
        return *_field.intKeyMapVal;
    logKindMismatch("asIntKeyMap", _type);
    return scratchContainer<ValueMapIntKey>();
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    if (_type == Type::INT_KEY_MAP)
        return *_field.intKeyMapVal;
    logKindMismatch("asIntKeyMap", _type);
    return ValueMapIntKeyNull;
}

// --- description ------------------------------------------------------------------------------

std::string Value::getDescription() const
{
    std::string out = "\n";
    describe(out, 0);
    return out;
}

// Appends this value and ends with a line feed. A vector of integer 1 and string "a" gives "[",
// then "0: 1" and "1: a" each behind one tab, then "]". Maps print in their unspecified iteration
// order.
void Value::describe(std::string& out, int depth) const
{
    const auto tabs = static_cast<size_t>(depth);
    auto open = [&](char bracket)
    {
        // A nested container starts right after its key, so the key's line is ended first; at
        // depth 0 getDescription has already written the line feed.
        if (depth > 0)
            out += '\n';
        out.append(tabs, '\t');
        out += bracket;
        out += '\n';
    };
    auto entry = [&](const std::string& key, const Value& value)
    {
        out.append(tabs + 1, '\t');
        out += key;
        out += ": ";
        // The nested value continues on the key's line, one level deeper, and supplies the line
        // feed itself.
        value.describe(out, depth + 1);
    };
    auto close = [&](char bracket)
    {
        out.append(tabs, '\t');
        out += bracket;
        out += '\n';
    };

    switch (_type)
    {
    case Type::VECTOR:
        open('[');
        for (size_t i = 0; i < _field.vectorVal->size(); ++i)
            entry(std::to_string(i), (*_field.vectorVal)[i]);
        close(']');
        break;
    case Type::MAP:
        open('{');
        for (const auto& [key, value] : *_field.mapVal)
            entry(key, value);
        close('}');
        break;
    case Type::INT_KEY_MAP:
        open('{');
        for (const auto& [key, value] : *_field.intKeyMapVal)
            entry(std::to_string(key), value);
        close('}');
        break;
    default:
        // Scalars follow asString, so a byte appears as its raw character and NONE as nothing.
        out += asString();
        out += '\n';
        break;
    }
}

} // namespace tesmo
