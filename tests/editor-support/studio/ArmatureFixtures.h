/*
 * Gives the armature tests a resource folder to fill with exports and sheets, and a textual
 * picture of what a load left in the registry. A test writes files through the fixture, loads them
 * by name through manager(), then checks the registry or the sprite frame cache. The registry is a
 * singleton, so the fixture destroys it before and after each test. registryDump() prints whatever
 * that registry holds at the moment, so a test comparing two loads has to destroy it between them.
 */
#pragma once

// Armature tests' resource folder and a dump of the registry to compare loads by.

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "editor-support/studio/ArmatureExports.h"
#include "support/CsbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{

// Everything the registry holds, one line per fact, sorted: loads compare by it.
inline std::string registryDump()
{
    using namespace studio;
    std::vector<std::string> lines;
    auto add = [&lines](const std::string& line) { lines.push_back(line); };
    // %g prints six significant digits: 0.1f gives "0.1", so float noise beyond that does not make
    // two dumps differ.
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    // Colour is printed only when the node uses it, so a difference in that flag shows as a
    // present or absent rgba part.
    auto state = [&number](const BaseData& data) {
        return number(data.x) + "," + number(data.y) + " z" + std::to_string(data.zOrder) + " k" +
               number(data.skewX) + "," + number(data.skewY) + " c" + number(data.scaleX) + "," +
               number(data.scaleY) + (data.isUseColorInfo ? " rgba" + std::to_string(data.r) + "," +
                                                                std::to_string(data.g) + "," + std::to_string(data.b) +
                                                                "," + std::to_string(data.a)
                                                          : "");
    };
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (const auto& [key, armature] : manager->getArmatureDatas())
    {
        add("armature " + key + " " + armature->name + " v" + number(armature->dataVersion));
        for (const auto& [boneName, bone] : armature->boneDataDic)
        {
            add("bone " + key + "/" + boneName + " parent " + bone->parentName + " " + state(*bone));
            // Display lines carry no index and are sorted at the end, so two displays in swapped
            // order give the same dump.
            for (DisplayData* display : bone->displayDataList)
            {
                std::string line = "display " + key + "/" + boneName + " " + std::to_string(display->displayType) +
                                   " " + display->displayName;
                // The cast yields null for displays of another kind, whose line then ends after
                // the name.
                if (auto* sprite = dynamic_cast<SpriteDisplayData*>(display))
                    line += " skin " + state(sprite->skinData);
                add(line);
            }
        }
    }
    for (const auto& [key, animation] : manager->getAnimationDatas())
    {
        // The names share one line and so keep their order through the final sort; a changed
        // movement order changes the dump.
        std::string names;
        for (const std::string& name : animation->movementNames)
            names += " " + name;
        add("animation " + key + names);
        for (const auto& [movementName, movement] : animation->movementDataDic)
        {
            add("movement " + key + "/" + movementName + " dr" + std::to_string(movement->duration) + " to" +
                std::to_string(movement->durationTo) + " tw" + std::to_string(movement->durationTween) + " lp" +
                std::to_string(movement->loop) + " sc" + number(movement->scale) + " e" +
                std::to_string(movement->tweenEasing));
            for (const auto& [trackName, track] : movement->movBoneDataDic)
            {
                add("track " + key + "/" + movementName + "/" + trackName + " dl" + number(track->delay) + " sc" +
                    number(track->scale) + " dr" + number(track->duration));
                // Lines sort as text, so "@10" comes before "@2". Of the easing parameters the
                // count alone is printed, not their values.
                for (FrameData* frame : track->frameList)
                    add("frame " + key + "/" + movementName + "/" + trackName + " @" + std::to_string(frame->frameID) +
                        " d" + std::to_string(frame->duration) + " " + state(*frame) + " i" +
                        std::to_string(frame->displayIndex) + " e" + std::to_string(frame->tweenEasing) + " t" +
                        std::to_string(frame->isTween) + " b" + std::to_string(frame->blendFunc.src) + "," +
                        std::to_string(frame->blendFunc.dst) + " p" + std::to_string(frame->easingParamNumber) +
                        " '" + frame->strEvent + "'");
            }
        }
    }
    for (const auto& [key, texture] : manager->getTextureDatas())
    {
        std::string line = "texture " + key + " " + texture->name + " " + number(texture->width) + "x" +
                           number(texture->height) + " pivot " + number(texture->pivotX) + "," + number(texture->pivotY);
        // The vertices of a texture stay on its line in stored order, with " |" before each
        // contour, so a reversed contour shows as a difference.
        for (ContourData* contour : texture->contourDataList)
        {
            line += " |";
            for (const Vec2& vertex : contour->vertexList)
                line += " " + number(vertex.x) + "," + number(vertex.y);
        }
        add(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Every transform field of read holds its default.
inline void expectTransformDefaults(const studio::BaseData& read)
{
    // A fresh BaseData supplies the expected values, so the check follows the type's own defaults.
    // zOrder and colour are not compared.
    const studio::BaseData defaults;
    EXPECT_EQ(defaults.x, read.x);
    EXPECT_EQ(defaults.y, read.y);
    EXPECT_EQ(defaults.skewX, read.skewX);
    EXPECT_EQ(defaults.skewY, read.skewY);
    EXPECT_EQ(defaults.scaleX, read.scaleX);
    EXPECT_EQ(defaults.scaleY, read.scaleY);
}

// A Director with a view and a resource folder of its own; the registry and loader start empty
// and are destroyed after each test.
class ArmatureFiles : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        studio::ArmatureDataManager::destroyInstance();
    }

    void TearDown() override
    {
        // Undone in reverse order: the registry first, then the sprite frames its sheets left in
        // the shared cache, then the resources of the base.
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteResources::TearDown();
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string path = pathOf(name);
        // A name may contain folders, as "anim/mascot.ExportJson" does, and ofstream does not
        // create missing directories.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a loader opens it. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A sheet "name.plist" with one 8 x 8 frame "name_frame" over "name.png".
    void writeSheet(const std::string& name)
    {
        // The frame covers the whole 8 x 8 picture; looking up name_frame in the cache tells
        // whether the sheet is loaded.
        writePng(name + ".png", 8, 8);
        writePlist(name + ".plist", sheetOf(2, {{name + "_frame", format2Frame("{{0,0},{8,8}}")}}));
    }

    static studio::ArmatureDataManager* manager() { return studio::ArmatureDataManager::getInstance(); }
};

} // namespace tesmo::test
