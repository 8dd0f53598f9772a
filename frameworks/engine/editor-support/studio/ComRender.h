#pragma once

#include "core/Component.h"
#include "core/ObjectFactory.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace tesmo
{
class Node;
}

namespace studio
{

struct ComponentFields;
struct SceneReadFiles;
struct SerializeRecord;

// The component through which a scene object shows something: it holds one node (a sprite, a
// tile map, a particle system, an armature or a widget tree), a child of its owner while the
// owner is on stage.
class ComRender : public tesmo::Component
{
public:
    static tesmo::ObjectFactory::TInfo Type;

    static ComRender* create();
    // Holds the node (retained when not null) under the given name.
    static ComRender* create(tesmo::Node* node, const char* comName);
    static tesmo::Ref* createInstance();

    ~ComRender() override;

    void onEnter() override;
    void onExit() override;
    // Builds the node its record names; false when the class, the resource type or the file does
    // not fit or does not load, and the component then holds no node.
    bool serialize(void* record) override;
    virtual tesmo::Node* getNode();
    // Lets go of the held node and holds this one; null leaves the component empty. A node that
    // holds the component (its owner or one above it) is refused with a log line.
    virtual void setNode(tesmo::Node* node);

protected:
    ComRender();

private:
    static bool readJson(const std::string& fileName, rapidjson::Document& document);
    tesmo::Node* nodeOfFile(const ComponentFields& fields, const std::string& path, const SerializeRecord& record);
    // Reads the sheet unless the scene being read (files, when one is) named it before.
    tesmo::Node* spriteFrameNode(const ComponentFields& fields, SceneReadFiles* files);
    // The armature an export file describes, or empty (with a log line) when the file does not
    // read or names none.
    static std::string armatureNameOf(const std::string& path);
    // The named armature, loaded from the export and playing the component's chosen movement.
    tesmo::Node* armatureNode(const std::string& path, const SerializeRecord& record);
    // The widget tree of a layout file; the layout readers fill it in.
    tesmo::Node* widgetNode(const std::string& path);
    // Whether the scene being read (files, when one is) may read the file once more for a
    // component; counts its bytes when it may.
    static bool mayReadAgain(const std::string& path, SceneReadFiles* files);
    // Whether the scene being read (files, when one is) may build the map: false, with one log line a
    // read, when the cells its file tells of would take the read past SceneReadFiles::kMaxMapCells,
    // or its nodes past the read's node bound. Counted from the map and layer elements, before any
    // layer is built.
    static bool mayBuildMap(const std::string& path, SceneReadFiles* files);

    // The node it shows, for the walk that keeps scripts from linking loops of holds.
    static void appendHeld(const tesmo::Ref* holder, std::vector<const tesmo::Ref*>& held);
    static const bool s_holdsNamed;

    tesmo::Node* _render = nullptr;
};

} // namespace studio
