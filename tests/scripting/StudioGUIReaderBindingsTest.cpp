// ccs.GUIReader: the layout reader scripts reach, its shared instance and the handles that
// outlive it.

#include "scripting/BindingTestSupport.h"

#include "editor-support/studio/GUIReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{
namespace
{

// Serves layouts from files written into the test's root folder. The shared reader is destroyed
// after each test, because its file path would otherwise carry over into the next one.
class StudioGUIReaderBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        studio::GUIReader::destroyInstance();
        BindingTest::TearDown();
    }

    void writeResource(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(_root.path()) / name;
        // A name may contain a folder, as 'ui/a.json' does, and opening the stream would not
        // create it.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(StudioGUIReaderBindingsTest, TheClassHoldsItsSevenFunctions)
{
    // pairs visits the class table alone, without what its metatable could add. Its order is
    // unspecified, hence the sort before the names are joined.
    EXPECT_EQ("destroyInstance getFilePath getInstance getVersionInteger setFilePath widgetFromBinaryFile "
              "widgetFromJsonFile",
              eval("local names = {} for name, f in pairs(ccs.GUIReader) do "
                   "if type(f) == 'function' and name:sub(1, 2) ~= '__' and name ~= 'new' then "
                   "names[#names + 1] = name end end "
                   "table.sort(names) return table.concat(names, ' ')"));
}

TEST_F(StudioGUIReaderBindingsTest, LayoutsLoadAsTheirRootsClass)
{
    writeResource("ui/a.json", R"({"version": "1.2.0.0", "widgetTree": {"classname": "Layout",
        "options": {"name": "root", "width": 10, "height": 10}, "children": []}})");
    run("reader = ccs.GUIReader:getInstance() root = reader:widgetFromJsonFile('ui/a.json')");
    // Nobody set the path here: loading 'ui/a.json' left the file's folder, 'ui/', in the reader.
    EXPECT_EQ("ccui.Layout root ui/", eval("return tolua.type(root) .. ' ' .. root:getName() .. ' ' .. "
                                           "reader:getFilePath()"));
    EXPECT_EQ("nil nil", eval("return tostring(reader:widgetFromJsonFile('ui/missing.json')) .. ' ' .. "
                              "tostring(reader:widgetFromBinaryFile('ui/missing.csb'))"));
    EXPECT_EQ("1200 0", eval("return reader:getVersionInteger('1.2.0.0') .. ' ' .. reader:getVersionInteger('1.2')"));
    run("reader:setFilePath('x/')");
    EXPECT_EQ("x/", eval("return reader:getFilePath()"));
    endFrame();
}

TEST_F(StudioGUIReaderBindingsTest, TheSharedReaderIsOneHandleUntilDestroyed)
{
    run("first = ccs.GUIReader:getInstance() first:setFilePath('kept/')");
    // rawequal skips any __eq metamethod, so this proves one and the same handle, not two handles
    // that compare equal.
    EXPECT_EQ("true", eval("return tostring(rawequal(first, ccs.GUIReader:getInstance()))"));
    run("ccs.GUIReader:destroyInstance()");
    // The old handle names nothing now: its calls do nothing and answer nothing.
    EXPECT_EQ("0", eval("return select('#', first:getFilePath())"));
    // The new reader starts with an empty path instead of 'kept/', and gets a handle of its own
    // although first is still held by the script.
    EXPECT_EQ("[] false", eval("local again = ccs.GUIReader:getInstance() return '[' .. again:getFilePath() .. '] ' "
                               ".. tostring(rawequal(first, again))"));
}

// Each function is called 128 times: 4 selves, 0 to 3 arguments, 8 kinds of value. The text 'nil'
// stands for nil in kinds, since a real nil there would end ipairs early, and unpack gets an
// explicit count because a table of nils has no length. Raised errors are tolerated through pcall;
// a non-nil answer from an instance function is not.
TEST_F(StudioGUIReaderBindingsTest, WrongSelvesAndArgumentsReachNothing)
{
    // Nothing retains the node, so ending the frame leaves deadNode as a handle to an object that
    // is gone.
    run("deadNode = cc.Node:create()");
    endFrame();
    // Instance functions answer nothing for a wrong self; every function survives every argument.
    EXPECT_EQ("", eval(R"(
        local kinds = {'nil', 1, -1, 2.5, 'x', '', true, {}}
        local answered = {}
        for name, f in pairs(ccs.GUIReader) do
            if type(f) == 'function' and name:sub(1, 2) ~= '__' then
                local static = name == 'getInstance' or name == 'destroyInstance' or name == 'new'
                for _, self in ipairs({5, 'x', ccs.GUIReader, deadNode}) do
                    for count = 0, 3 do
                        for _, kind in ipairs(kinds) do
                            local value = kind
                            if kind == 'nil' then value = nil end
                            local args = {}
                            for i = 1, count do args[i] = value end
                            local results = {pcall(f, self, unpack(args, 1, count))}
                            if not static and results[1] and #results > 1 then answered[name] = true end
                        end
                    end
                end
            end
        end
        local names = {}
        for name in pairs(answered) do names[#names + 1] = name end
        table.sort(names)
        return table.concat(names, ' '))"));
    endFrame();
}

} // namespace
} // namespace tesmo::test
