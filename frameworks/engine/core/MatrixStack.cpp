#include "core/MatrixStack.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// Deep enough for the usual scene depth; visits never allocate below it.
constexpr size_t kReservedDepth = 32;

} // namespace

MatrixStack::MatrixStack()
{
    reset();
}

Mat4& MatrixStack::writableTop()
{
    const size_t index = _tops.size() - 1;
    if (_owned.size() <= index)
        _owned.resize(index + 1);
    Mat4& slot = _owned[index];
    if (_tops[index] != &slot)
    {
        slot = *_tops[index];
        _tops[index] = &slot;
    }
    return slot;
}

void MatrixStack::forget(const Mat4& leaving)
{
    // An entry above one that reads the leaving matrix reads it too, never the lower one's slot:
    // each entry takes a copy in its own.
    for (size_t index = 0; index < _tops.size(); ++index)
    {
        if (_tops[index] != &leaving)
            continue;
        if (_owned.size() <= index)
            _owned.resize(index + 1);
        _owned[index] = leaving;
        _tops[index] = &_owned[index];
    }
}

uint64_t MatrixStack::pushMarked()
{
    pushTop();
    _marks.push_back({++_lastMark, _tops.size() - 1});
    return _lastMark;
}

bool MatrixStack::dropMarked(uint64_t mark)
{
    const auto found = std::find_if(_marks.begin(), _marks.end(),
                                    [mark](const Mark& marked) { return marked.mark == mark; });
    if (found == _marks.end())
        return false;
    const size_t dropped = found->index;
    _marks.erase(found);
    for (size_t from = dropped + 1; from < _tops.size(); ++from)
        moveLevel(from, from - 1);
    _tops.pop_back();
    for (Mark& marked : _marks)
    {
        if (marked.index > dropped)
            --marked.index;
    }
    return true;
}

size_t MatrixStack::dropUnmarked()
{
    size_t kept = 1;
    auto nextMark = _marks.begin();
    for (size_t from = 1; from < _tops.size(); ++from)
    {
        if (nextMark == _marks.end() || nextMark->index != from)
            continue;
        moveLevel(from, kept);
        nextMark->index = kept;
        ++nextMark;
        ++kept;
    }
    const size_t dropped = _tops.size() - kept;
    _tops.resize(kept);
    return dropped;
}

void MatrixStack::moveLevel(size_t from, size_t to)
{
    if (from == to)
        return;
    // A copy in the slot of its new depth: what it read may be a slot above that depth, which a
    // level moved down later writes.
    if (_owned.size() <= to)
        _owned.resize(to + 1);
    _owned[to] = *_tops[from];
    _tops[to] = &_owned[to];
}

void MatrixStack::reset()
{
    _marks.clear();
    _tops.clear();
    _tops.reserve(kReservedDepth);
    _owned.clear();
    _owned.push_back(Mat4::IDENTITY);
    _tops.push_back(&_owned.front());
}

} // namespace tesmo
