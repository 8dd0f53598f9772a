#pragma once

#include <algorithm>

namespace tesmo::test
{

// The smallest box around the pixels that are not fully transparent, edges inclusive.
struct InkBox
{
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < 0; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

// alphaAt(x, y) gives the alpha of one pixel of a width x height image.
template<typename AlphaAt>
InkBox inkBoxOf(int width, int height, const AlphaAt& alphaAt)
{
    InkBox box;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (alphaAt(x, y) == 0)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

} // namespace tesmo::test
