#include "renderer/QuadSpans.h"

namespace tesmo
{

void QuadSpans::addApart(ssize_t first, ssize_t end)
{
    // The first span that does not end before the new one starts; the spans after it that start no
    // later than it ends join it.
    size_t from = _count;
    while (from > 0 && _spans[from - 1].end() >= first)
        --from;
    size_t to = from;
    while (to < _count && _spans[to].first <= end)
    {
        first = std::min(first, _spans[to].first);
        end = std::max(end, _spans[to].end());
        ++to;
    }
    const auto at = [this](size_t index) { return _spans.begin() + static_cast<ptrdiff_t>(index); };
    if (to == from)
    {
        std::copy_backward(at(from), at(_count), at(_count + 1));
        ++_count;
    }
    else
    {
        std::copy(at(to), at(_count), at(from + 1));
        _count -= to - from - 1;
    }
    _spans[from] = {first, end - first};
    _last = from;
    if (_count > kMaxSpans)
        joinClosest();
}

void QuadSpans::joinClosest()
{
    size_t closest = 0;
    for (size_t i = 1; i + 1 < _count; ++i)
    {
        if (_spans[i + 1].first - _spans[i].end() < _spans[closest + 1].first - _spans[closest].end())
            closest = i;
    }
    _spans[closest].count = _spans[closest + 1].end() - _spans[closest].first;
    std::copy(_spans.begin() + static_cast<ptrdiff_t>(closest + 2), _spans.begin() + static_cast<ptrdiff_t>(_count),
              _spans.begin() + static_cast<ptrdiff_t>(closest + 1));
    --_count;
    _last = closest;
}

} // namespace tesmo
