/*
 * Keeps the list of displays one bone can show and the single node it shows now. The list is built
 * from the bone's data or grown by hand, and each entry pairs a node with its display data. Every
 * switch ends in setCurrentDecorativeDisplay, which swaps the collider, the retained render node
 * and its type, while the callers keep the index in step. Size, bounds and hit tests then read the
 * render node alone. The bone is held weakly, so most steps have to cope with its absence.
 */
#include "editor-support/studio/armature/DisplayManager.h"

#include "actions/StrongHolds.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Node.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ArmatureNesting.h"
#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayData.h"
#include "editor-support/studio/armature/DisplayFactory.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/SpriteContainPoint.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "effects/ParticleSystemQuad.h"

#include <vector>

namespace studio
{

namespace
{

// The displays are held beside any child list: one holding the bone or the manager (as its user
// object, say) would keep them alive for good.
void appendDisplaysHeld(const tesmo::Ref* holder, std::vector<const tesmo::Ref*>& held)
{
    // Holders of any other kind add nothing.
    if (const auto* manager = dynamic_cast<const DisplayManager*>(holder))
    {
        for (const DecorativeDisplay* entry : manager->getDecorativeDisplayList())
            held.push_back(entry->getDisplay());
        // Listed apart from the entries because an entry can be given a new node while the manager
        // still retains the old one.
        held.push_back(manager->getDisplayRenderNode());
    }
}

// The constant exists only so that its initializer registers the function when the program loads.
[[maybe_unused]] const bool kDisplaysHeldNamed = tesmo::StrongHolds::addHolderKind(&appendDisplaysHeld);

bool inList(int index, ssize_t size)
{
    // With a size of 3, the indices 0 to 2 pass, and -1 and 3 do not.
    return index >= 0 && index < size;
}

// The skin data a skin added by hand takes: the replaced entry's, else the nearest earlier one's.
const BaseData* inheritedSkinData(const tesmo::Vector<DecorativeDisplay*>& list, DecorativeDisplay* entry,
                                  DisplayData* previousData)
{
    auto skinDataOf = [](DisplayData* data) -> const BaseData*
    {
        auto* sprite = dynamic_cast<SpriteDisplayData*>(data);
        return sprite != nullptr ? &sprite->skinData : nullptr;
    };
    // Replaced data decides alone: if it is not sprite data the answer is null, and no other entry
    // is searched.
    if (previousData != nullptr)
        return skinDataOf(previousData);
    // An entry just appended sits last, so the search starts one before it. The counter is signed,
    // so a list of one starts at -1 and the loop never runs.
    for (ssize_t i = static_cast<ssize_t>(list.size()) - 2; i >= 0; --i)
    {
        DecorativeDisplay* other = list.at(i);
        // The first entry found with data settles the result, even when that data is not a
        // sprite's and the answer is null.
        if (other != entry && other->getDisplayData() != nullptr)
            return skinDataOf(other->getDisplayData());
    }
    return nullptr;
}

} // namespace

DisplayManager* DisplayManager::create(Bone* bone)
{
    auto* manager = new DisplayManager();
    manager->init(bone);
    manager->autorelease();
    return manager;
}

DisplayManager::DisplayManager()
{
    // It may hold display nodes for as long as it lives.
    tesmo::StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

DisplayManager::~DisplayManager()
{
    // Undoes the constructor's registration, with the two arguments swapped.
    tesmo::StrongHolds::noteHeldOutsideChildren(this, nullptr);
    _currentDecoDisplay = nullptr;
    _decoDisplayList.clear();
    if (_displayRenderNode != nullptr)
    {
        // The manager's own reference is given back after the detaching, so the node is still
        // alive during it.
        detachDisplayNode(_displayRenderNode);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone)
{
    // Set before the list is built, because initDisplayList hands the bone to the factory. A null
    // bone gives an empty list.
    _bone = bone;
    initDisplayList(bone != nullptr ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData)
{
    // The current entry leaves with the list.
    setCurrentDecorativeDisplay(nullptr);
    // setCurrentDecorativeDisplay leaves the index alone, so it is reset here. After a rebuild
    // nothing is shown until an index or a name is chosen.
    _displayIndex = -1;
    _decoDisplayList.clear();
    if (boneData == nullptr)
        return;
    for (DisplayData* displayData : boneData->displayDataList)
    {
        // A refusal ends the build but keeps the entries already made, so the list can be shorter
        // than the bone's data.
        if (!ArmatureNesting::admitPart())
            break;
        DecorativeDisplay* entry = DecorativeDisplay::create();
        // The factory call below receives only the bone and the entry, so the entry must carry its
        // data by then.
        entry->setDisplayData(displayData);
        DisplayFactory::createDisplay(_bone.get(), entry);
        _decoDisplayList.pushBack(entry);
    }
}

DecorativeDisplay* DisplayManager::entryFor(int index)
{
    if (inList(index, static_cast<ssize_t>(_decoDisplayList.size())))
        return _decoDisplayList.at(index);
    // The new entry lands at the end, not at the requested index: with 2 entries, index 7 yields
    // an entry at 2.
    DecorativeDisplay* entry = DecorativeDisplay::create();
    _decoDisplayList.pushBack(entry);
    return entry;
}

void DisplayManager::showAddedAt(int index)
{
    if (index == _displayIndex)
    {
        // Without this reset changeDisplayWithIndex would see an unchanged index and return,
        // leaving the replaced node on show. An appended entry does not become current here, since
        // its requested index lay outside the list.
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::addDisplay(DisplayData* displayData, int index)
{
    DecorativeDisplay* entry = entryFor(index);
    DisplayFactory::addDisplay(_bone.get(), entry, displayData);
    showAddedAt(index);
}

void DisplayManager::addDisplay(tesmo::Node* display, int index)
{
    Bone* bone = _bone.get();
    // Both refusals come before entryFor, so a refused display leaves the list as it was.
    if (bone != nullptr && (bone->isHeldBy(display) || tesmo::StrongHolds::holds(display, bone)))
    {
        tesmo::log("DisplayManager::addDisplay: refused a display that is bone \"%s\" or holds it",
                   bone->getName().c_str());
        return;
    }
    if (display != nullptr && tesmo::StrongHolds::holds(display, this))
    {
        tesmo::log("DisplayManager::addDisplay: refused a display that holds the display manager");
        return;
    }
    // Must be read before entryFor, which may grow the list: with 2 entries and index 2 this is
    // false, yet the same test afterwards would be true.
    const bool replacing = inList(index, static_cast<ssize_t>(_decoDisplayList.size()));
    DecorativeDisplay* entry = entryFor(index);
    DisplayData* previousData = replacing ? entry->getDisplayData() : nullptr;
    // Held because the entry is passed to the factory below, which could give it other data, while
    // the old skin data is still read after that.
    if (previousData != nullptr)
        previousData->retain();

    DisplayData* displayData = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display))
    {
        // The bone comes first, since setSkinData combines the skin's placement with the bone's
        // transform.
        skin->setBone(bone);
        auto* spriteData = SpriteDisplayData::create();
        displayData = spriteData;
        DisplayFactory::initSpriteDisplay(bone, entry, skin->getDisplayName(), skin);
        if (const BaseData* skinData = inheritedSkinData(_decoDisplayList, entry, previousData))
        {
            skin->setSkinData(*skinData);
            // The copy lets a skin added later inherit the placement from this entry. The source
            // may lie inside previousData, which is why that is released only further down.
            spriteData->skinData.copy(skinData);
        }
        else
        {
            // With nothing to inherit, the skin is reset to a default placement instead of keeping
            // one from earlier use.
            BaseData defaults;
            skin->setSkinData(defaults);
        }
    }
    else if (dynamic_cast<tesmo::ParticleSystemQuad*>(display) != nullptr)
    {
        displayData = ParticleDisplayData::create();
        display->removeFromParentAndCleanup(true);
        display->cleanup();
        Armature* armature = bone != nullptr ? bone->getArmature() : nullptr;
        if (armature != nullptr)
            display->setParent(armature);
    }
    else if (auto* armatureDisplay = dynamic_cast<Armature*>(display))
    {
        auto* armatureData = ArmatureDisplayData::create();
        // changeDisplayWithName compares this field, so the armature can be chosen by its own
        // name.
        armatureData->displayName = armatureDisplay->getName();
        displayData = armatureData;
        armatureDisplay->setParentBone(bone);
    }
    else
    {
        displayData = DisplayData::create();
    }
    if (previousData != nullptr)
        previousData->release();
    // Node and data are both in place before showAddedAt, because the switch reads the node and
    // the display type from the entry.
    entry->setDisplay(display);
    entry->setDisplayData(displayData);
    showAddedAt(index);
}

void DisplayManager::removeDisplay(int index)
{
    if (!inList(index, static_cast<ssize_t>(_decoDisplayList.size())))
        return;
    // The entry may hold the last reference to the bone, and so to this manager.
    tesmo::KeepAlive keep(this);
    // The current display is let go before the entry is erased, since _currentDecoDisplay does not
    // retain it. Removing another entry switches nothing: with 3 shown, removing 1 only turns the
    // index into 2.
    if (index == _displayIndex)
    {
        setCurrentDecorativeDisplay(nullptr);
        _displayIndex = -1;
    }
    _decoDisplayList.erase(static_cast<size_t>(index));
    // Entries after it moved down one place.
    if (_displayIndex > index)
        --_displayIndex;
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // Stored even when the calls below return without switching.
    _forceChangeDisplay = force;
    if (index == _displayIndex)
        return;
    // An index past the end keeps the current display. The cast matters: compared as unsigned, -1
    // would count as past the end and could not hide the display.
    if (index >= static_cast<int>(_decoDisplayList.size()))
        return;
    _displayIndex = index;
    if (index < 0)
    {
        // Any negative index is stored as -1, the one value that stands for nothing shown.
        _displayIndex = -1;
        setCurrentDecorativeDisplay(nullptr);
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force)
{
    for (size_t i = 0; i < _decoDisplayList.size(); ++i)
    {
        DisplayData* data = _decoDisplayList.at(i)->getDisplayData();
        // The first match wins when names repeat. With no match, neither the display nor the force
        // flag changes.
        if (data != nullptr && data->displayName == name)
        {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

// Shows the entry's node, or nothing for null. It does not touch _displayIndex, so callers must
// set that themselves.
void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* display)
{
    // The old collider goes off before the new one goes on, so choosing the same entry again ends
    // with its collider active.
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr)
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    _currentDecoDisplay = display;
    if (display != nullptr && display->getColliderDetector() != nullptr)
        display->getColliderDetector()->setActive(true);

    tesmo::Node* newNode = display != nullptr ? display->getDisplay() : nullptr;
    Bone* bone = _bone.get();
    // A node holding this bone would update, draw and colour itself without end.
    if (bone != nullptr && bone->isHeldBy(newNode))
    {
        tesmo::log("DisplayManager: a node holding bone \"%s\" is not shown on it", bone->getName().c_str());
        newNode = nullptr;
    }
    if (_displayRenderNode != nullptr)
    {
        tesmo::Node* old = _displayRenderNode;
        _displayRenderNode = nullptr;
        // The bone forgets the old child armature before a new one is set below; in the other
        // order the new one would be wiped out.
        if (dynamic_cast<Armature*>(old) != nullptr && bone != nullptr)
            bone->setChildArmature(nullptr);
        // A node that stays on show keeps its attachment.
        if (old != newNode)
            detachDisplayNode(old);
        old->release();
    }

    _displayRenderNode = newNode;
    if (newNode == nullptr)
    {
        // This type makes containPoint answer false.
        _displayRenderNodeType = CS_DISPLAY_MAX;
        return;
    }
    // Balanced by the release at the next switch or in the destructor.
    newNode->retain();
    newNode->markLinked();
    if (auto* armature = dynamic_cast<Armature*>(newNode))
    {
        if (bone != nullptr)
            bone->setChildArmature(armature);
        armature->setParentBone(bone);
    }
    else if (auto* particles = dynamic_cast<tesmo::ParticleSystemQuad*>(newNode))
    {
        // A particle system starts afresh each time it becomes the display.
        particles->resetSystem();
    }
    if (bone != nullptr)
    {
        newNode->setColor(bone->getDisplayedColor());
        newNode->setOpacity(bone->getDisplayedOpacity());
    }
    // Visibility belongs to the manager and carries over from one display to the next.
    newNode->setVisible(_visible);
    // The node may have been placed while the bone stood elsewhere.
    if (bone != nullptr)
        bone->setTransformDirty(true);
    DisplayData* data = display->getDisplayData();
    // The type comes from the entry's data, not from the node's class, so a sprite whose entry has
    // no data is not hit by containPoint.
    _displayRenderNodeType = data != nullptr ? data->displayType : CS_DISPLAY_MAX;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const
{
    if (!inList(index, static_cast<ssize_t>(_decoDisplayList.size())))
        return nullptr;
    return _decoDisplayList.at(index);
}

void DisplayManager::setVisible(bool visible)
{
    // With nothing shown the request is dropped, and _visible keeps its earlier value for the next
    // display.
    if (_displayRenderNode == nullptr)
        return;
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

// The point is both input and output: it stays as passed when the early test fails, and otherwise
// takes what isSpriteContainPoint wrote, hit or miss.
bool DisplayManager::containPoint(tesmo::Vec2& point)
{
    if (!_visible || _displayIndex < 0 || _displayRenderNode == nullptr ||
        _displayRenderNodeType != CS_DISPLAY_SPRITE)
        return false;
    // A hand-made display may carry its picture as the child tagged 0; a factory skin is itself
    // the picture.
    tesmo::Node* picture = _displayRenderNode->getChildByTag(0);
    if (picture == nullptr)
        picture = _displayRenderNode;
    tesmo::Vec2 outPoint;
    const bool inside = isSpriteContainPoint(picture, point, outPoint);
    point = outPoint;
    return inside;
}

bool DisplayManager::containPoint(float x, float y)
{
    // The rewritten point stays in this local copy, so the caller learns only hit or miss.
    tesmo::Vec2 point(x, y);
    return containPoint(point);
}

tesmo::Size DisplayManager::getContentSize() const
{
    // With nothing shown this answers zero, as do the three getters below.
    return _displayRenderNode != nullptr ? _displayRenderNode->getContentSize() : tesmo::Size::ZERO;
}

tesmo::Rect DisplayManager::getBoundingBox() const
{
    return _displayRenderNode != nullptr ? _displayRenderNode->getBoundingBox() : tesmo::Rect::ZERO;
}

tesmo::Vec2 DisplayManager::getAnchorPoint() const
{
    return _displayRenderNode != nullptr ? _displayRenderNode->getAnchorPoint() : tesmo::Vec2::ZERO;
}

tesmo::Vec2 DisplayManager::getAnchorPointInPoints() const
{
    return _displayRenderNode != nullptr ? _displayRenderNode->getAnchorPointInPoints() : tesmo::Vec2::ZERO;
}

} // namespace studio
