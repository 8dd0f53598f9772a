#pragma once

#include "core/WeakRef.h"
#include "editor-support/NodeBuildBound.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo
{
class Component;
class Node;
class Ref;
} // namespace tesmo

namespace studio
{

class CsbLoader;
class ComRender;
class stExpCsbNode;
struct SceneReadFiles;

// Turns an editor's scene file (JSON or ".csb") into a node tree: each game object a Node (or,
// in attach mode 1, the node of its render component) carrying the components created by class
// name; the file's triggers go to the trigger manager.
class SceneReader
{
public:
    enum class AttachComponentType
    {
        // Every game object is a plain node carrying all its components.
        EMPTY_NODE = 0,
        // A game object with a render component is that component's node.
        RENDER_NODE = 1,
    };

    using Target = std::function<void(tesmo::Ref* component, void* record)>;

    static SceneReader* getInstance();
    // Destroys the JSON accessor, the trigger manager and the audio engine with the reader; asked
    // for while the reader reads, it takes effect once the read returns.
    static void destroyInstance();
    static const char* sceneReaderVersion();

    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // The root of the built tree (the caller owns it), or null. One read builds at most
    // kMaxNodes nodes, its components' included, each counted before it is made
    // (tesmo::DocumentReadCount); the objects and parts after that are left out, with a log line
    // naming the file.
    static constexpr size_t kMaxNodes = tesmo::kMaxNodesOneReadBuilds;
    tesmo::Node* createNodeWithSceneFile(const std::string& fileName,
                                         AttachComponentType attachComponent = AttachComponentType::EMPTY_NODE);
    // Called for every component a file names, created or not.
    void setTarget(const Target& selector);
    // The attach type of the last read.
    AttachComponentType getAttachComponentType() const { return _attachComponentType; }
    // The node of the last scene read with the tag (depth first, pre-order); null once that
    // scene's tree is gone.
    tesmo::Node* getNodeByTag(int tag);
    tesmo::Node* nodeByTag(tesmo::Node* parent, int tag);

    // A component of the registered class the editor's class name maps to, or null.
    tesmo::Component* createComponent(const std::string& className);
    static std::string getComponentClassName(const std::string& name);

private:
    SceneReader();
    ~SceneReader();

    struct ObjectComponents;

    tesmo::Node* readJsonScene(const std::string& fileName);
    tesmo::Node* readBinaryScene(const std::string& fileName);
    tesmo::Node* createObject(const rapidjson::Value& dict, tesmo::Node* parent, int depth);
    tesmo::Node* createObject(CsbLoader* loader, const stExpCsbNode* object, tesmo::Node* parent, int depth);
    void readComponent(const std::string& className, void* record, bool forRoot, ObjectComponents& found);
    tesmo::Node* objectNode(ObjectComponents& found, tesmo::Node* parent);
    // Whether the read may build one more object: false, logged once, past kMaxNodes.
    bool mayBuildObject();
    static void setPropertyFromJsonDict(const rapidjson::Value& dict, tesmo::Node* node);
    static void setPropertyFromBinary(CsbLoader* loader, const stExpCsbNode* object, tesmo::Node* node);

    Target _fnSelector;
    tesmo::WeakRef<tesmo::Node> _node;
    AttachComponentType _attachComponentType = AttachComponentType::EMPTY_NODE;
    int _reading = 0;
    // The files the scene being read has read.
    SceneReadFiles* _files = nullptr;
    bool _destroyWhenReturned = false;
};

} // namespace studio
