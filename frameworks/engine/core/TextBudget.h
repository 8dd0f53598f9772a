#pragma once

#include <cstddef>

namespace tesmo
{

// The text one read of a document may hand out, counted at each use: a binary document keeps
// its strings in a pool, so one long string named by many records costs its length at each of
// them (and laying it out in a label costs far more than the bytes of the file).
class TextBudget
{
public:
    // What the labels of one document may lay out: about a book, far beyond any real screen.
    static constexpr size_t kLaidOutBytes = size_t(1) << 20;

    // reader names what reads and use what it does with the texts ("lays out"), in the one log
    // line of the first refusal.
    TextBudget(const char* reader, const char* use, size_t maxBytes) : _reader(reader), _use(use), _maxBytes(maxBytes) {}

    // True while the texts taken so far, this one of the given length included, fit the budget;
    // once one did not, false for every later one too.
    bool take(size_t bytes);

private:
    const char* _reader;
    const char* _use;
    size_t _maxBytes;
    size_t _taken = 0;
    bool _exceeded = false;
};

} // namespace tesmo
