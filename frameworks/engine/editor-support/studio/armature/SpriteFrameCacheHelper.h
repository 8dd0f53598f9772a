#pragma once

#include <string>

namespace studio
{

// The road through which armature data loads its sprite sheets.
class SpriteFrameCacheHelper
{
public:
    static SpriteFrameCacheHelper* getInstance();
    // Deletes the singleton; the next getInstance makes a new one.
    static void purge();

    // Loads the sheet into the shared sprite-frame cache (a sheet loaded before is not read again).
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);

private:
    SpriteFrameCacheHelper() = default;
};

} // namespace studio
