#pragma once

#include "core/math/Mat4.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tesmo
{

// One of the Director's matrix stacks. Every visited node pushes its model-view and pops it again,
// so a stack keeps where each matrix lives instead of a copy of it: a push writes one pointer, not
// 64 bytes. A matrix changed through the stack (a load, a product) is first copied into storage
// of the stack's own for that depth, so what lies below and the node's own matrix stay as they were.
class MatrixStack
{
public:
    // Depth one, the identity on top.
    MatrixStack();

    // The matrix must stay where it is, unchanged, until this entry is popped; a node's own
    // model-view does, as the node is visited until its pop.
    void push(const Mat4& lasting) { _tops.push_back(&lasting); }
    // A new top equal to the current one.
    void pushTop() { _tops.push_back(_tops.back()); }
    // False, leaving the stack as it is, when only one matrix is left.
    bool pop()
    {
        if (_tops.size() <= 1)
            return false;
        _tops.pop_back();
        if (!_marks.empty() && _marks.back().index >= _tops.size())
            _marks.pop_back();
        return true;
    }
    // A new top equal to the current one that keeps the mark it is given back, wherever levels
    // below it are taken out: what pushes a level for longer than a visit (a render texture's
    // pass, ended in any order) takes that level out by its mark, not by a depth that moves.
    uint64_t pushMarked();
    // Takes the marked level out, the levels above moving down one with their matrices; false,
    // changing nothing, when it is gone already (popped, or the stack reset).
    bool dropMarked(uint64_t mark);
    // The top level's mark; 0 when it has none.
    uint64_t topMark() const
    {
        return !_marks.empty() && _marks.back().index + 1 == _tops.size() ? _marks.back().mark : 0;
    }
    // Takes out every level but the bottom one and the marked ones; gives how many went.
    size_t dropUnmarked();
    const Mat4& top() const { return *_tops.back(); }
    // The top in the stack's own storage, to be changed in place.
    Mat4& writableTop();
    size_t depth() const { return _tops.size(); }
    // The matrix is going away: every entry that reads it gets a copy of it in the stack's own
    // storage instead.
    void forget(const Mat4& leaving);
    // Depth one, the identity on top.
    void reset();

private:
    // Puts the matrix of level `from` at level `to`, below it, as a copy of the stack's own.
    void moveLevel(size_t from, size_t to);

    struct Mark
    {
        uint64_t mark;
        size_t index;
    };

    std::vector<const Mat4*> _tops;
    // By index, lowest first: a mark is only ever added on top.
    std::vector<Mark> _marks;
    uint64_t _lastMark = 0;
    // The copies made by writableTop, one slot per depth; a deque keeps their addresses as it grows.
    std::deque<Mat4> _owned;
};

} // namespace tesmo
