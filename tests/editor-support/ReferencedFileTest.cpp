// Every reader that takes a file's name from another file (a list's image, a font's page, a sheet's
// texture, a map's tileset, a model's material, a document's sprite, sheet or animation) refuses a
// name leaving the resource folders, climbing or absolute, with one log line, and takes a plain name
// beside the file. The table is closed: a source of the engine that calls the check without a row
// here fails the scan below. It lives with the document readers, whose fixtures it needs most.

#include "3d/ModelFixtures.h"
#include "3d/Sprite3D.h"
#include "editor-support/builder/BuilderFixtures.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBSequence.h"
#include "editor-support/builder/CCBSequenceProperty.h"
#include "editor-support/studio/ActionFixtures.h"
#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/SceneFixtures.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "effects/TMXMapInfo.h"
#include "effects/TileMapFixtures.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/CharMapFixtures.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// The files a row's document may name: each kind of file once beside the document ("beside") and
// once in a folder outside every resource folder ("secret").
const char* const kTargetExtensions[] = {".png", ".plist", ".mtl", ".tsx", ".anim"};

// Checks the engine's file readers through one table: readers() builds the rows, and each row
// writes a document naming a given file, loads it and reports whether that file was taken. One
// test compares the rows' source lists with a text scan of the source tree; the other gives each
// row three names, one beside the document and two leading to the outside folder. All the targets
// are written first, so a refusal cannot be confused with a file that is missing. The rows share
// the engine's caches, so documents are numbered and sprite frames are dropped before each load.
struct ReferenceReader
{
    // Goes into the failure trace with the name tried; nothing looks a row up by it.
    const char* name;
    // The engine sources whose check this row drives, relative to frameworks/engine.
    std::vector<const char*> sources;
    // The folder, in the resource folder, of the documents the row writes: "d/" or "" (the root,
    // for readers that resolve names from the search paths rather than beside the document).
    const char* documentFolder;
    // The extension of the file the document names.
    const char* extension;
    // Writes a document naming the file as the n-th of its kind and reads it: whether the named
    // file was taken.
    std::function<bool(int n, const std::string& named)> load;
};

// The resource folder belongs to the base fixture; the folder outside it is this class's own, to
// name, fill and remove.
class ReferencedFilesOfEveryReader : public BuilderTest
{
protected:
    // The outside folder goes first, since its path is worked out from the base's folder. The scan
    // test never creates it, and remove_all accepts a path that does not exist.
    void TearDown() override
    {
        fs::remove_all(outsideFolder());
        BuilderTest::TearDown();
    }

    // A sibling of the resource folder: /tmp/res gives /tmp/res-outside. The two paths share a
    // string prefix though neither folder holds the other, so a check that only compared leading
    // characters would take the outside folder for an inside one.
    fs::path outsideFolder() const { return folder.parent_path() / (folder.filename().string() + "-outside"); }

    // Returns the full path, which most rows pass straight to the reader. The temporary stream
    // closes at the end of its statement, so the text is on disk before the path is returned.
    std::string writeText(const std::string& name, const std::string& text) const
    {
        // The name may climb, as "../res-outside/secret.mtl" does; the parent folders are made
        // here because opening a stream creates none.
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Every kind of target named stem in the folder (relative to the resource folder, may climb).
    void writeTargets(const std::string& folderName, const std::string& stem)
    {
        // The files are written under this path but name each other by the bare stem, so each
        // finds its partners in its own folder.
        const std::string at = folderName + stem;
        // Rows that get a texture or a size back compare its width with these 8 pixels, so another
        // image does not count as the target.
        writePng(at + ".png", 8, 8);
        // A sheet that is a particle list too, so that one file serves the readers of either.
        ValueMap list = sheetOf(2, {{stem + "_frame", format2Frame("{{0,0},{8,8}}")}}, stem + ".png");
        // Copies the particle settings over the sheet's keys; where both have a key, the particle
        // value stays.
        for (const auto& [key, value] : stillList(4, 1.0f))
            list[key] = value;
        // Set after the merge so that it replaces any texture name the particle settings bring
        // along.
        list["textureFileName"] = Value(stem + ".png");
        writePlist(at + ".plist", list);
        // A material naming the image beside the model, so that a material read shows as a texture.
        writeText(at + ".mtl", "newmtl skin\nmap_Kd beside.png\n");
        // A tileset without an image is enough: the row that names this file only asks whether a
        // tileset was added.
        writeText(at + ".tsx", "<tileset firstgid=\"1\" name=\"" + stem + "\"/>");
        // An animation list whose one animation, walk, uses the frame of the sheet with the same
        // stem. Reading the file therefore shows as walk in the animation cache, provided the
        // sheet listed under properties loads too.
        writePlist(at + ".anim",
                   ValueMap{{"animations",
                             Value(ValueMap{{"walk", Value(ValueMap{{"frames",
                                                                     Value(ValueVector{Value(ValueMap{
                                                                         {"spriteframe", Value(stem + "_frame")},
                                                                         {"delayUnits", Value(1.0f)}})})}})}})},
                            {"properties", Value(ValueMap{{"format", Value(2)},
                                                          {"spritesheets", Value(ValueVector{Value(stem + ".plist")})}})}});
    }

    // Whether a target sheet's frames were read.
    static bool hasTargetFrame()
    {
        // Either name counts, so a sheet wrongly taken from outside is noticed as well as one
        // taken from beside. The cache outlives a single load, so the answer is about the latest
        // document only if the frames were removed before it.
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        return frames->getSpriteFrameByName("beside_frame") != nullptr ||
               frames->getSpriteFrameByName("secret_frame") != nullptr;
    }

    // A member because the rows write their documents with the fixture's helpers.
    std::vector<ReferenceReader> readers();
};

// For example ("atlas", 0, ".plist") gives "d/atlas0.plist". A new number gives a new path, so a
// result an engine cache holds for an earlier document cannot answer for this one.
std::string numbered(const char* stem, int n, const char* extension)
{
    return "d/" + std::string(stem) + std::to_string(n) + extension;
}

// Builds the table anew on each call. The lambdas capture no local of this function, only the
// fixture through this, so they stay valid after the return but not beyond the fixture's life.
std::vector<ReferenceReader> ReferencedFilesOfEveryReader::readers()
{
    // The folder given in a row must match where its document is resolved from, because the test
    // derives the number of "../" steps from it. Several rows may share a source, as the first two
    // do; the scan compares sets, so repeats do no harm.
    return {
        {"LabelAtlas char-map list", {"sprites-text-menus/CharMapList.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         { return LabelAtlas::create("00", writeCharMapListFile(pathOf(numbered("atlas", n, ".plist")), named, 8, 8, 48)) != nullptr; }},
        {"Label char-map list", {"sprites-text-menus/CharMapList.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         { return Label::createWithCharMap(writeCharMapListFile(pathOf(numbered("map", n, ".plist")), named, 8, 8, 48)) != nullptr; }},
        {"Label bitmap font page", {"sprites-text-menus/BMFontConfiguration.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The single glyph, id 48, is the character 0 that the label below shows, so the page
             // is the only thing that can make the font fail.
             const std::string font = writeText(numbered("font", n, ".fnt"),
                                                "common lineHeight=8 base=6 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"" +
                                                    named +
                                                    "\"\nchar id=48 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 "
                                                    "xadvance=8 page=0\n");
             // A refused page is expected to leave no label at all, so the pointer alone decides.
             return Label::createWithBMFont(font, "0") != nullptr;
         }},
        {"sprite sheet texture", {"sprites-text-menus/SpriteFrameCache.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The frame carries the document's number, so a frame from an earlier sheet cannot be
             // mistaken for this one's.
             const std::string frame = "sheet" + std::to_string(n);
             SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                 writePlist(numbered("sheet", n, ".plist"), sheetOf(2, {{frame, format2Frame("{{0,0},{8,8}}")}}, named)));
             // Judged by the frame and not by a return value: a sheet whose texture is refused
             // must add no frames.
             return SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) != nullptr;
         }},
        {"animation list sheet", {"sprites-text-menus/AnimationCache.cpp"}, "d/", ".plist",
         [&](int n, const std::string& named)
         {
             // The animations are left empty so that the sheet listed under properties is the only
             // thing to load.
             AnimationCache::getInstance()->addAnimationsWithFile(writePlist(
                 numbered("moves", n, ".plist"),
                 ValueMap{{"animations", Value(ValueMap{})},
                          {"properties", Value(ValueMap{{"format", Value(2)},
                                                        {"spritesheets", Value(ValueVector{Value(named)})}})}}));
             return hasTargetFrame();
         }},
        {"particle list texture", {"effects/ParticleTextureLoader.cpp"}, "", ".png",
         [&](int n, const std::string& named)
         {
             // A working particle list in which only the texture name varies between calls.
             ValueMap list = stillList(4, 1.0f);
             list["textureFileName"] = Value(named);
             const std::string name = "particle" + std::to_string(n) + ".plist";
             // Written to the root of the resource folder and opened by its bare name, so the
             // texture name is resolved from the root too.
             writePlist(name, list);
             ParticleSystemQuad* system = ParticleSystemQuad::create(name);
             // A system without a texture counts as not taken, so a refusal may still hand back a
             // system.
             return system != nullptr && system->getTexture() != nullptr;
         }},
        {"map tileset image", {"effects/TMXMapInfo.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The tileset is described in the map itself, so it exists whether or not its image
             // is accepted; the stored image path is what tells the two apart.
             TMXMapInfo* info = TMXMapInfo::create(writeText(numbered("image", n, ".tmx"), mapXml(tilesetXml(1, named))));
             return info != nullptr && !info->getTilesets().empty() && !info->getTilesets().at(0)->_sourceImage.empty();
         }},
        {"map external tileset", {"effects/TMXMapInfo.cpp"}, "d/", ".tsx",
         [&](int n, const std::string& named)
         {
             // Here the whole tileset sits in the named file, so a refusal shows as a map with no
             // tilesets.
             TMXMapInfo* info = TMXMapInfo::create(
                 writeText(numbered("tilesets", n, ".tmx"), mapXml("<tileset firstgid=\"1\" source=\"" + named + "\"/>")));
             return info != nullptr && !info->getTilesets().empty();
         }},
        {"model material library", {"3d/ObjLoader.cpp"}, "d/", ".mtl",
         [&](int n, const std::string& named)
         {
             // The face uses the material skin, which the target library defines. With the library
             // refused the model may still load, but nothing gives it a texture.
             Sprite3D* model = Sprite3D::create(writeText(
                 numbered("library", n, ".obj"), "mtllib " + named + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl skin\nf 1 2 3\n"));
             return model != nullptr && model->getTexture() != nullptr;
         }},
        {"model material texture", {"3d/Sprite3D.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The library is the row's own file beside the model and is always an allowed name,
             // so the image in its map_Kd line is the only name under test.
             const std::string library = "texture" + std::to_string(n) + ".mtl";
             writeText("d/" + library, "newmtl skin\nmap_Kd " + named + "\n");
             Sprite3D* model = Sprite3D::create(writeText(
                 numbered("texture", n, ".obj"), "mtllib " + library + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl skin\nf 1 2 3\n"));
             return model != nullptr && model->getTexture() != nullptr;
         }},
        {"model bundle texture", {"3d/Bundle3D.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The skin is switched off because the row needs no more than a mesh that refers to a
             // texture.
             TestModel model = skinnedQuad(named);
             model.hasSkin = false;
             const std::string bytes = c3b(model);
             const std::string path = pathOf(numbered("bundle", n, ".c3b"));
             // Written with an explicit length because the bytes are binary and may contain zeros.
             // Unlike writeText this creates no folder: d/ is there because the test writes its
             // targets before it runs any row.
             std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
             Sprite3D* sprite = Sprite3D::create(path);
             return sprite != nullptr && sprite->getTexture() != nullptr;
         }},
        {"Builder sprite image", {"editor-support/builder/CCBReader.cpp"}, "", ".png",
         [&](int, const std::string& named)
         {
             // The document is encoded and read from memory, so there is no file to number and the
             // name is resolved from the search paths.
             CcbiDocument document;
             document.root = ccbiNode("CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame("", named)}});
             auto* sprite = dynamic_cast<Sprite*>(read(document));
             // A texture alone proves little; its width of 8 ties it to the target image.
             return sprite != nullptr && sprite->getTexture() != nullptr &&
                    sprite->getTexture()->getContentSize().width == 8.0f;
         }},
        {"Builder label font", {"editor-support/builder/CCBReader.cpp"}, "", ".png",
         [&](int, const std::string& named)
         {
             // No font is opened here, so it does not matter that the target is an image: the row
             // asks only whether the label kept the name it was given.
             CcbiDocument document;
             document.root = ccbiNode("CCLabelTTF", {{ccbi::FontTTF, "fontName", ccbi::text(named)}});
             auto* label = dynamic_cast<Label*>(read(document));
             return label != nullptr && label->getSystemFontName() == named;
         }},
        {"Builder sound key", {"editor-support/builder/CCBReader.cpp"}, "", ".png",
         [&](int, const std::string& named)
         {
             CcbiDocument document;
             // The empty braces are the callback keyframes; the list after them holds one sound
             // keyframe at time 0 that carries the name.
             document.sequences = {CcbiSequence{1.0f, "A", 0, -1, {}, {{0.0f, named}}}};
             document.root = ccbiNode("CCNode");
             Node* root = read(document);
             // The sound is never played. The name is read back from the keyframe's value, where
             // it is the first element.
             builder::CCBSequenceProperty* channel =
                 root != nullptr ? managerOf(root)->getSequences().at(0)->getSoundChannel() : nullptr;
             return channel != nullptr &&
                    channel->getKeyframes().at(0)->getValue().asValueVector()[0].asString() == named;
         }},
        {"Builder animation list", {"editor-support/builder/NodeLoader.cpp"}, "", ".anim",
         [&](int, const std::string& named)
         {
             // The animation cache is shared and the test clears only sprite frames. Without this,
             // the walk read for the allowed name would make both refused names look taken.
             AnimationCache::getInstance()->removeAnimation("walk");
             CcbiDocument document;
             document.root = ccbiNode("CCSprite", {{ccbi::Animation, "walk", ccbi::animation(named, "walk")}});
             read(document);
             return AnimationCache::getInstance()->getAnimation("walk") != nullptr;
         }},
        {"layout image", {"editor-support/studio/LayoutResourceNames.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // Written through the full path but opened below by the name relative to the resource
             // folder.
             writeText(numbered("layout", n, ".json"),
                       layoutOf(widgetOf("ImageView", R"("fileNameData": {"path": ")" + named + R"(", "resourceType": 0})")));
             ui::Widget* widget = studio::GUIReader::getInstance()->widgetFromJsonFile(numbered("layout", n, ".json").c_str());
             // The widget may exist without its image; its size becomes 8 only when the target was
             // loaded.
             return widget != nullptr && widget->getVirtualRendererSize().width == 8.0f;
         }},
        {"layout text font", {"editor-support/studio/LayoutResourceNames.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             writeText(numbered("font", n, ".json"), layoutOf(widgetOf("Text", R"("fontName": ")" + named + "\"")));
             auto* text = dynamic_cast<ui::Text*>(
                 studio::GUIReader::getInstance()->widgetFromJsonFile(numbered("font", n, ".json").c_str()));
             // Searched for rather than compared, because the reader may put the document's folder
             // in front of the name.
             return text != nullptr && text->getFontName().find(named) != std::string::npos;
         }},
        {"scene component file", {"editor-support/studio/ComponentFields.cpp"}, "", ".png",
         [&](int, const std::string& named)
         {
             auto document = parsedJson(jsonComponent("CCSprite", named));
             // The record only borrows the parsed document, which therefore has to stay alive
             // until serialize returns.
             studio::SerializeRecord record{document.get(), nullptr, nullptr};
             studio::ComRender* render = studio::ComRender::create();
             // Counts as taken only when serialize succeeds and a node was made for the file.
             return render->serialize(&record) && render->getNode() != nullptr;
         }},
        {"timeline node sprite", {"editor-support/studio/timeline/ResourceNames.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             writeText(numbered("nodes", n, ".json"),
                       nodeTreeFile(nodeJson("Sprite", "{\"fileName\":\"" + named + "\"}")));
             auto* sprite = dynamic_cast<Sprite*>(
                 studio::timeline::NodeReader::getInstance()->createNode(numbered("nodes", n, ".json")));
             // As with the other sprites, the width decides, since a node tree can yield a sprite
             // that lacks the named image.
             return sprite != nullptr && sprite->getTexture() != nullptr &&
                    sprite->getTexture()->getContentSize().width == 8.0f;
         }},
        {"armature export sheet", {"editor-support/studio/armature/DataReaderHelper.cpp"}, "d/", ".png",
         [&](int n, const std::string& named)
         {
             // The armature manager is shared between loads, so each export brings an armature
             // under a name of its own.
             const std::string name = "armature" + std::to_string(n);
             writeText(numbered("armature", n, ".ExportJson"), jsonOf(heroExport(name, {"walk"}, "0.5", "1", {named})));
             studio::ArmatureDataManager::getInstance()->addArmatureFileInfo(numbered("armature", n, ".ExportJson"));
             // The export names an image, but the frame is defined in the .plist with the same
             // stem, so finding it shows that the reader went from the image name to its sheet.
             return hasTargetFrame();
         }},
        {"armature particle display", {"editor-support/studio/armature/DisplayFactory.cpp"}, "d/", ".plist",
         [&](int n, const std::string& named)
         {
             const std::string name = "particles" + std::to_string(n);
             // The smallest export that reaches the particle display: one armature with one bone,
             // whose only display names the list.
             writeText(numbered("particles", n, ".ExportJson"),
                       R"({"armature_data": [{"__type": "ArmatureData", "version": 0.5, "name": ")" + name +
                           R"(", "bone_data": [{"name": "b", "parent": "", "display_data": [{"name": "",)"
                           R"( "displayType": 2, "plist": ")" + named +
                           R"("}]}]}], "animation_data": [], "texture_data": []})");
             studio::ArmatureDataManager::getInstance()->addArmatureFileInfo(numbered("particles", n, ".ExportJson"));
             studio::Armature* armature = studio::Armature::create(name);
             // The displays are built along with the armature, so the bone is fetched from a
             // created armature and not from the export data.
             studio::Bone* bone = armature != nullptr ? armature->getBone("b") : nullptr;
             if (bone == nullptr)
                 return false;
             // The bone may keep an entry for a display that could not be built. The cast gives
             // null for a missing node just as for one of another class, so such entries count as
             // not taken.
             const auto& displays = bone->getDisplayManager()->getDecorativeDisplayList();
             return std::any_of(displays.begin(), displays.end(), [](const studio::DecorativeDisplay* display)
                                { return dynamic_cast<ParticleSystemQuad*>(display->getDisplay()) != nullptr; });
         }},
    };
}

// Whether the text calls the function: its name, not part of a longer one, then "(".
bool calls(const std::string& text, const std::string& function)
{
    // The cast matters: isalnum and isspace are undefined for negative values, which a plain char
    // can hold in text beyond ASCII.
    const auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1))
    {
        // Blanks and line breaks may stand between the name and the bracket. In
        // "vetReferencedFileX(" the next character is X, so a longer name does not match.
        size_t next = at + function.size();
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
            ++next;
        // The test for position 0 comes first and keeps text[at - 1] from reading before the
        // start.
        if ((at == 0 || !isNamePart(text[at - 1])) && next < text.size() && text[next] == '(')
            return true;
    }
    // Reached when the name is absent or each place where it occurs failed one of the two tests.
    return false;
}

// Every engine source (relative to frameworks/engine) that calls the check or one of the joins
// built on it, the check's own file left out.
std::set<std::string> sourcesCallingTheCheck()
{
    // The sample resources lie in frameworks/runtime-src/res of the source tree.
    const fs::path frameworks = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path();
    // Kept by hand: a new helper built on the check has to be added here, or sources that call
    // only that helper go unnoticed.
    const char* const checks[] = {"isReferencedFileAllowed", "vetReferencedFile", "referencedFileBeside",
                                  "resolveInsideReadableFolders", "logUnloadedReference"};
    std::set<std::string> callers;
    // Walks all of frameworks and not only engine, so a caller elsewhere shows up too, with a name
    // such as "../runtime-src/Classes/A.cpp".
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(frameworks))
    {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        // The generic form uses forward slashes on every platform, matching how the rows spell
        // their sources.
        const std::string relative = path.lexically_relative(frameworks / "engine").generic_string();
        // These two declare and define the functions, which the text search cannot tell from
        // calls.
        if (relative == "core/Utils.cpp" || relative == "core/Utils.h")
            continue;
        std::ifstream in(path, std::ios::binary);
        // The file is searched as one string, so a call broken across lines is still found.
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        if (std::any_of(std::begin(checks), std::end(checks), [&](const char* check) { return calls(body, check); }))
            callers.insert(relative);
    }
    return callers;
}

// The two loops are the two halves of a set comparison, kept apart so that each failure says which
// side to change.
TEST_F(ReferencedFilesOfEveryReader, EverySourceCallingTheCheckHasARowAndEveryRowsSourceCallsIt)
{
    std::set<std::string> rowSources;
    for (const ReferenceReader& reader : readers())
        rowSources.insert(reader.sources.begin(), reader.sources.end());
    const std::set<std::string> callers = sourcesCallingTheCheck();
    // Stops here when the scan finds nothing, as with a wrong path; otherwise the first loop would
    // pass without checking anything and the second would blame every row.
    ASSERT_FALSE(callers.empty()) << "the engine sources were not found";
    for (const std::string& caller : callers)
        EXPECT_TRUE(rowSources.count(caller)) << caller << " reads names from files: give it a row here";
    // Catches a row left behind after its source was renamed or stopped using the check.
    for (const std::string& source : rowSources)
        EXPECT_TRUE(callers.count(source)) << source << " has a row but no longer calls the check";
}

TEST_F(ReferencedFilesOfEveryReader, ANameLeavingTheResourceFoldersIsRefusedAndOneBesideTheFileTaken)
{
    // Documents lie either in the root or in d/, so both folders get a full set of allowed
    // targets.
    for (const char* documentFolder : {"", "d/"})
        writeTargets(documentFolder, "beside");
    const std::string outside = outsideFolder().filename().string();
    // Climbs once from the resource folder into its sibling, so the refused files exist and can be
    // read.
    writeTargets("../" + outside + "/", "secret");
    for (const ReferenceReader& reader : readers())
    {
        // One step up leaves the root and two leave d/. A document in d/ thus names
        // "../../res-outside/secret.png" and one in the root "../res-outside/secret.png", and both
        // mean the same file.
        const std::string up = std::string(reader.documentFolder).empty() ? "../" : "../../";
        struct Name
        {
            std::string named;
            bool taken;
        };
        // The last two names lead to one file, first by climbing and then by its absolute path, so
        // each form of escape is tried on its own.
        const Name names[] = {
            {std::string("beside") + reader.extension, true},
            {up + outside + "/secret" + reader.extension, false},
            {(outsideFolder() / (std::string("secret") + reader.extension)).string(), false},
        };
        // Restarts for each row: 0 is the allowed name, 1 the climbing one and 2 the absolute one.
        int n = 0;
        for (const Name& name : names)
        {
            SCOPED_TRACE(std::string(reader.name) + ": " + name.named);
            // Frames from the allowed sheet, read first, would otherwise still be there and make
            // hasTargetFrame answer true for the refused names.
            SpriteFrameCache::getInstance()->removeSpriteFrames();
            ::testing::internal::CaptureStdout();
            const bool taken = reader.load(n++, name.named);
            // Ends the capture before anything is checked, so a failed expectation prints normally
            // and can show the log.
            const std::string logged = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(taken, name.taken) << logged;
            if (name.taken)
                continue;
            // The name as written, up to its extension (a reader may log it without one, or after
            // the folder it joins it to).
            const std::string stem = name.named.substr(0, name.named.size() - std::strlen(reader.extension));
            size_t lines = 0;
            std::istringstream lineStream(logged);
            // The comparison adds 0 or 1, so a line that mentions the name twice still counts
            // once.
            for (std::string line; std::getline(lineStream, line);)
                lines += line.find(stem) != std::string::npos;
            // None would mean a silent refusal; more than one would mean that several layers
            // report the same name.
            EXPECT_EQ(lines, 1u) << logged;
            EXPECT_NE(logged.find("; it is not loaded"), std::string::npos) << logged;
        }
    }
    TextureCache* textures = director->getTextureCache();
    // Asked once, after all rows: the image must not be cached under its absolute path, which
    // would show that some reader had loaded it even though its result looked like a refusal.
    EXPECT_EQ(textures->getTextureForKey((outsideFolder() / "secret.png").string()), nullptr);
}

} // namespace
} // namespace tesmo::test
