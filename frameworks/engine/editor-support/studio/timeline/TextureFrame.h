#pragma once

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace tesmo
{
class Sprite;
}

namespace studio::timeline
{

// Shows a sprite frame or an image file on the node when it is a sprite.
class TextureFrame : public Frame
{
public:
    static TextureFrame* create();
    TextureFrame() = default;

    void setNode(tesmo::Node* node) override;
    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    const std::string& getTextureName() const { return _textureName; }
    void setTextureName(const std::string& textureName) { _textureName = textureName; }

private:
    // The node as a sprite, read from the live node each time: null once it died or when it
    // is no sprite.
    tesmo::Sprite* sprite() const;

    std::string _textureName;
};

} // namespace studio::timeline
