#pragma once

#include <string>

namespace tesmo
{

class SpriteFrame;

// The one lookup of a sprite frame by name for an object that needs the frame: a sprite, a
// nine-slice sprite, a widget's sheet image, an armature's skin, an animation's frame, a control's
// part, a document's frame. A name the shared cache lacks is named in the log once, as a missing
// file is, so a misspelt name shows however often a game asks for it. Code that only asks whether
// a frame is there, and falls back to something else, asks the cache itself. Main thread.
class SpriteFrameLookup
{
public:
    // The frame of that name (or of the name an alias stands for) in the shared cache, else null;
    // the first time for a name the cache lacks, the log line "SpriteFrameCache: the sprite frame
    // "<name>" is not in the cache". An empty name names no frame and is not logged.
    static SpriteFrame* find(const std::string& name);
};

} // namespace tesmo
