#pragma once

#include "effects/TiledGrid3DAction.h"

#include <vector>

namespace tesmo
{

// Switches the tiles off one by one in a random order drawn at each start: a proportion t of
// them at time t.
class TurnOffTiles : public TiledGrid3DAction
{
public:
    // Seeds rand with 0 at every start. Null for a grid size no TiledGrid3D can have.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    // A seed of all ones leaves rand as it is.
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);

    // The undeformed tile; nothing before a start or outside the grid.
    void turnOnTile(const Vec2& position);
    // A tile of zeros, which draws nothing; nothing before a start or outside the grid.
    void turnOffTile(const Vec2& position);

    void startWithTarget(Node* target) override;
    TurnOffTiles* clone() const override;
    void update(float time) override;

protected:
    TurnOffTiles() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

} // namespace tesmo
