#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "core/WeakRef.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{
class Node;
}

namespace studio
{

class Bone;
class BoneData;
class DecorativeDisplay;
class DisplayData;

// The display list of one bone: switches the current display and answers size, bounds and hits
// from the current display's node.
class DisplayManager : public tesmo::Ref
{
public:
    static DisplayManager* create(Bone* bone);

    DisplayManager();
    ~DisplayManager() override;

    bool init(Bone* bone);

    virtual void initDisplayList(BoneData* boneData);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* display);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    virtual bool containPoint(tesmo::Vec2& point);
    virtual bool containPoint(float x, float y);
    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(tesmo::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);

    tesmo::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    int getDisplayRenderNodeType() const { return _displayRenderNodeType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }
    const tesmo::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    tesmo::Size getContentSize() const;
    tesmo::Rect getBoundingBox() const;
    tesmo::Vec2 getAnchorPoint() const;
    tesmo::Vec2 getAnchorPointInPoints() const;

    Bone* getBone() const { return _bone.get(); }

private:
    // The entry at index, or a new one appended when index is outside the list.
    DecorativeDisplay* entryFor(int index);
    void showAddedAt(int index);

    tesmo::Vector<DecorativeDisplay*> _decoDisplayList;
    tesmo::Node* _displayRenderNode = nullptr;
    int _displayRenderNodeType = 3;
    // Not retained: the list holds it, and every removal from the list clears it first.
    DecorativeDisplay* _currentDecoDisplay = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    tesmo::WeakRef<Bone> _bone;
};

} // namespace studio
