/*
 * Builds the node that a bone shows from its display data and brings that node up to date on each
 * update. Adding a display first stores a copy of the data, typed by kind, in the display entry,
 * then runs the same creation step that createDisplay uses on data already there. The creation
 * steps read everything back from the entry, so the data must be stored before they run. Updating
 * starts from the bone's current render node instead, and passes the new transform on to the
 * entry's collider detector when the bone is dirty.
 */
#include "editor-support/studio/armature/DisplayFactory.h"

#include "core/Utils.h"
#include "core/math/AffineTransform.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ArmatureNesting.h"
#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TextureData.h"
#include "editor-support/studio/armature/TransformHelp.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/FileUtils.h"

namespace studio
{

namespace
{

// From this data version on, a skin is placed by the sprite display's own data; below it, by the
// bone's data.
constexpr float kSkinDataVersion = 0.3f;

Armature* armatureOf(Bone* bone)
{
    return bone != nullptr ? bone->getArmature() : nullptr;
}

// The data of the display's kind, a copy of what was given.
template<class Kind>
void addDisplayOfKind(DecorativeDisplay* display, DisplayData* displayData)
{
    // copy is virtual, so the kind's own version decides what is taken over beyond the name and
    // type.
    Kind* data = Kind::create();
    data->copy(displayData);
    display->setDisplayData(data);
}

// A collider transform: the display's transform pinned at its anchor, in the parent space of the
// armature the bones are placed in.
tesmo::Mat4 colliderTransform(Armature* armature, tesmo::Node* node)
{
    tesmo::Mat4 displayTransform = node->getNodeToParentTransform();
    const tesmo::Vec2 anchor = tesmo::PointApplyTransform(node->getAnchorPointInPoints(), displayTransform);
    // Elements 12 and 13 hold the translation. With no rotation or scale, a translation of (90,
    // 30) and an anchor of (10, 20) points give (100, 50), so contour points count from the anchor
    // and not from the node's corner.
    displayTransform.m[12] = anchor.x;
    displayTransform.m[13] = anchor.y;
    // A nested armature uses the outermost one's transform here; a bone without an armature gets
    // the identity.
    const tesmo::Mat4 armatureTransform =
        armature != nullptr ? armature->getOutermostArmature()->getNodeToParentTransform() : tesmo::Mat4::IDENTITY;
    return tesmo::TransformConcat(armatureTransform, displayTransform);
}

} // namespace

void DisplayFactory::addDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData)
{
    // With either one null nothing changes, and a type outside the three kinds leaves the entry as
    // it was.
    if (display == nullptr || displayData == nullptr)
        return;
    switch (displayData->displayType)
    {
    case CS_DISPLAY_SPRITE:
        addSpriteDisplay(bone, display, displayData);
        break;
    case CS_DISPLAY_ARMATURE:
        addArmatureDisplay(bone, display, displayData);
        break;
    case CS_DISPLAY_PARTICLE:
        addParticleDisplay(bone, display, displayData);
        break;
    default:
        break;
    }
}

void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* display)
{
    // Rebuilds the node from the data already in the entry, without copying it again; an entry
    // without data keeps its node.
    DisplayData* data = display != nullptr ? display->getDisplayData() : nullptr;
    if (data == nullptr)
        return;
    switch (data->displayType)
    {
    case CS_DISPLAY_SPRITE:
        createSpriteDisplay(bone, display);
        break;
    case CS_DISPLAY_ARMATURE:
        createArmatureDisplay(bone, display);
        break;
    case CS_DISPLAY_PARTICLE:
        createParticleDisplay(bone, display);
        break;
    default:
        break;
    }
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty)
{
    tesmo::Node* node = bone->getDisplayRenderNode();
    if (node == nullptr)
        return;
    switch (bone->getDisplayRenderNodeType())
    {
    case CS_DISPLAY_SPRITE:
        // A skin only needs work when the bone is dirty. Particles and nested armatures below are
        // stepped on every call, since their own time runs on while the bone rests.
        if (auto* skin = dynamic_cast<Skin*>(node); skin != nullptr && dirty)
            skin->updateArmatureTransform();
        break;
    case CS_DISPLAY_PARTICLE:
        updateParticleDisplay(bone, node, dt);
        break;
    case CS_DISPLAY_ARMATURE:
        node->sortAllChildren();
        node->update(dt);
        break;
    default:
    {
        // A node of any other kind is not stepped here; it receives the bone's transform as an
        // additional one, dirty or not.
        const tesmo::Mat4 transform = bone->getNodeToArmatureTransform();
        node->setAdditionalTransform(&transform);
        break;
    }
    }
    // This follows the switch because the collider transform is read from the node, which must
    // have taken its new placement first.
    if (!dirty)
        return;
    DecorativeDisplay* current = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = current != nullptr ? current->getColliderDetector() : nullptr;
    if (detector != nullptr)
        detector->updateTransform(colliderTransform(bone->getArmature(), node));
}

void DisplayFactory::addSpriteDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData)
{
    // The entry's data is replaced first, as createSpriteDisplay takes the name from the entry and
    // not from the argument.
    addDisplayOfKind<SpriteDisplayData>(display, displayData);
    createSpriteDisplay(bone, display);
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* display)
{
    DisplayData* data = display->getDisplayData();
    const std::string textureName = DisplayData::changeDisplayToTexture(data->displayName);
    // The frame name always ends in ".png": "arm", "arm.png" and "arm.jpg" all ask for "arm.png".
    // An empty name gives a skin without a frame.
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    display->setDisplay(skin);
    // A frame that yields no skin leaves the entry with a null display, and the steps below need a
    // skin.
    if (skin == nullptr)
        return;
    skin->setBone(bone);
    initSpriteDisplay(bone, display, data->displayName, skin);
    Armature* armature = armatureOf(bone);
    if (armature == nullptr)
        return;
    ArmatureData* armatureData = armature->getArmatureData();
    auto* spriteData = dynamic_cast<SpriteDisplayData*>(data);
    // Version 0.3 takes the sprite's skin data, while 0.2 or missing armature data falls back to
    // the bone's data. Once the version qualifies, the bone's data is not used even if the display
    // data is of another kind.
    if (armatureData != nullptr && armatureData->dataVersion >= kSkinDataVersion)
    {
        if (spriteData != nullptr)
            skin->setSkinData(spriteData->skinData);
    }
    else if (bone->getBoneData() != nullptr)
        skin->setSkinData(*bone->getBoneData());
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* display, const std::string& displayName,
                                       Skin* skin)
{
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName);
    // Texture data is looked up without the extension, so "arm.png" finds the entry "arm". Without
    // such data the skin keeps the anchor it was created with and no detector is made.
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(textureName);
    if (textureData == nullptr)
        return;
    skin->setAnchorPoint(tesmo::Vec2(textureData->pivotX, textureData->pivotY));
    if (textureData->contourDataList.empty())
        return;
    // A detector is made only for textures that have contours; the entry retains it, and
    // updateDisplay moves it along with the node.
    ColliderDetector* detector = ColliderDetector::create(bone);
    detector->addContourDataList(textureData->contourDataList);
    display->setColliderDetector(detector);
}

void DisplayFactory::addArmatureDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData)
{
    addDisplayOfKind<ArmatureDisplayData>(display, displayData);
    createArmatureDisplay(bone, display);
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* display)
{
    const std::string& name = display->getDisplayData()->displayName;
    // Armature::create logs and yields null for a name being built above this bone.
    display->setDisplay(Armature::create(name, bone));
}

void DisplayFactory::addParticleDisplay(Bone* bone, DecorativeDisplay* display, DisplayData* displayData)
{
    addDisplayOfKind<ParticleDisplayData>(display, displayData);
    createParticleDisplay(bone, display);
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* display)
{
    const std::string& plist = display->getDisplayData()->displayName;
    // Exports come with hot updates: the particle file must stay inside the readable folders. An
    // export's name is judged as it spells it, as its folder may be a full path.
    const auto* particle = dynamic_cast<const ParticleDisplayData*>(display->getDisplayData());
    // With "fx/fire.plist" in the export and a display name of "/data/ui/fx/fire.plist", the short
    // spelling is judged while the file is resolved from the long one. An empty export name falls
    // back to the display name.
    const std::string& written = particle != nullptr && !particle->nameInExport.empty() ? particle->nameInExport : plist;
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(plist);
    if (written.empty() || !tesmo::utils::vetReferencedFile("DisplayFactory", "", written, fullPath))
    {
        // A refused file clears the display instead of leaving the former node in place.
        display->setDisplay(nullptr);
        return;
    }
    // Counted before it is made, which allocates them all: an export may show a large system on
    // every bone.
    tesmo::ValueMap list = tesmo::FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // Without a budget there is no limit. With one, the count read from the list is taken before
    // creation, and a refusal leaves the system null.
    tesmo::ParticleBudget* budget = ArmatureNesting::particlesOfBuild();
    tesmo::ParticleSystemQuad* system =
        budget == nullptr || budget->take(tesmo::ParticleBudget::heldByList(list), plist)
            ? tesmo::ParticleSystemQuad::create(list, plist)
            : nullptr;
    if (system != nullptr)
    {
        system->removeFromParentAndCleanup(true);
        system->cleanup();
        // The armature becomes the parent without listing the system as a child, so
        // updateParticleDisplay has to place and step it. DecorativeDisplay recognises such a
        // parent by its child list and clears the pointer when the node is replaced.
        if (Armature* armature = armatureOf(bone))
            system->setParent(armature);
    }
    display->setDisplay(system);
}

void DisplayFactory::updateParticleDisplay(Bone* bone, tesmo::Node* node, float dt)
{
    auto* system = dynamic_cast<tesmo::ParticleSystemQuad*>(node);
    if (system == nullptr)
        return;
    // The bone's matrix is split into separate values, of which position and scale are passed on
    // to the system.
    BaseData transform;
    TransformHelp::matrixToNode(bone->getNodeToArmatureTransform(), transform);
    system->setPosition(transform.x, transform.y);
    system->setScaleX(transform.scaleX);
    system->setScaleY(transform.scaleY);
    // Stepping comes last so that the system advances from this frame's position and scale.
    system->update(dt);
}

} // namespace studio
