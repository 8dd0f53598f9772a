/*
 * Keeps one counter of the current nesting level and turns a level into its stencil bits.
 */
#include "renderer/StencilLayers.h"

#include "renderer/GLCallTable.h"

namespace tesmo
{
namespace
{

int s_current = -1;

// A bit beyond the mask's width cannot be used, whatever the target has.
constexpr GLint kWidestMask = 31;

} // namespace

StencilLayers::Layer StencilLayers::enter()
{
    Layer layer;
    // Counts even when no bit is left, so an unclipped pass needs its leave as well.
    layer.index = ++s_current;
    glCalls.getIntegerv(GL_STENCIL_BITS, &layer.stencilBits);
    layer.clipped = layer.index < layer.stencilBits && layer.index < kWidestMask;
    if (layer.clipped)
    {
        layer.bit = 1u << layer.index;
        // Bit minus one fills in the outer levels: index 2 gives 4 | 3 = 7.
        layer.bitsUpToHere = layer.bit | (layer.bit - 1u);
    }
    return layer;
}

void StencilLayers::leave()
{
    if (s_current >= 0)
        --s_current;
}

int StencilLayers::current()
{
    return s_current;
}

int StencilLayers::suspend()
{
    const int level = s_current;
    s_current = -1;
    return level;
}

void StencilLayers::resume(int level)
{
    s_current = level;
}

} // namespace tesmo
