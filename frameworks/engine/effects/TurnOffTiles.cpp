/*
 * Hides a growing share of a tiled grid in shuffled order. startWithTarget fills _tilesOrder with
 * the tile numbers and shuffles them; update then switches off the first part of that list and
 * restores the rest, so time may also run backwards.
 */
#include "effects/TurnOffTiles.h"

#include "effects/GridEffectRandom.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tesmo
{

namespace
{

constexpr unsigned int kKeepSeed = ~0u;

} // namespace

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize)
{
    return create(duration, gridSize, 0);
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    auto* action = new TurnOffTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, seed));
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    return true;
}

TurnOffTiles* TurnOffTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

void TurnOffTiles::turnOnTile(const Vec2& position)
{
    setTile(position, getOriginalTile(position));
}

void TurnOffTiles::turnOffTile(const Vec2& position)
{
    setTile(position, Quad3());
}

void TurnOffTiles::startWithTarget(Node* target)
{
    GridAction::startWithTarget(target);
    // std::srand acts on the whole program, so other users of rand restart their sequence too.
    if (_seed != kKeepSeed)
        std::srand(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.resize(_tilesCount);
    std::iota(_tilesOrder.begin(), _tilesOrder.end(), 0u);
    grideffects::shuffle(_tilesOrder);
}

void TurnOffTiles::update(float time)
{
    if (animatedMesh() == nullptr)
        return;
    // Eases hand in times outside 0..1, and scripts any number at all.
    const float count = static_cast<float>(_tilesCount);
    const float switchedOff = count * time;
    // Clamped before the conversion, since casting a negative or too large float to unsigned is
    // undefined. With 12 tiles, time 0.5 gives 6 and 1.2 gives 12; NaN fails the comparison and
    // gives 0.
    const auto limit = static_cast<unsigned int>(switchedOff > 0.0f ? std::min(switchedOff, count) : 0.0f);
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int k = 0; k < _tilesOrder.size(); ++k)
    {
        // Tiles are numbered column by column: with a height of 3, place 7 is x = 2, y = 1.
        const unsigned int place = _tilesOrder[k];
        const Vec2 position(
            static_cast<float>(static_cast<unsigned int>(static_cast<float>(place) / _gridSize.height)),
            static_cast<float>(place % rows));
        if (k < limit)
            turnOffTile(position);
        else
            turnOnTile(position);
    }
}

} // namespace tesmo
