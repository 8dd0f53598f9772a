#pragma once

namespace tesmo
{

class Ref;

// Releases what a destructor lets go from a list on this thread rather than from inside that
// destructor: a chain of objects each holding the next (arrays in arrays, sequences in sequences),
// as long as a script likes, is then freed in a loop instead of one nested destructor per link.
// Outside such a release the object is released at once.
class DeferredRelease
{
public:
    static void release(Ref* object);
};

} // namespace tesmo
