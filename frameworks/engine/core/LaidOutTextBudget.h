#pragma once

#include <cstddef>

namespace tesmo
{

// The text one read of a document may hand to labels, counted at each use: a binary document
// keeps its strings in a pool, so one long string named by many text widgets costs its length
// at each of them, and laying that out is far dearer than the bytes of the file.
class LaidOutTextBudget
{
public:
    // About a book's worth: far beyond any screen of a real layout.
    static constexpr size_t kMaxBytes = size_t(1) << 20;

    // reader names what reads, in the one log line of the first refusal.
    explicit LaidOutTextBudget(const char* reader) : _reader(reader) {}

    // True while the texts taken so far, this one of the given length included, fit the budget.
    bool take(size_t bytes);
    bool exceeded() const { return _exceeded; }

private:
    const char* _reader;
    size_t _taken = 0;
    bool _exceeded = false;
};

} // namespace tesmo
