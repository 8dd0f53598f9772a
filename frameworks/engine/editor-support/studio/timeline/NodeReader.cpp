/*
 * Turns a node-tree JSON document into live nodes by looking up each description's class name in a
 * table of loaders and recursing into its children. A file passes through createNode,
 * loadNodeWithFile and loadTree, which loads the sprite sheets before the nodes that use their
 * frames; a sub-graph naming a file runs the same path again inside the outer read. Counters, the
 * stack of open files and the sheets already tried are members shared by the whole nested read,
 * and the outermost loadTree resets the counters and the sheets. Loaders hand over one extra
 * reference, which the parent's loop or loadTree gives back.
 */
#include "editor-support/studio/timeline/NodeReader.h"

#include "core/Log.h"
#include "core/Node.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/WidgetPropertiesReader0300.h"
#include "editor-support/studio/WidgetReaderProtocol.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/JsonElements.h"
#include "editor-support/studio/timeline/ResourceNames.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Widget.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace studio::timeline
{

namespace
{

const tesmo::FileReader kNodeFileReader("NodeReader");

NodeReader* s_sharedReader = nullptr;

const DictionaryHelper& json()
{
    return *DictionaryHelper::getInstance();
}

// The class names that load as widgets.
constexpr const char* kWidgetClasses[] = {
    "LabelAtlas", "LabelBMFont", "Panel",    "Button",     "CheckBox",   "ImageView",
    "TextAtlas",  "TextBMFont",  "Text",     "LoadingBar", "TextField",  "Slider",
    "Layout",     "ScrollView",  "ListView", "PageView",   "Widget",     "Label",
};

// Restores the reader's JSON path and the GUI reader's file path when a nested file is done, so
// the outer file's later nodes and its texture frames resolve against its own directory.
class SavedPaths
{
public:
    // Must be constructed before createNode runs for the nested file, since createNode overwrites
    // both paths.
    explicit SavedPaths(NodeReader& reader)
        : _reader(reader), _jsonPath(reader.getJsonPath()), _widgetPath(GUIReader::getInstance()->getFilePath())
    {
    }
    ~SavedPaths()
    {
        _reader.setJsonPath(_jsonPath);
        GUIReader::getInstance()->setFilePath(_widgetPath);
    }
    SavedPaths(const SavedPaths&) = delete;
    SavedPaths& operator=(const SavedPaths&) = delete;

private:
    NodeReader& _reader;
    std::string _jsonPath;
    std::string _widgetPath;
};

// Marks a file (its identity and the name it was given) as being read for the time of its walk.
class FileBeingRead
{
public:
    // The two vectors are pushed and popped together, so the last name belongs to the last
    // identity. Popping in the destructor keeps them level on each way out of the walk.
    FileBeingRead(std::vector<std::string>& identities, std::vector<std::string>& names, std::string identity,
                  const std::string& name)
        : _identities(identities), _names(names)
    {
        _identities.push_back(std::move(identity));
        _names.push_back(name);
    }
    ~FileBeingRead()
    {
        _identities.pop_back();
        _names.pop_back();
    }
    FileBeingRead(const FileBeingRead&) = delete;
    FileBeingRead& operator=(const FileBeingRead&) = delete;

private:
    std::vector<std::string>& _identities;
    std::vector<std::string>& _names;
};

// Counts the contents being read for the time of a read; the particle lists read for it go
// when the outermost one ends.
class ContentBeingRead
{
public:
    // For a file that nests one other the count goes 1, 2, 1, 0, and the lists are cleared at 0.
    // Clearing at the inner end would make the outer file read its particle lists again.
    ContentBeingRead(size_t& contents, ParticleListCache& particleLists)
        : _contents(contents), _particleLists(particleLists)
    {
        ++_contents;
    }
    ~ContentBeingRead()
    {
        if (--_contents == 0)
            _particleLists.clear();
    }
    ContentBeingRead(const ContentBeingRead&) = delete;
    ContentBeingRead& operator=(const ContentBeingRead&) = delete;

private:
    size_t& _contents;
    ParticleListCache& _particleLists;
};

// Which file a name reads, for telling a file being read further up: one full path for every
// spelling of it ("a/./b.json", "a/x/../b.json", through links).
std::string fileIdentity(const std::string& fileName)
{
    const std::filesystem::path fullPath(tesmo::FileUtils::getInstance()->fullPathForFilename(fileName));
    std::error_code error;
    // The error_code overload reports a failure instead of throwing. The fallback then tidies the
    // path by its text alone, so "a/x/../b.json" still equals "a/b.json" but links are not
    // followed.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(fullPath, error);
    return (error ? fullPath.lexically_normal() : resolved).string();
}

} // namespace

// The shared reader gets its loaders here. A reader constructed directly has an empty table until
// init is called, and builds no node from a document before that.
NodeReader* NodeReader::getInstance()
{
    if (s_sharedReader == nullptr)
    {
        s_sharedReader = new NodeReader();
        s_sharedReader->init();
    }
    return s_sharedReader;
}

// Pointers from earlier getInstance calls dangle after this; the next call builds a new reader
// with default settings. Clearing the pointer is what lets that happen, and makes a second destroy
// harmless.
void NodeReader::destroyInstance()
{
    delete s_sharedReader;
    s_sharedReader = nullptr;
}

void NodeReader::init()
{
    using Loader = tesmo::Node* (NodeReader::*)(const rapidjson::Value&);
    // The stored function captures this, so the table works for this one reader; a copied table
    // would still call into the first, and copying the reader is deleted.
    auto bind = [this](Loader loader) -> NodeLoader
    { return [this, loader](const rapidjson::Value& options) { return (this->*loader)(options); }; };
    _loaders["Node"] = bind(&NodeReader::loadSimpleNode);
    _loaders["SubGraph"] = bind(&NodeReader::loadSubGraph);
    _loaders["Sprite"] = bind(&NodeReader::loadSprite);
    _loaders["Particle"] = bind(&NodeReader::loadParticle);
    for (const char* widgetClass : kWidgetClasses)
        _loaders[widgetClass] = bind(&NodeReader::loadWidget);
}

void NodeReader::setWidgetFilePath(const std::string& path)
{
    GUIReader::getInstance()->setFilePath(path);
}

tesmo::Node* NodeReader::createNode(const std::string& fileName)
{
    // Both paths are set before loading because sheets and sprites are resolved against them
    // during the walk. They stay set after an outermost call; for a nested file SavedPaths puts
    // the outer ones back.
    _jsonPath = _recordJsonPath ? directoryOf(fileName) : std::string();
    setWidgetFilePath(_jsonPath);
    return loadNodeWithFile(fileName);
}

tesmo::Node* NodeReader::loadNodeWithFile(const std::string& fileName)
{
    if (tesmo::MissingFileLog::reportIfMissing(fileName, "NodeReader"))
        return nullptr;
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    if (_undecodable.failedAsItIs(fullPath))
        return nullptr;
    const std::string content = files->getStringFromFile(fullPath);
    // Contents already being read mean this file is nested; the outermost file's own bytes are not
    // counted.
    if (_contentsBeingRead > 0)
    {
        // The size is added before the test and stays added on refusal, so once the limit is
        // passed every later nested file of this read is refused too, however small. A total
        // exactly at the limit still loads.
        _nestedBytes += content.size();
        if (_nestedBytes > kMaxNestedBytes)
        {
            // The flag is shared with the limit on the number of nested files, so one read logs
            // whichever of the two is hit first and not the other.
            if (!_nestedLoadsReported)
                tesmo::log("NodeReader: one read loads at most %zu bytes of nested files; \"%s\" named in \"%s\" "
                           "and the nested files after it are not loaded",
                           kMaxNestedBytes, fileName.c_str(), fileBeingRead().c_str());
            _nestedLoadsReported = true;
            return nullptr;
        }
    }
    tesmo::Node* root = nullptr;
    bool parsed = false;
    {
        // The inner block ends the mark as soon as the tree is built. A file named by two siblings
        // therefore loads twice, while one that names itself further down is still found on the
        // stack.
        FileBeingRead reading(_filesBeingRead, _namesBeingRead, fileIdentity(fileName), fileName);
        root = loadTree(content, parsed);
    }
    if (!parsed)
    {
        _undecodable.name(fullPath, kNodeFileReader, "is not a readable JSON document; no node is made of it");
        return nullptr;
    }
    // Reached for a parsed document even when its tree gave no root, so the animation is handed
    // over in that case too and the caller still gets null.
    ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
    return root;
}

// Relative sheet and sprite names resolve against whatever JSON path was set last, since content
// has no directory of its own. Nothing goes to the ActionTimelineCache, and log lines call the
// source "(content)".
tesmo::Node* NodeReader::loadNodeWithContent(const std::string& content)
{
    bool parsed = false;
    return loadTree(content, parsed);
}

tesmo::Node* NodeReader::loadTree(const std::string& content, bool& parsed)
{
    // This test has to come before ContentBeingRead raises the count, or no read would look like
    // the outermost and the limits would add up from one read to the next.
    if (_contentsBeingRead == 0)
    {
        _nestedLoads = 0;
        _nestedBytes = 0;
        _nodesBuilt = 0;
        _nestedLoadsReported = false;
        _nodesReported = false;
        _sheetsTried.clear();
    }
    ContentBeingRead reading(_contentsBeingRead, _particleLists);
    rapidjson::Document document;
    // Empty content counts as not parsed. The loaders work on references into this document, so it
    // has to live until the tree is finished.
    parsed = !content.empty() && parseStudioJson(document, content.data(), content.size());
    if (!parsed)
        return nullptr;
    // Sheets come first because loadSprite looks a name up among the cached sprite frames before
    // trying it as an image file.
    loadSpriteSheets(document);
    tesmo::Node* root = loadNode(json().getSubDictionary_json(document, "nodeTree"));
    if (root == nullptr)
        return nullptr;
    // The loader's own reference goes; the tree stays autoreleased for the caller.
    root->release();
    return root;
}

void NodeReader::loadSpriteSheets(const rapidjson::Value& document)
{
    const auto sheets = elementsOf(json().getSubDictionary_json(document, "textures"));
    const auto textures = elementsOf(json().getSubDictionary_json(document, "texturesPng"));
    // Sheets without a texture name are skipped.
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    // Sheets and textures pair up by index, and the surplus of the longer list is ignored: three
    // sheets with two textures give two pairs.
    for (size_t i = 0; i < std::min(sheets.size(), textures.size()); ++i)
    {
        if (!sheets[i].IsString() || !textures[i].IsString())
            continue;
        const char* sheet = sheets[i].GetString();
        const char* texture = textures[i].GetString();
        const std::string sheetPath = allowedResourcePath(_jsonPath, sheet, "NodeReader: textures");
        const std::string texturePath = allowedResourcePath(_jsonPath, texture, "NodeReader: texturesPng");
        // The pair is recorded before it is loaded, so a failed one is not retried. An empty path
        // ends the condition early and leaves nothing in the set.
        if (!sheetPath.empty() && !texturePath.empty() &&
            _sheetsTried.emplace(files->fullPathForFilename(sheetPath), files->fullPathForFilename(texturePath))
                .second)
            tesmo::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPath, texturePath);
    }
}

// Builds depth first: the node is made and counted, then its children in document order. Null for
// a missing or unknown class name, a spent node limit or a loader that gave up; the children of
// such a description are not visited, while its siblings still are.
tesmo::Node* NodeReader::loadNode(const rapidjson::Value& description)
{
    const char* className = json().getStringValue_json(description, "classname");
    if (className == nullptr)
        return nullptr;
    auto found = _loaders.find(className);
    if (found == _loaders.end() || !mayBuildNode())
        return nullptr;
    tesmo::Node* node = found->second(json().getSubDictionary_json(description, "options"));
    if (node == nullptr)
        return nullptr;
    // Counted before the children, so that a parent takes its place in the limit ahead of them.
    ++_nodesBuilt;
    for (const rapidjson::Value& childDescription : elementsOf(json().getSubDictionary_json(description, "children")))
    {
        tesmo::Node* child = loadNode(childDescription);
        if (child == nullptr)
            continue;
        node->addChild(child);
        // The parent now holds the child, so the loader's extra reference goes; keeping it would
        // leak the child.
        child->release();
    }
    return node;
}

// Applies mostly the values that differ from the defaults read above, which matters when the node
// is a nested file's root: at (30, 40) it stays there if the sub-graph gives x 0 and y 0, but x 5
// and y 0 move it to (5, 0). Tag and user object are set regardless, so the sub-graph's action tag
// replaces the root's own.
void NodeReader::initNode(tesmo::Node* node, const rapidjson::Value& options)
{
    const DictionaryHelper& read = json();
    const float x = read.getFloatValue_json(options, "x");
    const float y = read.getFloatValue_json(options, "y");
    const float scaleX = read.getFloatValue_json(options, "scaleX", 1.0f);
    const float scaleY = read.getFloatValue_json(options, "scaleY", 1.0f);
    const float rotation = read.getFloatValue_json(options, "rotation");
    const float rotationSkewX = read.getFloatValue_json(options, "rotationSkewX");
    const float rotationSkewY = read.getFloatValue_json(options, "rotationSkewY");
    const float skewX = read.getFloatValue_json(options, "skewX");
    const float skewY = read.getFloatValue_json(options, "skewY");
    const float anchorX = read.getFloatValue_json(options, "anchorPointX", 0.5f);
    const float anchorY = read.getFloatValue_json(options, "anchorPointY", 0.5f);
    const float width = read.getFloatValue_json(options, "width");
    const float height = read.getFloatValue_json(options, "height");
    const int zOrder = read.getIntValue_json(options, "ZOrder");
    const bool visible = read.getBooleanValue_json(options, "visible");
    const auto opacity = static_cast<uint8_t>(read.getIntValue_json(options, "opacity", 255));
    const tesmo::Color3B color(static_cast<uint8_t>(read.getIntValue_json(options, "colorR", 255)),
                               static_cast<uint8_t>(read.getIntValue_json(options, "colorG", 255)),
                               static_cast<uint8_t>(read.getIntValue_json(options, "colorB", 255)));
    const int tag = read.getIntValue_json(options, "tag");
    const int actionTag = read.getIntValue_json(options, "actionTag");

    if (x != 0.0f || y != 0.0f)
        node->setPosition(tesmo::Vec2(x, y));
    if (scaleX != 1.0f)
        node->setScaleX(scaleX);
    if (scaleY != 1.0f)
        node->setScaleY(scaleY);
    if (rotation != 0.0f)
        node->setRotation(rotation);
    if (rotationSkewX != 0.0f)
        node->setRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0.0f)
        node->setRotationSkewY(rotationSkewY);
    if (skewX != 0.0f)
        node->setSkewX(skewX);
    if (skewY != 0.0f)
        node->setSkewY(skewY);
    if (anchorX != 0.5f || anchorY != 0.5f)
        node->setAnchorPoint(tesmo::Vec2(anchorX, anchorY));
    // One non-zero side is enough to set both: width 100 with height 0 gives a size of 100 by 0.
    // With both at 0 the node keeps the size it already has.
    if (width != 0.0f || height != 0.0f)
        node->setContentSize(tesmo::Size(width, height));
    if (zOrder != 0)
        node->setLocalZOrder(zOrder);
    if (!visible)
        node->setVisible(false);
    if (opacity != 255)
    {
        node->setOpacity(opacity);
        node->setCascadeOpacityEnabled(true);
    }
    // One channel off 255 is enough to set the colour and let it cascade to the children.
    if (color.r != 255 || color.g != 255 || color.b != 255)
    {
        node->setColor(color);
        node->setCascadeColorEnabled(true);
    }
    node->setTag(tag);
    node->setUserObject(ActionTimelineData::create(actionTag));
}

tesmo::Node* NodeReader::loadSimpleNode(const rapidjson::Value& options)
{
    tesmo::Node* node = tesmo::Node::create();
    node->retain();
    initNode(node, options);
    return node;
}

std::string NodeReader::fileBeingRead() const
{
    return _namesBeingRead.empty() ? std::string("(content)") : _namesBeingRead.back();
}

// Asked before a loader runs, so with the limit reached no further node is made, and the walk ends
// by each remaining description returning null.
bool NodeReader::mayBuildNode()
{
    if (_nodesBuilt < kMaxNodes)
        return true;
    if (!_nodesReported)
        tesmo::log("NodeReader: one read builds at most %zu nodes; the rest of \"%s\" and of the files after it "
                   "is left out",
                   kMaxNodes, fileBeingRead().c_str());
    _nodesReported = true;
    return false;
}

// The checks run before anything is counted or any path is changed, so a refused file leaves the
// read's state as it was, apart from the reported flag.
tesmo::Node* NodeReader::createNestedNode(const std::string& fileName)
{
    if (_nestedLoads >= kMaxNestedLoads)
    {
        if (!_nestedLoadsReported)
            tesmo::log("NodeReader: one read loads at most %zu nested files; \"%s\" named in \"%s\" and the "
                       "nested files after it are not loaded",
                       kMaxNestedLoads, fileName.c_str(), fileBeingRead().c_str());
        _nestedLoadsReported = true;
        return nullptr;
    }
    // The stack includes the outermost file: with 17 entries, 16 files are already nested below it
    // and the next is refused.
    if (_filesBeingRead.size() > kMaxNestedFiles)
    {
        tesmo::log("NodeReader: \"%s\" would nest more than %zu files deep; it is not loaded", fileName.c_str(),
                   kMaxNestedFiles);
        return nullptr;
    }
    // If a.json names b.json and b.json names a.json, the second a.json is found here and left
    // out; without this the two would load each other until another limit stopped them.
    if (std::find(_filesBeingRead.begin(), _filesBeingRead.end(), fileIdentity(fileName)) != _filesBeingRead.end())
    {
        tesmo::log("NodeReader: \"%s\" is already being read further up; it does not nest in itself",
                   fileName.c_str());
        return nullptr;
    }
    // Counts attempts: a file that turns out missing or unreadable uses up one load as well.
    ++_nestedLoads;
    SavedPaths saved(*this);
    tesmo::Node* root = createNode(fileName);
    // The nested root becomes the sub-graph's own node, which its loader counts again.
    if (root != nullptr)
        --_nodesBuilt;
    return root;
}

// With a file name, the nested root itself becomes this node, and the sub-graph's children are
// added after the root's own. Without one, a plain node serves as the container. A named file that
// cannot be loaded drops the sub-graph together with its children.
tesmo::Node* NodeReader::loadSubGraph(const rapidjson::Value& options)
{
    const char* fileName = json().getStringValue_json(options, "fileName");
    tesmo::Node* node = nullptr;
    if (fileName != nullptr && *fileName != '\0')
    {
        // The name is resolved without the JSON path, unlike the sprite and sheet names, which are
        // relative to the current file's directory.
        const std::string path = allowedResourcePath({}, fileName, "NodeReader: SubGraph");
        node = path.empty() ? nullptr : createNestedNode(path);
        if (node == nullptr)
            return nullptr;
    }
    else
    {
        node = tesmo::Node::create();
    }
    node->retain();
    initNode(node, options);
    return node;
}

tesmo::Node* NodeReader::loadSprite(const rapidjson::Value& options)
{
    tesmo::Sprite* sprite = nullptr;
    if (const char* fileName = json().getStringValue_json(options, "fileName"))
    {
        if (tesmo::SpriteFrame* frame = tesmo::SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName))
        {
            sprite = tesmo::Sprite::createWithSpriteFrame(frame);
        }
        else
        {
            const std::string path = allowedResourcePath(_jsonPath, fileName, "NodeReader: Sprite");
            if (!path.empty())
                sprite = tesmo::Sprite::create(path);
        }
    }
    // A missing name, a refused path or an image that gives no sprite ends in an empty sprite, so
    // the node keeps its place, its action tag and its children.
    if (sprite == nullptr)
        sprite = tesmo::Sprite::create();
    sprite->retain();
    initNode(sprite, options);
    if (json().getBooleanValue_json(options, "flipX"))
        sprite->setFlippedX(true);
    if (json().getBooleanValue_json(options, "flipY"))
        sprite->setFlippedY(true);
    return sprite;
}

// Null for a missing list name, a refused path or a system the list cache does not make, and the
// node's children then go with it. The extra reference is taken only once the system exists.
tesmo::Node* NodeReader::loadParticle(const rapidjson::Value& options)
{
    const char* plistFile = json().getStringValue_json(options, "plistFile");
    if (plistFile == nullptr)
        return nullptr;
    const std::string path = allowedResourcePath({}, plistFile, "NodeReader: Particle");
    if (path.empty())
        return nullptr;
    tesmo::ParticleSystemQuad* particles =
        _particleLists.create(path, json().getIntValue_json(options, "particleNum"));
    if (particles == nullptr)
        return nullptr;
    particles->retain();
    initNode(particles, options);
    return particles;
}

tesmo::Node* NodeReader::loadWidget(const rapidjson::Value& options)
{
    // The class is read again from the options, because a loader is not passed the outer
    // description; options without it build no widget even though the outer name matched.
    const char* className = json().getStringValue_json(options, "classname");
    if (className == nullptr)
        return nullptr;
    tesmo::ui::Widget* widget = WidgetPropertiesReader::createGUI(className);
    if (widget == nullptr)
        return nullptr;
    widget->retain();
    // The widget readers are shared objects of their own: used, never deleted.
    if (WidgetReaderProtocol* reader =
            WidgetPropertiesReader::createWidgetReaderProtocol(WidgetPropertiesReader::getWidgetReaderClassName(className)))
    {
        WidgetPropertiesReader0300 applier;
        applier.setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
    }
    // Widgets take their properties from the applier and skip initNode, so the action tag has to
    // be attached here, also when no reader was found for the class.
    widget->setUserObject(ActionTimelineData::create(json().getIntValue_json(options, "actionTag")));
    return widget;
}

} // namespace studio::timeline
