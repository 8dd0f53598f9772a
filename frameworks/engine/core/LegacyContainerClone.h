#pragma once

namespace tesmo
{

class Ref;
class __Array;
class __Dictionary;

// The deep copy behind __Array::clone and __Dictionary::clone. Containers nested in containers
// are walked from a list, not by recursion, since a script may nest them as deeply as it likes;
// a container met again inside itself (an array holding itself, or two holding each other) is
// left out of the copy with a log line. A container held in several places is copied at each.
class LegacyContainerClone
{
public:
    static __Array* of(const __Array& source);
    static __Dictionary* of(const __Dictionary& source);
};

} // namespace tesmo
