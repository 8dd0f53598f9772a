#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <uthash.h>

namespace tesmo
{

class DataVisitor;

// One entry of a __Dictionary: a string or an integer key and a retained object.
struct DictElement
{
    // Longer string keys keep their last kMaxKeyLength characters.
    static constexpr size_t kMaxKeyLength = 256;

    // The next element in insertion order, or null.
    DictElement* getNext() const { return static_cast<DictElement*>(hh.next); }

    char stringKey[kMaxKeyLength + 1] = {};
    intptr_t integerKey = 0;
    Ref* object = nullptr;
    UT_hash_handle hh{};
};

// A reference-counted dictionary of retained objects under string or integer
// keys, for the older interfaces and the deprecated script API. All keys of one
// dictionary are of one kind, fixed by the first object stored; a key of the
// other kind finds nothing and stores nothing. Elements iterate in insertion order.
class __Dictionary : public Ref, public Clonable
{
public:
    enum class KeyKind : int32_t
    {
        Undefined = 0,
        String = 1,
        Integer = 2,
    };

    __Dictionary() = default;
    ~__Dictionary() override;

    __Dictionary(const __Dictionary&) = delete;
    __Dictionary& operator=(const __Dictionary&) = delete;

    static __Dictionary* create();

    unsigned int count() const;

    // Retains the object. An object already under the key is released; the key
    // then moves to the end of the insertion order. Null objects are ignored.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);
    // Adds without looking for an element under the key: the caller knows it is absent.
    void setObjectUnSafe(Ref* object, const std::string& key);
    void setObjectUnSafe(Ref* object, intptr_t key);

    // Null when nothing is stored under the key.
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Unlinks the element, releases its object and deletes the element; nothing for null.
    void removeObjectForElememt(DictElement* element);
    // Releases every object in insertion order.
    void removeAllObjects();

    virtual void acceptVisitor(DataVisitor& visitor);
    // Holds the clones of the Clonable objects under the same keys; other objects are left out.
    __Dictionary* clone() const override;

    // The first element in insertion order; null when empty.
    DictElement* elements = nullptr;
    KeyKind keyKind = KeyKind::Undefined;

private:
    // Fixes the kind on first use; false, with a log line, for a key of the other kind.
    bool adoptKeyKind(KeyKind kind);
    DictElement* findElement(const std::string& key) const;
    DictElement* findElement(intptr_t key) const;
    DictElement* newElement(Ref* object, const std::string& key) const;
    DictElement* newElement(Ref* object, intptr_t key) const;
    // Links the element in and retains its object; false, deleting the element, when the table cannot grow.
    bool linkElement(DictElement* element);

    template<class Key>
    void setObjectForKey(Ref* object, const Key& key, KeyKind kind);
    template<class Key>
    void setObjectUnSafeForKey(Ref* object, const Key& key, KeyKind kind);
};

} // namespace tesmo
