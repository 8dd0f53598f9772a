#pragma once

#include "core/Value.h"

#include <string>

namespace tesmo
{

// The particles the systems of one read may hold together. Each system allocates all of its own
// at once and is bounded alone, so a small file naming many large systems would otherwise
// allocate their product.
class ParticleBudget
{
public:
    static constexpr int kMaxParticlesPerRead = 1 << 18;

    // reader names what reads, in the one log line of the first refusal.
    explicit ParticleBudget(const char* reader) : _reader(reader) {}

    // True while the particles taken so far, these of the system made from source included, fit
    // the budget; once a system did not, false for every later one too.
    bool take(int particles, const std::string& source);
    // The particles a system asked for that many would hold, and one made from the list would: what
    // a reader takes before it makes the system, since making it allocates them all.
    static int heldFor(int asked);
    static int heldByList(const ValueMap& list);
    // A new read starts with the whole budget.
    void reset()
    {
        _taken = 0;
        _exceeded = false;
    }

private:
    const char* _reader;
    int _taken = 0;
    bool _exceeded = false;
};

} // namespace tesmo
