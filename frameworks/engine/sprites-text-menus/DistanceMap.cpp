/*
 * Turns a glyph's coverage bitmap into a signed distance map. makeDistanceMap copies the glyph
 * into a larger image, measures distances to the edge once for the image and once for its inverse,
 * and joins the two into bytes. For each measurement computegradient must run before edtaa3, which
 * uses the gradients for its starting distances. edtaa3 then lets Sweep carry offsets to edge
 * pixels from neighbour to neighbour, in shared arrays, until nothing changes.
 */
#include "sprites-text-menus/DistanceMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tesmo
{

namespace
{

constexpr double kSqrt2 = 1.4142136;
// Stands for "no edge found yet"; it must exceed any real distance in a map so that the first edge
// found wins.
constexpr double kNoDistance = 1000000.0;
// A change must gain at least this much. Without it, rounding differences could keep the sweeps
// going.
constexpr double kImprovement = 0.001;
constexpr int kSpread = 3;

struct Neighbour
{
    int dx; // column of the neighbour relative to the pixel
    int dy; // row of the neighbour relative to the pixel
};

// One pass of a sweep: the pixel takes the neighbour's nearest edge when that is closer.
class Sweep
{
public:
    Sweep(const double* image, const double* gx, const double* gy, int width, int height, short* distx,
          short* disty, double* dist)
        : _image(image), _gx(gx), _gy(gy), _width(width), _height(height), _distx(distx), _disty(disty),
          _dist(dist)
    {
    }

    // True when the pixel changed.
    bool relax(int x, int y, Neighbour neighbour)
    {
        const int nx = x + neighbour.dx;
        const int ny = y + neighbour.dy;
        if (nx < 0 || nx >= _width || ny < 0 || ny >= _height)
            return false;
        const int i = y * _width + x;
        const double oldDistance = _dist[i];
        // Covered pixels, and edge pixels at least half covered, are at their final distance
        // already.
        if (oldDistance <= 0)
            return false;
        const int c = ny * _width + nx;
        const int cdistx = _distx[c];
        const int cdisty = _disty[c];
        // Offsets run from the edge pixel to the pixel that holds them. If the left neighbour (dx
        // -1) is itself the edge pixel, with offset 0, this pixel gets 0 - (-1) = 1: one column to
        // the right of the edge.
        const int newDistx = cdistx - neighbour.dx;
        const int newDisty = cdisty - neighbour.dy;
        const double newDistance = distaa3(_image, _gx, _gy, _width, c, cdistx, cdisty, newDistx, newDisty);
        if (newDistance >= oldDistance - kImprovement)
            return false;
        _distx[i] = static_cast<short>(newDistx);
        _disty[i] = static_cast<short>(newDisty);
        _dist[i] = newDistance;
        return true;
    }

    bool relaxAll(int x, int y, std::initializer_list<Neighbour> neighbours)
    {
        bool changed = false;
        // relax stands first so that it always runs; the other way round, the first change would
        // skip the remaining neighbours.
        for (const Neighbour neighbour : neighbours)
            changed = relax(x, y, neighbour) || changed;
        return changed;
    }

private:
    const double* _image;
    const double* _gx;
    const double* _gy;
    int _width;
    int _height;
    short* _distx;
    short* _disty;
    double* _dist;
};

constexpr Neighbour kAbove{0, -1};
constexpr Neighbour kAboveLeft{-1, -1};
constexpr Neighbour kAboveRight{1, -1};
constexpr Neighbour kBelow{0, 1};
constexpr Neighbour kBelowRight{1, 1};
constexpr Neighbour kBelowLeft{-1, 1};
constexpr Neighbour kLeft{-1, 0};
constexpr Neighbour kRight{1, 0};

// Carries distances downwards. The first row has nothing above it and is swept only sideways; each
// later row takes from above and from the left, then goes back once to take from the right.
bool sweepForward(Sweep& sweep, int width, int height)
{
    bool changed = false;
    for (int x = 1; x < width; ++x)
        changed = sweep.relax(x, 0, kLeft) || changed;
    for (int x = width - 2; x >= 0; --x)
        changed = sweep.relax(x, 0, kRight) || changed;
    for (int y = 1; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            changed = sweep.relaxAll(x, y, {kAbove, kAboveLeft, kAboveRight, kLeft}) || changed;
        for (int x = width - 2; x >= 0; --x)
            changed = sweep.relax(x, y, kRight) || changed;
    }
    return changed;
}

// The mirror of sweepForward, carrying distances upwards. It starts at the last row but one, as
// the last has no row below and has had its sideways passes.
bool sweepBackward(Sweep& sweep, int width, int height)
{
    bool changed = false;
    for (int y = height - 2; y >= 0; --y)
    {
        for (int x = width - 1; x >= 0; --x)
            changed = sweep.relaxAll(x, y, {kBelow, kBelowRight, kBelowLeft, kRight}) || changed;
        for (int x = 1; x < width; ++x)
            changed = sweep.relax(x, y, kLeft) || changed;
    }
    return changed;
}

// Distances from every pixel to the edge of the image's coverage; negative ones become 0.
std::vector<double> distancesToEdge(const std::vector<double>& image, int width, int height)
{
    const size_t count = image.size();
    // The gradients must start at 0, since computegradient leaves border, empty and full pixels
    // untouched.
    std::vector<double> gx(count, 0.0);
    std::vector<double> gy(count, 0.0);
    std::vector<short> distx(count, 0);
    std::vector<short> disty(count, 0);
    std::vector<double> dist(count, 0.0);
    computegradient(image.data(), width, height, gx.data(), gy.data());
    edtaa3(image.data(), gx.data(), gy.data(), width, height, distx.data(), disty.data(), dist.data());
    for (double& distance : dist)
        distance = std::max(distance, 0.0);
    return dist;
}

} // namespace

void computegradient(const double* image, int width, int height, double* gx, double* gy)
{
    // The outermost pixels are left out because the sums below read all eight neighbours.
    for (int y = 1; y < height - 1; ++y)
    {
        for (int x = 1; x < width - 1; ++x)
        {
            const int k = y * width + x;
            if (image[k] <= 0.0 || image[k] >= 1.0)
                continue;
            gx[k] = -image[k - width - 1] - kSqrt2 * image[k - 1] - image[k + width - 1] + image[k - width + 1] +
                    kSqrt2 * image[k + 1] + image[k + width + 1];
            gy[k] = -image[k - width - 1] - kSqrt2 * image[k - width] - image[k - width + 1] +
                    image[k + width - 1] + kSqrt2 * image[k + width] + image[k + width + 1];
            const double length = gx[k] * gx[k] + gy[k] * gy[k];
            // Where the neighbours cancel out, the gradient stays 0 and edgedf falls back to 0.5 -
            // a.
            if (length > 0.0)
            {
                const double root = std::sqrt(length);
                gx[k] /= root;
                gy[k] /= root;
            }
        }
    }
}

double edgedf(double gx, double gy, double a)
{
    // An edge parallel to a pixel side: a quarter-covered pixel gives 0.25, a full one -0.5.
    // Positive means that the centre lies outside the edge.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0)
    {
        gx /= length;
        gy /= length;
    }
    // Mirroring or swapping the axes does not change the covered area, so one case with gx >= gy >
    // 0 serves all directions.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // The area covered when the edge reaches the second corner; below it the covered part is a
    // triangle, above 1 - a1 the uncovered part is. For direction (0.8, 0.6) a1 is 0.375, so a =
    // 0.4 falls in the middle range and gives 0.1 * 0.8 = 0.08.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distaa3(const double* image, const double* gximage, const double* gyimage, int width, int c, int xc,
               int yc, int xi, int yi)
{
    const int closest = c - xc - yc * width;
    const double a = std::clamp(image[closest], 0.0, 1.0);
    // A neighbour that has found no edge still points to itself, an empty pixel, and so offers no
    // distance.
    if (a == 0.0)
        return kNoDistance;
    const double dx = xi;
    const double dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // At offset 0 there is no direction to the edge pixel, so its gradient is used. Otherwise the
    // offset serves as direction: (3, 0) to a full pixel gives 3 - 0.5 = 2.5.
    const double df = di == 0.0 ? edgedf(gximage[closest], gyimage[closest], a) : edgedf(dx, dy, a);
    return di + df;
}

void edtaa3(const double* image, const double* gx, const double* gy, int width, int height, short* distx,
            short* disty, double* dist)
{
    const int count = width * height;
    for (int i = 0; i < count; ++i)
    {
        distx[i] = 0;
        disty[i] = 0;
        if (image[i] <= 0.0)
            dist[i] = kNoDistance;
        else if (image[i] < 1.0)
            dist[i] = edgedf(gx[i], gy[i], image[i]);
        else
            dist[i] = 0.0;
    }
    Sweep sweep(image, gx, gy, width, height, distx, disty, dist);
    bool changed = true;
    while (changed)
    {
        changed = sweepForward(sweep, width, height);
        // The backward sweep is called first in the expression so that it runs even when the
        // forward one has changed something. An image without coverage changes nothing and ends
        // after one round.
        changed = sweepBackward(sweep, width, height) || changed;
    }
}

unsigned char* makeDistanceMap(const unsigned char* bitmap, long width, long height)
{
    if (width < 1 || height < 1)
        return nullptr;
    const int mapWidth = static_cast<int>(width) + 2 * kSpread;
    const int mapHeight = static_cast<int>(height) + 2 * kSpread;
    const size_t count = static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight);

    std::vector<double> image(count, 0.0);
    // Columns are shifted by the margin but rows are not, so the glyph starts in the top row. For
    // width 10 the map is 16 wide, and pixel (0, 2) goes to 2 * 16 + 3 = 35.
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image[static_cast<size_t>(y * mapWidth + x + kSpread)] = bitmap[y * width + x] / 255.0;

    const std::vector<double> outside = distancesToEdge(image, mapWidth, mapHeight);
    // Inverting the coverage makes the second run measure from inside the glyph to the same edge.
    for (double& value : image)
        value = 1.0 - value;
    const std::vector<double> inside = distancesToEdge(image, mapWidth, mapHeight);

    auto* map = static_cast<unsigned char*>(std::malloc(count));
    if (map == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        // On a hard edge the empty pixel has outside 0.5 and becomes 120, the full one has inside
        // 0.5 and becomes 136. From 8 pixels outside the value is 0, which also holds for a blank
        // glyph with its huge distances.
        const double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        map[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return map;
}

} // namespace tesmo
