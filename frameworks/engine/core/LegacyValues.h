#pragma once

#include "core/Clonable.h"
#include "core/DataVisitor.h"
#include "core/Ref.h"

namespace tesmo
{

// Shared body of the legacy boxed values: one value fixed at creation, read back
// unchanged. Derived is the concrete value class.
template<class Derived, class T>
class LegacyValue : public Ref, public Clonable
{
public:
    // Never null: allocation failure throws like any other allocation.
    static Derived* create(T value)
    {
        auto* object = new Derived(value);
        object->autorelease();
        return object;
    }

    T getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor) { visitor.visit(static_cast<const Derived*>(this)); }

protected:
    explicit LegacyValue(T value) : _value(value) {}

private:
    T _value;
};

class __Bool final : public LegacyValue<__Bool, bool>
{
public:
    explicit __Bool(bool value) : LegacyValue(value) {}
    __Bool* clone() const override { return create(getValue()); }
};

class __Integer final : public LegacyValue<__Integer, int>
{
public:
    explicit __Integer(int value) : LegacyValue(value) {}
    __Integer* clone() const override { return create(getValue()); }
};

class __Float final : public LegacyValue<__Float, float>
{
public:
    explicit __Float(float value) : LegacyValue(value) {}
    __Float* clone() const override { return create(getValue()); }
};

class __Double final : public LegacyValue<__Double, double>
{
public:
    explicit __Double(double value) : LegacyValue(value) {}
    __Double* clone() const override { return create(getValue()); }
};

} // namespace tesmo
