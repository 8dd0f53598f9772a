#pragma once

#include "core/math/Mat4.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <array>
#include <utility>

namespace tesmo
{

// Which tiles of a layer may show on the screen. The screen, seen through a model-view-projection that
// keeps the layer in a plane facing it, is a parallelogram on the layer; it and a tile's box, a
// rectangle, meet unless one of four axes separates them: the layer's x and y, and the screen's x and
// y. Along each axis a tile's box is an interval that moves linearly with its column and row, so the
// tiles in view are those whose (column, row) satisfies eight linear inequalities. A tile that only
// touches the screen's edge, or reaches past it by less than a tenth of a pixel, is not in view.
class TMXVisibleCells
{
public:
    // Tiles at origin + column × columnStep + row × rowStep (the bottom-left corner of each, in the
    // layer's space), each covering `extent` up and to the right from there.
    struct Lattice
    {
        Vec2 origin;
        Vec2 columnStep;
        Vec2 rowStep;
        Size extent;
    };
    // Along one axis, the tile at (column, row) meets the view when
    // low <= column × byColumn + row × byRow <= high.
    struct Band
    {
        double byColumn = 0.0;
        double byRow = 0.0;
        double low = 0.0;
        double high = 0.0;

        bool operator==(const Band& other) const = default;
    };
    using Bands = std::array<Band, 4>;

    // False when the view cannot be bounded so: a transform that tilts the layer or flattens it, or
    // values that are not finite.
    bool setView(const Mat4& modelViewProjection);
    // The lattice's inequalities in the view last set.
    Bands bandsOf(const Lattice& lattice) const;

    // The rows [first, last] of [0, rows) where some column of [0, columns) may show; first > last
    // when none does.
    static std::pair<int, int> rowsInView(const Bands& bands, int columns, int rows);
    // The columns [first, last] of [0, columns) of the row whose tiles may show; first > last for none.
    static std::pair<int, int> columnsInView(const Bands& bands, int row, int columns);
    // Whether columnsInView gives every row the same columns or none: no band moves with both the
    // column and the row (a layer whose axes are the screen's) and every band is finite.
    static bool rowsShareColumns(const Bands& bands);
    // Whether a band that only the row moves leaves the row out, so that columnsInView gives it none.
    static bool rowLeftOut(const Bands& bands, int row);

private:
    // A point p of the layer projects to weightX × p.x + weightY × p.y + offset; the view spans
    // [low, high].
    struct Axis
    {
        double weightX = 0.0;
        double weightY = 0.0;
        double offset = 0.0;
        double low = 0.0;
        double high = 0.0;
    };

    std::array<Axis, 4> _axes;
};

} // namespace tesmo
