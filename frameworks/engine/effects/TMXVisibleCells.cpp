#include "effects/TMXVisibleCells.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

namespace
{

// Rounding in the bounds must not drop a tile that touches the view: they are widened by this much of
// a cell before rounding to whole cells.
constexpr double kSlack = 1e-6;
// The screen's edges, in clip space, taken this far in: a tile reaching less past them covers no
// pixel's centre (a twentieth of a pixel on a 1,000-pixel screen), and a tile that only touches the
// screen is left out however its bounds round.
constexpr double kEdgeInset = 1e-4;

std::pair<int, int> wholeCells(double first, double last, int count)
{
    if (std::isnan(first) || std::isnan(last))
        return {0, count - 1};
    first = std::max(std::ceil(first - kSlack), 0.0);
    last = std::min(std::floor(last + kSlack), static_cast<double>(count - 1));
    if (first > last)
        return {0, -1};
    return {static_cast<int>(first), static_cast<int>(last)};
}

// A convex polygon of (column, row) points; a band's two inequalities cut at most two corners each,
// so eight cuts of a rectangle leave at most twelve. Only the first `corners` are ever read.
struct Polygon
{
    static constexpr int kMaxCorners = 12;
    double column[kMaxCorners];
    double row[kMaxCorners];
    int corners = 0;

    // Becomes the part of `from` where column × byColumn + row × byRow <= bound.
    void keepBelowOf(const Polygon& from, double byColumn, double byRow, double bound)
    {
        corners = 0;
        for (int i = 0; i < from.corners; ++i)
        {
            const int next = i + 1 < from.corners ? i + 1 : 0;
            const double here = from.column[i] * byColumn + from.row[i] * byRow - bound;
            const double there = from.column[next] * byColumn + from.row[next] * byRow - bound;
            if (here <= 0.0)
                add(from.column[i], from.row[i]);
            if ((here < 0.0 && there > 0.0) || (here > 0.0 && there < 0.0))
            {
                const double t = here / (here - there);
                add(from.column[i] + (from.column[next] - from.column[i]) * t,
                    from.row[i] + (from.row[next] - from.row[i]) * t);
            }
        }
    }

    void add(double c, double r)
    {
        if (corners < kMaxCorners)
        {
            column[corners] = c;
            row[corners] = r;
            ++corners;
        }
    }
};

bool allFinite(const TMXVisibleCells::Bands& bands)
{
    return std::all_of(bands.begin(), bands.end(),
                       [](const TMXVisibleCells::Band& band)
                       {
                           return std::isfinite(band.byColumn) && std::isfinite(band.byRow) &&
                                  std::isfinite(band.low) && std::isfinite(band.high);
                       });
}

} // namespace

bool TMXVisibleCells::setView(const Mat4& modelViewProjection)
{
    const float* e = modelViewProjection.m;
    // A point (x, y) of the layer reaches clip space as (A (x, y) + t, w); only while w is the same
    // everywhere on the layer (nothing tilts it) is the view a parallelogram there.
    const double w = e[15];
    const double determinant = static_cast<double>(e[0]) * e[5] - static_cast<double>(e[4]) * e[1];
    if (e[3] != 0.0f || e[7] != 0.0f || !(w > 0.0) || !std::isfinite(w) || !std::isfinite(determinant) ||
        determinant == 0.0 || !std::isfinite(e[12]) || !std::isfinite(e[13]))
        return false;
    double low[2] = {INFINITY, INFINITY};
    double high[2] = {-INFINITY, -INFINITY};
    for (const double cornerX : {-w, w})
    {
        for (const double cornerY : {-w, w})
        {
            const double cx = cornerX - e[12];
            const double cy = cornerY - e[13];
            const double local[2] = {(e[5] * cx - e[4] * cy) / determinant,
                                     (e[0] * cy - e[1] * cx) / determinant};
            for (int axis = 0; axis < 2; ++axis)
            {
                low[axis] = std::min(low[axis], local[axis]);
                high[axis] = std::max(high[axis], local[axis]);
            }
        }
    }
    _axes[0] = {1.0, 0.0, 0.0, low[0], high[0]};
    _axes[1] = {0.0, 1.0, 0.0, low[1], high[1]};
    _axes[2] = {e[0] / w, e[4] / w, e[12] / w, -1.0 + kEdgeInset, 1.0 - kEdgeInset};
    _axes[3] = {e[1] / w, e[5] / w, e[13] / w, -1.0 + kEdgeInset, 1.0 - kEdgeInset};
    return true;
}

TMXVisibleCells::Bands TMXVisibleCells::bandsOf(const Lattice& lattice) const
{
    Bands bands;
    for (size_t i = 0; i < _axes.size(); ++i)
    {
        const Axis& axis = _axes[i];
        const auto project = [&axis](const Vec2& v) { return axis.weightX * v.x + axis.weightY * v.y; };
        const double origin = project(lattice.origin) + axis.offset;
        // The box's corners reach from its corner's projection by these.
        const double acrossX = axis.weightX * lattice.extent.width;
        const double acrossY = axis.weightY * lattice.extent.height;
        const double reachLow = std::min(acrossX, 0.0) + std::min(acrossY, 0.0);
        const double reachHigh = std::max(acrossX, 0.0) + std::max(acrossY, 0.0);
        bands[i] = {project(lattice.columnStep), project(lattice.rowStep), axis.low - origin - reachHigh,
                    axis.high - origin - reachLow};
    }
    return bands;
}

std::pair<int, int> TMXVisibleCells::rowsInView(const Bands& bands, int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return {0, -1};
    // Tiles too large to place exactly are all kept.
    if (!allFinite(bands))
        return {0, rows - 1};
    // Cut from one into the other and back.
    Polygon polygon;
    Polygon cut;
    const double lastColumn = columns - 1;
    const double lastRow = rows - 1;
    polygon.add(0.0, 0.0);
    polygon.add(lastColumn, 0.0);
    polygon.add(lastColumn, lastRow);
    polygon.add(0.0, lastRow);
    for (const Band& band : bands)
    {
        cut.keepBelowOf(polygon, band.byColumn, band.byRow, band.high);
        polygon.keepBelowOf(cut, -band.byColumn, -band.byRow, -band.low);
    }
    if (polygon.corners == 0)
        return {0, -1};
    const double* row = polygon.row;
    return wholeCells(*std::min_element(row, row + polygon.corners),
                      *std::max_element(row, row + polygon.corners), rows);
}

std::pair<int, int> TMXVisibleCells::columnsInView(const Bands& bands, int row, int columns)
{
    if (!allFinite(bands))
        return {0, columns - 1};
    double first = 0.0;
    double last = columns - 1;
    for (const Band& band : bands)
    {
        const double low = band.low - row * band.byRow;
        const double high = band.high - row * band.byRow;
        if (band.byColumn == 0.0)
        {
            if (low > 0.0 || high < 0.0)
                return {0, -1};
            continue;
        }
        const double atLow = low / band.byColumn;
        const double atHigh = high / band.byColumn;
        first = std::max(first, std::min(atLow, atHigh));
        last = std::min(last, std::max(atLow, atHigh));
    }
    return wholeCells(first, last, columns);
}

bool TMXVisibleCells::rowsShareColumns(const Bands& bands)
{
    return allFinite(bands) &&
           std::none_of(bands.begin(), bands.end(),
                        [](const Band& band) { return band.byColumn != 0.0 && band.byRow != 0.0; });
}

bool TMXVisibleCells::rowLeftOut(const Bands& bands, int row)
{
    // As columnsInView reckons it.
    for (const Band& band : bands)
    {
        if (band.byColumn != 0.0)
            continue;
        const double low = band.low - row * band.byRow;
        const double high = band.high - row * band.byRow;
        if (low > 0.0 || high < 0.0)
            return true;
    }
    return false;
}

} // namespace tesmo
