/*
 * Builds a node tree from a scene file, choosing the JSON or the binary path by the file's
 * extension. For a game object, both paths read its components first, then settle which node
 * stands for it, set its properties, attach the components and go on to its child objects;
 * triggers are parsed once the tree stands. Reads may nest, so the shared reader counts them,
 * swaps the per-scene file cache in and out, and puts off its own destruction until the outermost
 * read returns. The last scene's root is held weakly, for lookups by tag.
 */
#include "editor-support/studio/SceneReader.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "core/Component.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Vector.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/SceneCsbFile.h"
#include "editor-support/studio/SceneReadFiles.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/armature/ProcessBase.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace studio
{

namespace
{

const tesmo::FileReader kSceneReader("SceneReader");

// A plain pointer instead of a function static, so that destroyInstance can delete the reader and
// a later getInstance can make a fresh one.
SceneReader* s_sharedReader = nullptr;

// Positions of a binary scene's children.
constexpr int kClassNamePosition = 1;
constexpr int kRootObjectsPosition = 11;
// The root keeps its objects at 11 and its components at 15, but an object below it keeps them at
// 12 and 13, so the two kinds of record need separate constants.
constexpr int kObjectChildrenPosition = 12;
constexpr int kObjectComponentsPosition = 13;
constexpr int kRootComponentsPosition = 15;

// Game objects nest at most this deep.
constexpr int kMaxObjectDepth = 256;

struct ComponentClass
{
    const char* editorName;
    const char* registeredName;
};

// Several editor names lead to one class: a sprite, a tile map and an armature are all a
// "ComRender", and which one it shows is left to its serialize call.
constexpr ComponentClass kComponentClasses[] = {
    {"CCSprite", "ComRender"},
    {"CCTMXTiledMap", "ComRender"},
    {"CCParticleSystemQuad", "ComRender"},
    {"CCArmature", "ComRender"},
    {"GUIComponent", "ComRender"},
    {"CCComAudio", "ComAudio"},
    {"CCBackgroundAudio", "ComAudio"},
    {"CCComController", "ComController"},
    {"CCComAttribute", "ComAttribute"},
    {"CCScene", "Scene"},
};

// Makes the extension test ignore case: "map/town.csb" gives ".CSB", and a name without a dot
// gives an empty text, which matches neither form. The characters pass as unsigned char because
// toupper is undefined for negative values.
std::string upperExtension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

} // namespace

// What one object's component list yields. The render component is kept apart because objectNode
// may use its node as the object itself instead of attaching the component.
struct SceneReader::ObjectComponents
{
    tesmo::Vector<tesmo::Component*> others;
    // The last render component read, if any.
    tesmo::Vector<ComRender*> render;
};

SceneReader* SceneReader::getInstance()
{
    if (s_sharedReader == nullptr)
        s_sharedReader = new SceneReader();
    return s_sharedReader;
}

// During a read this only leaves a note, and createNodeWithSceneFile calls it again when the
// outermost read ends. Otherwise the helpers are torn down even if no reader was ever made.
void SceneReader::destroyInstance()
{
    SceneReader* reader = s_sharedReader;
    if (reader != nullptr && reader->_reading > 0)
    {
        reader->_destroyWhenReturned = true;
        return;
    }
    DictionaryHelper::destroyInstance();
    TriggerMng::destroyInstance();
    audio::SimpleAudioEngine::end();
    s_sharedReader = nullptr;
    delete reader;
}

const char* SceneReader::sceneReaderVersion()
{
    return "1.0.0.0";
}

// Registers the component classes with the factory, so they are known before createComponent,
// which needs a reader, can ask for them.
SceneReader::SceneReader()
{
    tesmo::ObjectFactory* factory = tesmo::ObjectFactory::getInstance();
    factory->registerType(tesmo::ObjectFactory::TInfo("ComAttribute", &ComAttribute::createInstance));
    factory->registerType(tesmo::ObjectFactory::TInfo("ComRender", &ComRender::createInstance));
    factory->registerType(tesmo::ObjectFactory::TInfo("ComAudio", &ComAudio::createInstance));
    factory->registerType(tesmo::ObjectFactory::TInfo("ComController", &ComController::createInstance));
}

SceneReader::~SceneReader() = default;

// An empty function turns the reports off, since readComponent tests it before calling.
void SceneReader::setTarget(const Target& selector)
{
    _fnSelector = selector;
}

// Matches the whole name with its case; a name not in the table gives an empty text, which
// createComponent takes as unknown.
std::string SceneReader::getComponentClassName(const std::string& name)
{
    for (const ComponentClass& entry : kComponentClasses)
    {
        if (name == entry.editorName)
            return entry.registeredName;
    }
    return {};
}

tesmo::Component* SceneReader::createComponent(const std::string& className)
{
    const std::string registered = getComponentClassName(className);
    if (registered.empty())
        return nullptr;
    // The cast also turns a created object that is not a component into null, so callers have one
    // failure to test.
    return dynamic_cast<tesmo::Component*>(tesmo::ObjectFactory::getInstance()->createObject(registered));
}

tesmo::Node* SceneReader::getNodeByTag(int tag)
{
    tesmo::Node* scene = _node.get();
    if (scene == nullptr)
        return nullptr;
    // The root is tested here because nodeByTag looks only below the node it is given.
    if (scene->getTag() == tag)
        return scene;
    return nodeByTag(scene, tag);
}

tesmo::Node* SceneReader::nodeByTag(tesmo::Node* parent, int tag)
{
    if (parent == nullptr)
        return nullptr;
    // Depth first, pre-order, without recursion: a script may have built any depth.
    std::vector<tesmo::Node*> pending(parent->getChildren().rbegin(), parent->getChildren().rend());
    while (!pending.empty())
    {
        tesmo::Node* node = pending.back();
        pending.pop_back();
        if (node->getTag() == tag)
            return node;
        // Children go on in reverse so that the first one is popped next. With children A and B,
        // and A1 under A, the visiting order is A, A1, B.
        pending.insert(pending.end(), node->getChildren().rbegin(), node->getChildren().rend());
    }
    return nullptr;
}

tesmo::Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attachComponent)
{
    _attachComponentType = attachComponent;
    const std::string extension = upperExtension(fileName);
    tesmo::Node* node = nullptr;
    ++_reading;
    // A scene read while one is read, from a trigger's script, counts in the outer read.
    const tesmo::DocumentReadCount::Scope counting("SceneReader", fileName);
    // Each scene, one nested in a trigger's script too, reads its own files.
    SceneReadFiles files;
    // The cache lives on this call's stack, so the pointer to it must be put back before
    // returning; an outer read then goes on with its own cache, and after the outermost one the
    // pointer is null again.
    SceneReadFiles* outerFiles = std::exchange(_files, &files);
    if (extension == ".JSON")
        node = readJsonScene(fileName);
    else if (extension == ".CSB")
        node = readBinaryScene(fileName);
    else
        tesmo::log("read file [%s] error!", fileName.c_str());
    _files = outerFiles;
    --_reading;
    // Only the outermost read may carry out a postponed destruction. It deletes this reader, so
    // nothing after it may touch a member; the result is returned from a local.
    if (_reading == 0 && _destroyWhenReturned)
    {
        _destroyWhenReturned = false;
        destroyInstance();
    }
    return node;
}

tesmo::Node* SceneReader::readJsonScene(const std::string& fileName)
{
    // Forgotten before the file is opened, so after a failed read getNodeByTag finds nothing
    // instead of answering from the scene before.
    _node.reset();
    rapidjson::Document document;
    if (!readStudioJsonFile(document, fileName, kSceneReader))
        return nullptr;
    tesmo::Node* node = createObject(document, nullptr, 0);
    // Set before the triggers are parsed, so that scripts run by them can already find this
    // scene's nodes by tag.
    _node = node;
    TriggerMng::getInstance()->parse(document);
    // The scripts that took the triggers may have read another scene.
    _node = node;
    return node;
}

tesmo::Node* SceneReader::readBinaryScene(const std::string& fileName)
{
    _node.reset();
    // Holds the bytes that the records point into, so every record pointer used below is good only
    // until this function returns.
    SceneCsbFile file;
    if (!file.open(tesmo::FileUtils::getInstance()->fullPathForFilename(fileName)))
        return nullptr;
    CsbLoader& loader = *file.loader();
    const stExpCsbNode* root = file.root();
    // The root counts as the JSON form's does.
    if (root == nullptr || root->GetType(&loader) != kCsbObject || root->GetChildNum() <= 0 || !mayBuildObject())
        return nullptr;

    tesmo::Node* node = tesmo::Node::create();
    ObjectComponents found;
    if (const stExpCsbNode* list = csbChildAt(root, &loader, kRootComponentsPosition);
        list != nullptr && csbNameIs(*list, &loader, "components"))
    {
        for (const stExpCsbNode& component : csbChildren(list, &loader))
        {
            const stExpCsbNode* className = csbChildAt(&component, &loader, kClassNamePosition);
            // A component without a class name still goes to readComponent, with an empty name, so
            // that the target hears of it.
            const bool named = className != nullptr && csbNameIs(*className, &loader, "classname");
            SerializeRecord record{nullptr, &component, &loader};
            readComponent(named ? csbValue(*className, &loader) : "", &record, true, found);
        }
    }
    setPropertyFromBinary(&loader, root, node);
    for (tesmo::Component* component : found.others)
        node->addComponent(component);
    _node = node;
    // The root is depth 0, so its objects start at 1, the same count as in the JSON form.
    for (const stExpCsbNode& object : csbChildren(csbChildAt(root, &loader, kRootObjectsPosition), &loader))
        createObject(&loader, &object, node, 1);
    TriggerMng::getInstance()->parse(&loader, root->GetChildArray(&loader), root->GetChildNum());
    _node = node;
    return node;
}

// Creates one component, lets it read its record and files it under found only if that succeeds.
// The target is told in either case, with a null component when the class is unknown.
void SceneReader::readComponent(const std::string& className, void* record, bool forRoot, ObjectComponents& found)
{
    tesmo::Component* component = className.empty() ? nullptr : createComponent(className);
    // Must come before serialize, which gets the scene's file cache through the record.
    static_cast<SerializeRecord*>(record)->files = _files;
    if (component != nullptr && component->serialize(record))
    {
        if (auto* render = dynamic_cast<ComRender*>(component))
        {
            // A later render component replaces an earlier one: a sprite followed by an armature
            // leaves just the armature. The root's is dropped altogether, since the root is a
            // plain node.
            found.render.clear();
            if (!forRoot)
                found.render.pushBack(render);
        }
        else
        {
            found.others.pushBack(component);
        }
    }
    if (_fnSelector)
    {
        // A JSON component is reported without its record, a binary one with it.
        auto* serialized = static_cast<SerializeRecord*>(record);
        _fnSelector(component, serialized->json != nullptr ? nullptr : record);
    }
}

// Asking also spends one from the read's budget, so callers put it last in their conditions; an
// object refused for another reason then costs nothing.
bool SceneReader::mayBuildObject()
{
    return tesmo::DocumentReadCount::admit(1);
}

// Picks or makes the node that stands for an object and adds it to the parent, which must not be
// null.
tesmo::Node* SceneReader::objectNode(ObjectComponents& found, tesmo::Node* parent)
{
    ComRender* render = found.render.empty() ? nullptr : found.render.front();
    if (render != nullptr && _attachComponentType != AttachComponentType::EMPTY_NODE && render->getNode() != nullptr)
    {
        // The object is the render component's node; the component itself is dropped, and the
        // reader's hold on the node ends once the parent has it.
        tesmo::Node* node = render->getNode();
        // Clearing the component's node may give up the last other reference, so the node is held
        // by hand until the parent has it.
        node->retain();
        render->setNode(nullptr);
        parent->addChild(node);
        node->release();
        return node;
    }
    tesmo::Node* node = tesmo::Node::create();
    // Here the render component stays a component. It joins the end of the list, so it is attached
    // after the others, wherever the file named it.
    if (render != nullptr)
        found.others.pushBack(render);
    parent->addChild(node);
    return node;
}

// Builds one object and everything below it. Null means a class other than "CCNode", a depth past
// the limit (256 is still built, 257 is not) or a spent budget, and the objects below are then
// left out with it. A null parent marks the root.
tesmo::Node* SceneReader::createObject(const rapidjson::Value& dict, tesmo::Node* parent, int depth)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    const char* className = json.getStringValue_json(dict, "classname");
    if (className == nullptr || std::strcmp(className, "CCNode") != 0 || depth > kMaxObjectDepth || !mayBuildObject())
        return nullptr;
    // Only the root gets its node at once; a child has to wait for its components, since one of
    // them may supply the node.
    tesmo::Node* node = parent == nullptr ? tesmo::Node::create() : nullptr;
    ObjectComponents found;
    // Each list is found once: a member search per element would cost the object's size each time.
    const int componentCount = json.getArrayCount_json(dict, "components");
    const rapidjson::Value& components = json.getSubDictionary_json(dict, "components");
    for (int i = 0; i < componentCount; ++i)
    {
        const rapidjson::Value& element = json.getSubDictionary_json(components, i);
        if (!json.checkObjectExist_json(element))
            break;
        const char* componentClass = json.getStringValue_json(element, "classname");
        SerializeRecord record{&element, nullptr, nullptr};
        readComponent(componentClass != nullptr ? componentClass : "", &record, parent == nullptr, found);
    }
    if (parent != nullptr)
        node = objectNode(found, parent);
    // Comes after the node is settled, so in attach mode the object's values replace those the
    // render component gave its node; an absent "scalex" sets the scale to 1.
    setPropertyFromJsonDict(dict, node);
    for (tesmo::Component* component : found.others)
        node->addComponent(component);
    const int objectCount = json.getArrayCount_json(dict, "gameobjects");
    const rapidjson::Value& objects = json.getSubDictionary_json(dict, "gameobjects");
    for (int i = 0; i < objectCount; ++i)
    {
        const rapidjson::Value& element = json.getSubDictionary_json(objects, i);
        if (!json.checkObjectExist_json(element))
            break;
        createObject(element, node, depth + 1);
    }
    return node;
}

// The binary twin of the JSON createObject, for objects below the root only: readBinaryScene makes
// the root itself, so the parent is never null here.
tesmo::Node* SceneReader::createObject(CsbLoader* loader, const stExpCsbNode* object, tesmo::Node* parent, int depth)
{
    const stExpCsbNode* className = csbChildAt(object, loader, kClassNamePosition);
    if (className == nullptr || !csbNameIs(*className, loader, "classname") ||
        std::strcmp(csbValue(*className, loader), "CCNode") != 0 || depth > kMaxObjectDepth || !mayBuildObject())
        return nullptr;
    ObjectComponents found;
    if (const stExpCsbNode* list = csbChildAt(object, loader, kObjectComponentsPosition);
        list != nullptr && csbNameIs(*list, loader, "components"))
    {
        for (const stExpCsbNode& component : csbChildren(list, loader))
        {
            const stExpCsbNode* componentClass = csbChildAt(&component, loader, kClassNamePosition);
            const bool named = componentClass != nullptr && csbNameIs(*componentClass, loader, "classname");
            SerializeRecord record{nullptr, &component, loader};
            readComponent(named ? csbValue(*componentClass, loader) : "", &record, false, found);
        }
    }
    tesmo::Node* node = objectNode(found, parent);
    setPropertyFromBinary(loader, object, node);
    for (tesmo::Component* component : found.others)
        node->addComponent(component);
    for (const stExpCsbNode& child : csbChildren(csbChildAt(object, loader, kObjectChildrenPosition), loader))
        createObject(loader, &child, node, depth + 1);
    return node;
}

// Writes every property, with a default for each absent key: visible, tag -1, scale 1 and zero for
// the rest.
void SceneReader::setPropertyFromJsonDict(const rapidjson::Value& dict, tesmo::Node* node)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    node->setPosition(tesmo::Vec2(json.getFloatValue_json(dict, "x"), json.getFloatValue_json(dict, "y")));
    node->setVisible(json.getIntValue_json(dict, "visible", 1) != 0);
    node->setTag(json.getIntValue_json(dict, "objecttag", -1));
    node->setLocalZOrder(json.getIntValue_json(dict, "zorder"));
    node->setScaleX(json.getFloatValue_json(dict, "scalex", 1.0f));
    node->setScaleY(json.getFloatValue_json(dict, "scaley", 1.0f));
    node->setRotation(json.getFloatValue_json(dict, "rotation"));
}

// Goes through the record's children and writes only the properties it meets, so an absent key
// keeps what the node already has, unlike in the JSON form. Keys that match nothing, such as the
// class name, are passed over.
void SceneReader::setPropertyFromBinary(CsbLoader* loader, const stExpCsbNode* object, tesmo::Node* node)
{
    for (const stExpCsbNode& child : csbChildren(object, loader))
    {
        const char* key = csbName(child, loader);
        const char* value = csbValue(child, loader);
        // A number that is not finite is replaced before it reaches the node: by 0 for position
        // and rotation, by 1 for scale.
        if (std::strcmp(key, "x") == 0)
            node->setPositionX(finiteOr(floatFromText(value), 0.0f));
        else if (std::strcmp(key, "y") == 0)
            node->setPositionY(finiteOr(floatFromText(value), 0.0f));
        else if (std::strcmp(key, "visible") == 0)
            node->setVisible(intFromText(value) != 0);
        else if (std::strcmp(key, "objecttag") == 0)
            node->setTag(intFromText(value));
        else if (std::strcmp(key, "zorder") == 0)
            node->setLocalZOrder(intFromText(value));
        else if (std::strcmp(key, "scalex") == 0)
            node->setScaleX(finiteOr(floatFromText(value), 1.0f));
        else if (std::strcmp(key, "scaley") == 0)
            node->setScaleY(finiteOr(floatFromText(value), 1.0f));
        else if (std::strcmp(key, "rotation") == 0)
            node->setRotation(finiteOr(floatFromText(value), 0.0f));
    }
}

} // namespace studio
