#include "core/MatrixStack.h"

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

void MatrixStack::reset()
{
    _tops.clear();
    _tops.reserve(kReservedDepth);
    _owned.clear();
    _owned.push_back(Mat4::IDENTITY);
    _tops.push_back(&_owned.front());
}

} // namespace tesmo
