/*
 * Copies a tree of legacy containers depth first, with a list of levels in place of the call
 * stack. The root's empty copy is made first, then each step handles one object of the innermost
 * level. A nested container is stored empty in its parent's copy and becomes the new innermost
 * level; the parent goes on once it is finished. A set of the sources still being copied tells a
 * cycle from a container that is merely shared.
 */
#include "core/LegacyContainerClone.h"

#include "core/Log.h"
#include "core/__Array.h"
#include "core/__Dictionary.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace tesmo
{

namespace
{

// One container being copied: its source, its copy and how far the copy has got.
struct Level
{
    // Exactly one of the two sources is set, and it tells which type copy has and which cursor
    // below is in use.
    const __Array* sourceArray = nullptr;
    const __Dictionary* sourceDictionary = nullptr;
    Ref* copy = nullptr;
    int32_t nextIndex = 0;
    const DictElement* nextElement = nullptr;
};

class Copier
{
public:
    // The copy of the root container, autoreleased; null when it cannot be allocated.
    template<class Container>
    Container* run(const Container& root)
    {
        // For [a, [b], c] the outer level stores a, then an empty inner copy, with its index
        // already at 2. The inner level stores b and leaves, and the outer one resumes with c.
        Container* copy = emptyCopyOf(root);
        if (copy == nullptr)
            return nullptr;
        enter(root, copy);
        while (!_levels.empty())
            advance();
        return copy;
    }

private:
    static __Array* emptyCopyOf(const __Array& source)
    {
        return __Array::createWithCapacity(std::max<ssize_t>(source.count(), 1));
    }

    static __Dictionary* emptyCopyOf(const __Dictionary& source)
    {
        // An empty source has no element to store, so its key kind reaches the copy only through
        // the assignment below.
        __Dictionary* copy = __Dictionary::create();
        if (copy != nullptr)
            copy->keyKind = source.keyKind;
        return copy;
    }

    void enter(const __Array& source, Ref* copy)
    {
        _inProgress.insert(&source);
        _levels.push_back(Level{&source, nullptr, copy, 0, nullptr});
    }

    void enter(const __Dictionary& source, Ref* copy)
    {
        _inProgress.insert(&source);
        _levels.push_back(Level{nullptr, &source, copy, 0, source.elements});
    }

    // Copies the next object of the innermost container, or leaves that container when done.
    void advance()
    {
        // Valid only until copyObject enters a nested container, as that push may move the levels.
        // Both cursors therefore step on before the call, and the lambdas capture no level.
        Level& level = _levels.back();
        if (level.sourceArray != nullptr)
        {
            if (level.nextIndex >= level.sourceArray->count())
                return leave();
            Ref* object = level.sourceArray->getObjectAtIndex(level.nextIndex++);
            auto* into = static_cast<__Array*>(level.copy);
            copyObject(object, [into](Ref* copied) { into->addObject(copied); });
            return;
        }
        const DictElement* element = level.nextElement;
        if (element == nullptr)
            return leave();
        level.nextElement = element->getNext();
        auto* into = static_cast<__Dictionary*>(level.copy);
        const bool stringKeys = level.sourceDictionary->keyKind == __Dictionary::KeyKind::String;
        copyObject(element->object,
                   [into, element, stringKeys](Ref* copied)
                   {
                       if (stringKeys)
                           into->setObjectUnSafe(copied, element->stringKey);
                       else
                           into->setObjectUnSafe(copied, element->integerKey);
                   });
    }

    // Taking the source out of the set lets the same container be copied again when it turns up
    // later in another place.
    void leave()
    {
        const Level& level = _levels.back();
        _inProgress.erase(level.sourceArray != nullptr ? static_cast<const Ref*>(level.sourceArray)
                                                       : static_cast<const Ref*>(level.sourceDictionary));
        _levels.pop_back();
    }

    // Stores the copy of one object; a nested container's copy is stored empty and filled later.
    template<class Store>
    void copyObject(Ref* object, Store&& store)
    {
        if (_inProgress.contains(object))
        {
            log("clone: a container holding itself is left out of its copy");
            return;
        }
        // Containers are caught before the Clonable case, since their own clone would start a
        // nested Copier and bring the recursion back.
        if (const auto* array = dynamic_cast<const __Array*>(object))
            return copyContainer(*array, store);
        if (const auto* dictionary = dynamic_cast<const __Dictionary*>(object))
            return copyContainer(*dictionary, store);
        // A null object, one that is not Clonable or one whose clone gives no Ref is skipped, so
        // an array's copy can be shorter and later indexes shift down.
        const auto* clonable = dynamic_cast<const Clonable*>(object);
        if (auto* copied = clonable != nullptr ? dynamic_cast<Ref*>(clonable->clone()) : nullptr)
            store(copied);
    }

    template<class Container, class Store>
    void copyContainer(const Container& source, Store& store)
    {
        Container* copy = emptyCopyOf(source);
        // Only this nested container is lost here; the rest of the copy goes on, whereas a failed
        // root ends the run with null.
        if (copy == nullptr)
            return;
        store(copy);
        enter(source, copy);
    }

    std::vector<Level> _levels;
    // Holds the sources of the open levels, so enter and leave must change both together.
    std::unordered_set<const Ref*> _inProgress;
};

} // namespace

__Array* LegacyContainerClone::of(const __Array& source)
{
    return Copier().run(source);
}

__Dictionary* LegacyContainerClone::of(const __Dictionary& source)
{
    return Copier().run(source);
}

} // namespace tesmo
