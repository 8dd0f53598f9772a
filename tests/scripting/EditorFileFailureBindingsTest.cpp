// Every editor reader, asked by a script for a file of its format that is damaged, names the file
// and why in one line however often it is asked; the file written again, still damaged, is named
// again once; repaired under the same name, it is read by the next call that asks for it.

#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"
#include "scripting/ScriptedFileFolder.h"
#include "support/CcbiWriter.h"

#include "core/PoolManager.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

std::string textOf(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string xmlExport(const std::string& armature)
{
    return "<skeleton version=\"1.5\"><armatures><armature name=\"" + armature +
           "\"><b name=\"body\" z=\"1\"><d name=\"body.png\"/></b></armature></armatures><animations>"
           "<animation name=\"" +
           armature +
           "\"><mov name=\"walk\" dr=\"10\"><b name=\"body\"><f x=\"1\" dr=\"10\"/></b></mov>"
           "</animation></animations></skeleton>";
}

// One reader and format: the file's name, bytes that do not decode, other bytes that do not
// either, bytes that load; a script that asks for the file as a game does and says whether it
// got what it asked for; and how the line begins, "%s" standing for the file's full path.
struct DamagedFile
{
    const char* format;
    std::string name;
    std::string damaged;
    std::string damagedOtherwise;
    std::string repaired;
    std::string load;
    std::string named;
};

class EditorFileFailureBindingsTest : public ScriptedFileFolder
{
protected:
    static constexpr int kAsks = 3;

    void TearDown() override
    {
        studio::timeline::ActionTimelineCache::getInstance()->purge();
        ScriptedFileFolder::TearDown();
    }

    // What asking for the file kAsks times logged; each ask must come back empty-handed.
    std::string logOfAsking(const DamagedFile& file)
    {
        ::testing::internal::CaptureStdout();
        for (int ask = 0; ask < kAsks; ++ask)
        {
            EXPECT_EQ(eval(file.load), "false") << "ask " << ask;
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // One line: the reader, the file's full path and the failure (the named text; a parser's own
    // words may follow it), and that it waits for a change.
    void expectNamedOnce(const DamagedFile& file, const std::string& logged)
    {
        std::string named = file.named;
        named.replace(named.find("%s"), 2, (folder / file.name).string());
        const std::string end = "; it is not tried again until it changes\n";
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << logged;
        EXPECT_EQ(logged.rfind("tesmo: " + named, 0), 0u) << logged;
        EXPECT_TRUE(logged.size() >= end.size() && logged.ends_with(end)) << logged;
    }
};

TEST_F(EditorFileFailureBindingsTest, EachReaderNamesADamagedFileOnceAndReadsItRepaired)
{
    const std::string addExport = "ccs.ArmatureDataManager:getInstance():addArmatureFileInfo('%s') "
                                  "return ccs.ArmatureDataManager:getInstance():getArmatureData('%a') ~= nil";
    const auto armatureLoad = [&](const std::string& file, const std::string& armature)
    {
        std::string load = addExport;
        load.replace(load.find("%s"), 2, file);
        load.replace(load.find("%a"), 2, armature);
        return load;
    };
    CcbiDocument badMagic;
    badMagic.magic = 0x21626363;
    CcbiDocument cutShort;
    std::string cut = textOf(cutShort.encode());
    cut.resize(cut.size() - 2);
    const DamagedFile files[] = {
        {"armature XML", "hero.xml", "<skeleton version=\"1.5\"><armatures>", "<skeleton <<",
         xmlExport("hero-xml"), armatureLoad("hero.xml", "hero-xml"),
         "DataReaderHelper: \"%s\" is not a well-formed XML document; nothing of it is loaded"},
        {"armature JSON", "hero.ExportJson", "{\"armature_data\": [", "{\"armature_data\": [{}",
         jsonOf(heroExport("hero-json", {"walk"})), armatureLoad("hero.ExportJson", "hero-json"),
         "DataReaderHelper: \"%s\" is not a readable JSON document; nothing of it is loaded"},
        {"armature binary", "hero.csb", "not a binary document", "still not one",
         textOf(csbFileOf(heroExport("hero-csb", {"walk"}))), armatureLoad("hero.csb", "hero-csb"),
         "DataReaderHelper: \"%s\" is not a Studio binary document (the header does not fit); nothing of it "
         "is loaded"},
        {"layout JSON", "screen.json", "{\"widgetTree\": ", "{\"widgetTree\": {",
         layoutOf(widgetOf("Panel", R"("width": 40, "height": 30)")),
         "return ccs.GUIReader:getInstance():widgetFromJsonFile('screen.json') ~= nil",
         "GUIReader: \"%s\" cannot be read as JSON: "},
        {"layout binary", "screen.csb", "not a binary document", "still not one",
         textOf(csbOfJson(layoutOf(widgetOf("Panel", R"("width": 40, "height": 30)")))),
         "return ccs.GUIReader:getInstance():widgetFromBinaryFile('screen.csb') ~= nil",
         "GUIReader: \"%s\" is not a Studio binary document (the header does not fit); no widget is made of "
         "it"},
        {"layout binary, empty", "empty.csb", "", "csb",
         textOf(csbOfJson(layoutOf(widgetOf("Panel", R"("width": 40, "height": 30)")))),
         "return ccs.GUIReader:getInstance():widgetFromBinaryFile('empty.csb') ~= nil",
         "GUIReader: \"%s\" is not a Studio binary document (the header does not fit); no widget is made of "
         "it"},
        {"node file", "scene.json", "{\"nodeTree\": ", "{\"nodeTree\": [",
         nodeTreeFile(nodeJson("Node", R"({"name": "root"})")),
         "return ccs.NodeReader:getInstance():createNode('scene.json') ~= nil",
         "NodeReader: \"%s\" is not a readable JSON document; no node is made of it"},
        {"Builder header", "menu.ccbi", textOf(badMagic.encode()), "ccbi", textOf(CcbiDocument{}.encode()),
         "local proxy = cc.CCBProxy:create() "
         "return proxy:readCCBFromFile('menu.ccbi', proxy:createCCBReader(), false) ~= nil",
         "CCBReader: \"%s\" is not a Builder document of the version read (5); no node is made of it"},
        {"Builder records", "panel.ccbi", cut, cut.substr(0, cut.size() - 1), textOf(CcbiDocument{}.encode()),
         "local proxy = cc.CCBProxy:create() "
         "return proxy:readCCBFromFile('panel.ccbi', proxy:createCCBReader(), false) ~= nil",
         "CCBReader: \"%s\" ends inside a record (cut short or damaged); no node is made of it"},
    };
    for (const DamagedFile& file : files)
    {
        SCOPED_TRACE(file.format);
        writeFile(file.name, file.damaged);
        expectNamedOnce(file, logOfAsking(file));
        writeFile(file.name, file.damagedOtherwise);
        expectNamedOnce(file, logOfAsking(file));

        writeFile(file.name, file.repaired);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(eval(file.load), "true") << "repaired, it is read again";
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The repaired exports make their armatures, no removeArmatureFileInfo between.
    for (const char* armature : {"hero-xml", "hero-json", "hero-csb"})
        EXPECT_EQ(
            evalString(L, ("return ccs.Armature:create('" + std::string(armature) + "') ~= nil").c_str()),
            "true")
            << armature;
}

} // namespace
} // namespace tesmo::test
