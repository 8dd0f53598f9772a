// A failed table allocation leaves the element out (its hh.tbl null) instead of exiting.
#define HASH_NONFATAL_OOM 1

#include "core/__Dictionary.h"

#include "core/DataVisitor.h"
#include "core/DeferredRelease.h"
#include "core/KeepAlive.h"
#include "core/LegacyContainerClone.h"
#include "core/Log.h"

#include <cstring>
#include <new>
#include <string_view>

namespace tesmo
{

namespace
{

// The form a string key is stored and looked up in: its text up to the first zero
// byte, of which only the last kMaxKeyLength characters are kept.
std::string_view storedKey(const std::string& key)
{
    // The view points into key's own buffer, so key must outlive it.
    std::string_view text(key.c_str());
    // A key of 300 characters loses its first 44 and keeps 256. Two such keys that differ only in
    // those 44 therefore name the same entry. The limit also leaves room for the closing zero in
    // DictElement::stringKey.
    if (text.size() > DictElement::kMaxKeyLength)
        text.remove_prefix(text.size() - DictElement::kMaxKeyLength);
    return text;
}

const char* kindName(__Dictionary::KeyKind kind)
{
    return kind == __Dictionary::KeyKind::String ? "string" : "integer";
}

} // namespace

__Dictionary::~__Dictionary()
{
    // Each removal moves the head on, and it becomes null with the last element, which ends the
    // loop. There is no KeepAlive as in removeAllObjects, because destruction has already begun.
    while (elements != nullptr)
        removeObjectForElememt(elements);
}

__Dictionary* __Dictionary::create()
{
    auto* dictionary = new (std::nothrow) __Dictionary();
    if (dictionary != nullptr)
        dictionary->autorelease();
    return dictionary;
}

unsigned int __Dictionary::count() const
{
    // The macro gives 0 for a null head, so an empty dictionary needs no test.
    return HASH_COUNT(elements);
}

bool __Dictionary::adoptKeyKind(KeyKind kind)
{
    // The kind is fixed before the element is allocated, and removals do not reset it: a
    // dictionary emptied of string keys still refuses integer ones.
    if (keyKind == KeyKind::Undefined)
        keyKind = kind;
    if (keyKind == kind)
        return true;
    log("__Dictionary: a %s key in a dictionary of %s keys is ignored", kindName(kind), kindName(keyKind));
    return false;
}

DictElement* __Dictionary::findElement(const std::string& key) const
{
    // The table compares raw key bytes, so without this test a string of sizeof(intptr_t)
    // characters could match an integer key with the same bytes.
    if (keyKind != KeyKind::String)
        return nullptr;
    const std::string_view text = storedKey(key);
    DictElement* found = nullptr;
    HASH_FIND(hh, elements, text.data(), text.size(), found);
    return found;
}

DictElement* __Dictionary::findElement(intptr_t key) const
{
    if (keyKind != KeyKind::Integer)
        return nullptr;
    DictElement* found = nullptr;
    // The key is hashed and compared as the bytes of an intptr_t, the same size linkElement passes
    // when adding.
    HASH_FIND(hh, elements, &key, sizeof(key), found);
    return found;
}

// The element comes back unlinked and its object not yet retained; linkElement does both or
// deletes the element.
DictElement* __Dictionary::newElement(Ref* object, const std::string& key) const
{
    auto* element = new (std::nothrow) DictElement();
    if (element == nullptr)
        return nullptr;
    const std::string_view text = storedKey(key);
    // No terminator is copied: stringKey starts zeroed and is one byte longer than the longest
    // stored key. The strlen in linkElement thus gives back exactly this length.
    std::memcpy(element->stringKey, text.data(), text.size());
    element->object = object;
    return element;
}

DictElement* __Dictionary::newElement(Ref* object, intptr_t key) const
{
    auto* element = new (std::nothrow) DictElement();
    if (element == nullptr)
        return nullptr;
    element->integerKey = key;
    element->object = object;
    return element;
}

bool __Dictionary::linkElement(DictElement* element)
{
    if (element != nullptr)
    {
        // The table keeps a pointer to the key inside the element, so an element must not be moved
        // or have its key changed while linked. Callers run adoptKeyKind first, so the kind is
        // String or Integer here.
        if (keyKind == KeyKind::String)
            HASH_ADD_KEYPTR(hh, elements, element->stringKey, std::strlen(element->stringKey), element);
        else
            HASH_ADD(hh, elements, integerKey, sizeof(element->integerKey), element);
        if (element->hh.tbl != nullptr)
        {
            // Retained only once linked, so the failure path can delete the element without a
            // reference to give back.
            element->object->retain();
            return true;
        }
        delete element;
    }
    log("__Dictionary: out of memory, an object was not stored");
    return false;
}

template<class Key>
void __Dictionary::setObjectForKey(Ref* object, const Key& key, KeyKind kind)
{
    // Null is tested first, so a null object does not fix the key kind.
    if (object == nullptr || !adoptKeyKind(kind))
        return;
    // Storing the object already under the key changes nothing, and the key keeps its place in the
    // order.
    DictElement* existing = findElement(key);
    if (existing != nullptr && existing->object == object)
        return;
    // Allocated before the existing element is removed, so a failure here leaves the old entry in
    // place.
    DictElement* added = newElement(object, key);
    if (existing == nullptr)
    {
        linkElement(added);
        return;
    }
    if (added == nullptr)
    {
        log("__Dictionary: out of memory, an object was not stored");
        return;
    }
    // The old object may be kept alive only by this dictionary; it must outlive the swap.
    Ref* old = existing->object;
    old->retain();
    removeObjectForElememt(existing);
    linkElement(added);
    // Released after linkElement has retained the new object, which may be owned by the old one
    // alone. Code run by this release already finds the key's new state.
    old->release();
}

template<class Key>
void __Dictionary::setObjectUnSafeForKey(Ref* object, const Key& key, KeyKind kind)
{
    // If the key were present after all, it would get a second element, and removing the key once
    // would leave the other behind. A null from newElement is handled and logged by linkElement.
    if (object != nullptr && adoptKeyKind(kind))
        linkElement(newElement(object, key));
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    setObjectForKey(object, key, KeyKind::String);
}

void __Dictionary::setObject(Ref* object, intptr_t key)
{
    setObjectForKey(object, key, KeyKind::Integer);
}

void __Dictionary::setObjectUnSafe(Ref* object, const std::string& key)
{
    setObjectUnSafeForKey(object, key, KeyKind::String);
}

void __Dictionary::setObjectUnSafe(Ref* object, intptr_t key)
{
    setObjectUnSafeForKey(object, key, KeyKind::Integer);
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    const DictElement* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const
{
    const DictElement* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    // An absent key or one of the other kind gives a null element, which is ignored.
    removeObjectForElememt(findElement(key));
}

void __Dictionary::removeObjectForKey(intptr_t key)
{
    removeObjectForElememt(findElement(key));
}

void __Dictionary::removeObjectForElememt(DictElement* element)
{
    if (element == nullptr)
        return;
    // Unlinking comes before the delete because the table's links live inside the element, and the
    // object pointer is read out for the same reason.
    HASH_DEL(elements, element);
    Ref* object = element->object;
    delete element;
    // Last, so code run by the release sees a consistent dictionary.
    DeferredRelease::release(object);
}

void __Dictionary::removeAllObjects()
{
    // The head is re-read each time: a release may run code that changes this dictionary. The
    // dictionary may be held only by one of its own objects.
    KeepAlive keep(this);
    while (elements != nullptr)
        removeObjectForElememt(elements);
}

void __Dictionary::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const
{
    return LegacyContainerClone::of(*this);
}

} // namespace tesmo
