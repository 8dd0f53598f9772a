#pragma once

namespace tesmo
{
class SpriteBatchNode;
}

namespace tesmo::bindings
{

// False, with a log line, for a tile layer: it places its quads itself, so scripts may not add,
// insert or remove atlas entries behind its back.
bool allowsDirectAtlasEdits(SpriteBatchNode* batchNode);

} // namespace tesmo::bindings
