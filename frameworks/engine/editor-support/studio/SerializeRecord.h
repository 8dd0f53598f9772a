#pragma once

#include <rapidjson/document.h>

namespace studio
{

class CsbLoader;
class stExpCsbNode;
struct SceneReadFiles;

// What a scene component reads itself from, handed to Component::serialize: its JSON object, or
// its node of a binary document with that document's loader.
struct SerializeRecord
{
    const rapidjson::Value* json = nullptr;
    const stExpCsbNode* node = nullptr;
    CsbLoader* loader = nullptr;
    // The files the scene being read has read; null outside a scene read.
    SceneReadFiles* files = nullptr;
};

} // namespace studio
