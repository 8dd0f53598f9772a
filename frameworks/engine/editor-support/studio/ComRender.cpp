/*
 * Turns a scene record into one node and shows it under the component's owner. The path runs from
 * serialize through the common fields to a builder, chosen first by resource type and then by
 * class name, and ends in setNode, which holds the result. onEnter and onExit then attach and
 * detach that node. While a whole scene is read, its SceneReadFiles is handed to the builders,
 * which share its caches and its running totals of bytes and map cells; without one, those limits
 * do not apply.
 */
#include "editor-support/studio/ComRender.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/Node.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/NodeBuildBound.h"
#include "editor-support/studio/ComponentFields.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/SceneCsbFile.h"
#include "editor-support/studio/SceneReadFiles.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "effects/ParticleSystemQuad.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTiledMap.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Widget.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace studio
{

namespace
{

const tesmo::FileReader kRenderComponentReader("ComRender");

// Child positions in the binary form of a record; JSON records are read by key.
constexpr int kRenderFileDataPosition = 4;
constexpr int kSelectedActionPosition = 6;

// The text from the last "." to the end, upper-cased; the whole name when it has none.
std::string upperExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot);
    // The character is taken as unsigned because toupper is undefined for negative values other
    // than EOF, which bytes of a UTF-8 name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

// The armature a ".csb" export describes: the last "name" with a value among the attributes of
// the first entry of a root array "armature_data" (the last one made stands for the file);
// empty when there is none.
std::string binaryArmatureName(SceneCsbFile& file)
{
    CsbLoader* loader = file.loader();
    const stExpCsbNode* root = file.root();
    if (root == nullptr || root->GetType(loader) != kCsbObject)
        return {};
    std::string armatureName;
    for (const stExpCsbNode& child : csbChildren(root, loader))
    {
        if (!csbNameIs(child, loader, "armature_data"))
            continue;
        for (const stExpCsbNode& attribute : csbChildren(csbChildAt(&child, loader, 0), loader))
        {
            // Empty values are skipped so that they cannot erase a name already found: "hero"
            // followed by an empty "name" still gives "hero".
            if (csbNameIs(attribute, loader, "name") && *csbValue(attribute, loader) != '\0')
                armatureName = csbValue(attribute, loader);
        }
    }
    return armatureName;
}

// The part may stand anywhere and case counts: "a.png" and "a.png.bak" both contain ".png",
// "a.PNG" does not.
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

tesmo::ObjectFactory::TInfo ComRender::Type("ComRender", &ComRender::createInstance);

ComRender::ComRender()
{
    _name = "CCComRender";
}

ComRender::~ComRender()
{
    // Lets go of the held node. setNode is virtual, but a call from the destructor runs this
    // class's version, even for an object of a derived class.
    setNode(nullptr);
}

ComRender* ComRender::create()
{
    auto* component = new ComRender();
    if (component->init())
    {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

ComRender* ComRender::create(tesmo::Node* node, const char* comName)
{
    ComRender* component = create();
    if (component == nullptr)
        return nullptr;
    component->setNode(node);
    component->setName(comName != nullptr ? comName : "");
    return component;
}

tesmo::Ref* ComRender::createInstance()
{
    return create();
}

void ComRender::onEnter()
{
    // Only a node without a parent is attached, so one that already sits elsewhere in the tree is
    // left there, and entering twice does not add it twice.
    if (_owner != nullptr && _render != nullptr && _render->getParent() == nullptr)
        _owner->addChild(_render);
}

void ComRender::onExit()
{
    // Removes the node only while the owner is still its parent. The component keeps its own hold,
    // so the node outlives the removal and the next onEnter can attach it again.
    if (_owner != nullptr && _render != nullptr && _render->getParent() == _owner)
        _owner->removeChild(_render, true);
}

tesmo::Node* ComRender::getNode()
{
    return _render;
}

void ComRender::setNode(tesmo::Node* node)
{
    tesmo::StrongHolds::linkOutsideChildren<tesmo::Node>(this, _render, node,
                                                         "ComRender: a node that holds the component is refused");
}

void ComRender::appendHeld(const tesmo::Ref* holder, std::vector<const tesmo::Ref*>& held)
{
    // The walk passes holders of any kind, so the cast picks out the components of this class. The
    // entry may be null when the component is empty.
    if (const auto* component = dynamic_cast<const ComRender*>(holder))
        held.push_back(component->_render);
}

// The value matters less than its initialiser, which registers appendHeld during static
// initialisation, before any component is made in main.
const bool ComRender::s_holdsNamed = tesmo::StrongHolds::addHolderKind(&ComRender::appendHeld);

bool ComRender::readJson(const std::string& fileName, rapidjson::Document& document)
{
    return readStudioJsonFile(document, fileName, kRenderComponentReader);
}

bool ComRender::serialize(void* data)
{
    if (data == nullptr)
        return false;
    const auto& record = *static_cast<const SerializeRecord*>(data);
    const ComponentFields fields = readComponentFields(record, kRenderFileDataPosition);
    // Either file name is enough at this point; the builders check for the one they need.
    if (!fields.className || !fields.hasFileData || (!fields.path && !fields.plistFile))
        return false;
    setName(fields.componentName());
    tesmo::Node* node = nullptr;
    // Type 1 is a frame of a sprite sheet, type 0 a file of its own. Any other value, including
    // the -1 of a missing type, leaves the node null.
    if (fields.resourceType == 1)
    {
        node = spriteFrameNode(fields, record.files);
    }
    else if (fields.resourceType == 0 && fields.path)
    {
        if (std::optional<std::string> path = resolveSceneFile(*fields.path))
            node = nodeOfFile(fields, *path, record);
    }
    // Also runs with null, so a record that fails to load empties a component that held a node
    // before.
    setNode(node);
    return node != nullptr;
}

tesmo::Node* ComRender::spriteFrameNode(const ComponentFields& fields, SceneReadFiles* files)
{
    // The read's count is asked last, so a record that lacks a field or has another class does not
    // reach it.
    if (*fields.className != "CCSprite" || !fields.plistFile || !fields.path || !tesmo::DocumentReadCount::admit(1))
        return nullptr;
    const std::optional<std::string> plist = resolveSceneFile(*fields.plistFile);
    if (!plist)
        return nullptr;
    // The texture is expected beside the sheet under the same stem: "ui/icons.plist" has its
    // suffix at 8 and gives "ui/icons.png".
    const size_t suffix = plist->find(".plist");
    if (suffix == std::string::npos)
        return nullptr;
    // Known by the file, so that a sheet spelled many ways is tried once.
    if (files == nullptr ||
        files->sheetsNamed.insert(tesmo::FileUtils::getInstance()->fullPathForFilename(*plist)).second)
        tesmo::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(*plist, plist->substr(0, suffix) + ".png");
    // A frame name is no file: it resolves to itself.
    const std::string frameName = tesmo::FileUtils::getInstance()->fullPathForFilename(*fields.path);
    // The frame is looked up even when the sheet was skipped above, since an earlier component of
    // the same read has already had it added to the cache.
    return tesmo::Sprite::createWithSpriteFrameName(frameName);
}

tesmo::Node* ComRender::nodeOfFile(const ComponentFields& fields, const std::string& path,
                                   const SerializeRecord& record)
{
    // serialize has checked that the class name is present, so it can be dereferenced here.
    const std::string& className = *fields.className;
    if (className == "CCSprite")
    {
        if ((contains(path, ".png") || contains(path, ".pvr.ccz")) && tesmo::DocumentReadCount::admit(1))
            return tesmo::Sprite::create(path);
        return nullptr;
    }
    // The checks run from cheap to costly: the name, then the bytes, then the cell count, which
    // has to read the map file. A map refused for its bytes is therefore not opened for its
    // extent.
    if (className == "CCTMXTiledMap")
        return contains(path, ".tmx") && mayReadAgain(path, record.files) && mayBuildMap(path, record.files)
                   ? tesmo::TMXTiledMap::create(path)
                   : nullptr;
    if (className == "CCParticleSystemQuad")
    {
        if (!contains(path, ".plist") || !tesmo::DocumentReadCount::admit(1))
            return nullptr;
        tesmo::ParticleSystemQuad* particles = record.files != nullptr ? record.files->particleLists.create(path)
                                                                       : tesmo::ParticleSystemQuad::create(path);
        // Whatever position creation left, the system starts at the origin of its parent.
        if (particles != nullptr)
            particles->setPosition(tesmo::Vec2::ZERO);
        return particles;
    }
    if (className == "CCArmature")
        return armatureNode(path, record);
    if (className == "GUIComponent")
        return mayReadAgain(path, record.files) ? widgetNode(path) : nullptr;
    return nullptr;
}

bool ComRender::mayBuildMap(const std::string& path, SceneReadFiles* files)
{
    if (files == nullptr)
        return true;
    const tesmo::TMXMapInfo::Extent extent = tesmo::TMXMapInfo::extentOfFile(path);
    // A map whose extent cannot be read is refused, since its cells could not be counted.
    if (!extent.readable)
        return false;
    // Compared by subtraction so that a huge cell count cannot overflow a sum. With a limit of 100
    // and 70 cells used, a map of 30 passes and one of 40 is refused. After the first refusal
    // every later map of the read is refused too, even a small one.
    if (files->mapCellsReported || extent.cells > SceneReadFiles::kMaxMapCells - files->mapCells)
    {
        if (!files->mapCellsReported)
            tesmo::log("SceneReader: the tile maps of one read hold at most %zu cells; \"%s\" and those after it are "
                       "not shown",
                       SceneReadFiles::kMaxMapCells, path.c_str());
        files->mapCellsReported = true;
        return false;
    }
    // Cells are added only once the map has passed, which keeps the total within the limit and the
    // subtraction above from wrapping.
    files->mapCells += extent.cells;
    // The map's node and one for each of its layers.
    return tesmo::DocumentReadCount::admit(1 + extent.layers);
}

bool ComRender::mayReadAgain(const std::string& path, SceneReadFiles* files)
{
    if (files == nullptr)
        return true;
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(tesmo::FileUtils::getInstance()->fullPathForFilename(path), error);
    // A file counts each time a component shows it, not once per path. When its size cannot be
    // read it adds nothing, and the total so far decides.
    if (!error)
        files->rebuiltBytes += static_cast<size_t>(size);
    // The bytes are already added, and stay added on refusal. With a limit of 100, files of 60 and
    // 50 make 110, so the second is refused and so is everything after it.
    if (files->rebuiltBytes <= tesmo::kMaxNestedBytesOneReadReads)
        return true;
    if (!files->rebuiltBytesReported)
        tesmo::log("SceneReader: one read reads at most %zu bytes of the maps and layouts its objects show; \"%s\" "
                   "and those after it are not shown",
                   tesmo::kMaxNestedBytesOneReadReads, path.c_str());
    files->rebuiltBytesReported = true;
    return false;
}

std::string ComRender::armatureNameOf(const std::string& path)
{
    // Upper-casing lets the spellings ".ExportJson" and ".exportjson" take the same branch.
    const std::string extension = upperExtension(path);
    std::string armatureName;
    if (extension == ".JSON" || extension == ".EXPORTJSON")
    {
        rapidjson::Document document;
        if (!readJson(path, document))
        {
            tesmo::log("read json file[%s] error!", path.c_str());
            return {};
        }
        const DictionaryHelper& json = *DictionaryHelper::getInstance();
        const char* name =
            json.getStringValue_json(json.getDictionaryFromArray_json(document, "armature_data", 0), "name");
        // A missing name becomes an empty one, so both formats meet in the same check below.
        armatureName = name != nullptr ? name : "";
    }
    else if (extension == ".CSB")
    {
        SceneCsbFile file;
        if (!file.open(path))
        {
            tesmo::log("Scene: the armature file \"%s\" cannot be read", path.c_str());
            return {};
        }
        armatureName = binaryArmatureName(file);
    }
    else
    {
        tesmo::log("Scene: \"%s\" is no armature export", path.c_str());
        return {};
    }
    // Reached only when the file was read; the failures above have logged their own line and
    // returned.
    if (armatureName.empty())
        tesmo::log("Scene: the armature file \"%s\" names no armature", path.c_str());
    return armatureName;
}

tesmo::Node* ComRender::armatureNode(const std::string& path, const SerializeRecord& record)
{
    std::string armatureName;
    if (record.files == nullptr)
        armatureName = armatureNameOf(path);
    else
    {
        // Keyed by full path, so different spellings of one file share an entry.
        const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(path);
        auto named = record.files->armatureNames.find(fullPath);
        // An empty name is stored as well, so a bad export is read and logged once per scene read,
        // however many components use it.
        if (named == record.files->armatureNames.end())
            named = record.files->armatureNames.emplace(fullPath, armatureNameOf(path)).first;
        armatureName = named->second;
    }
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (armatureName.empty() || manager == nullptr)
        return nullptr;
    if (!tesmo::DocumentReadCount::admit(1))
        return nullptr;
    // The export has to be loaded first, because create finds the armature's data by name alone.
    manager->addArmatureFileInfo(path);
    // Its bones and displays count in the read as they are made (ArmatureNesting).
    Armature* armature = Armature::create(armatureName);
    if (armature == nullptr)
    {
        tesmo::log("Scene: the armature \"%s\" of \"%s\" cannot be made", armatureName.c_str(), path.c_str());
        return nullptr;
    }
    const std::optional<std::string> action = readComponentText(record, "selectedactionname", kSelectedActionPosition);
    // The editor writes an empty name when no movement is chosen.
    if (action && !action->empty() && armature->getAnimation() != nullptr)
        armature->getAnimation()->play(*action, -1, -1);
    return armature;
}

tesmo::Node* ComRender::widgetNode(const std::string& path)
{
    // Files with other extensions are turned away before a reader is asked for.
    const std::string extension = upperExtension(path);
    if (extension != ".JSON" && extension != ".EXPORTJSON" && extension != ".CSB")
        return nullptr;
    GUIReader* reader = GUIReader::getInstance();
    if (extension == ".CSB")
        return reader->widgetFromBinaryFile(path.c_str());
    return reader->widgetFromJsonFile(path.c_str());
}

} // namespace studio
