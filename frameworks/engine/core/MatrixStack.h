#pragma once

#include "core/math/Mat4.h"

#include <cstddef>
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
        return true;
    }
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
    std::vector<const Mat4*> _tops;
    // The copies made by writableTop, one slot per depth; a deque keeps their addresses as it grows.
    std::deque<Mat4> _owned;
};

} // namespace tesmo
