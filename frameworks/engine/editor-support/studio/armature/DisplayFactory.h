#pragma once

#include <string>

namespace tesmo
{
class Node;
}

namespace studio
{

class Bone;
class DecorativeDisplay;
class DisplayData;
class Skin;

// Builds display nodes from display data and has them follow their bone every frame.
// Particle files stay inside the readable folders (exports come with hot updates).
class DisplayFactory
{
public:
    static void addDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData);
    static void createDisplay(Bone* bone, DecorativeDisplay* display);
    static void updateDisplay(Bone* bone, float dt, bool dirty);

    static void addSpriteDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData);
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* display);
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& displayName,
                                  Skin* skin);

    static void addArmatureDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData);
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* display);

    static void addParticleDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData);
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* display);
    static void updateParticleDisplay(Bone* bone, tesmo::Node* node, float dt);
};

} // namespace studio
