// The guide to the script API (docs/scripting.md) as a game developer reads it: every Lua example
// runs as a game's "src/main.lua" in the client and writes the lines shown under it, every command
// line is one the client takes, and every number in its tables is the engine's.

#include "Client.h"
#include "core/EventKeyboard.h"
#include "extensions/AssetsManagerFixtures.h"
#include "platform/ImageFixtures.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/PropertyList.h"
#include "renderer/ProgressTimer.h"
#include "runtime-src/RuntimeFixture.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/UnreadCallbacks.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tesmo::test
{
namespace
{

struct Block
{
    std::string language;
    std::string text;
};

std::string guideText()
{
    std::ifstream file(std::string(TESMO_SOURCE_DIR) + "/docs/scripting.md");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fenced blocks in order, with the word after the opening fence.
std::vector<Block> fencedBlocks(const std::string& markdown)
{
    std::vector<Block> blocks;
    std::istringstream lines(markdown);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line))
    {
        if (line.rfind("```", 0) == 0)
        {
            inside = !inside;
            if (inside)
                blocks.push_back({line.substr(3), {}});
            continue;
        }
        if (inside)
            blocks.back().text += line + "\n";
    }
    EXPECT_FALSE(inside) << "a fence is left open";
    return blocks;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// The update server of the examples that read GAME_UPDATE_SERVER: releases 2 and 3 of the
// sample game under "/2/" and "/3/", each with another font under the sample's font name, a button
// picture 8 high and wider each time, and a sheet whose frame "star" is 16, then 24, wide.
class GuideUpdateServer
{
public:
    GuideUpdateServer()
    {
        serve(2, "DejaVu Sans Mono", 240, 16);
        serve(3, "DejaVu Serif", 320, 24);
    }

    std::string url() const { return _server.url(""); }

private:
    void serve(int version, const char* fontFamily, int buttonWidth, int starWidth)
    {
        const std::string font = platform::FontLocator::findFamily(fontFamily);
        EXPECT_FALSE(font.empty()) << fontFamily << " is not installed";
        const std::string size = "{" + std::to_string(starWidth) + ",16}";
        const std::filesystem::path sheet = std::filesystem::temp_directory_path() / "tesmo-guide-stars.plist";
        EXPECT_TRUE(PropertyList::writeFile(
            sheetOf(2, {{"star", format2Frame("{{0,0}," + size + "}", false, size)}}, "stars.png"), sheet.string()));
        const std::string package = hotupdate::makePackage({{"fonts/DejaVuSans.ttf", hotupdate::readWhole(font)},
                                                            {"images/button.png", whitePngBytes(buttonWidth, 8)},
                                                            {"images/stars.plist", hotupdate::readWhole(sheet)},
                                                            {"images/stars.png", whitePngBytes(2 * starWidth, 16)}});
        std::filesystem::remove(sheet);
        const std::string folder = "/" + std::to_string(version) + "/";
        _server.setReply(folder + "version", {200, {}, std::to_string(version)});
        _server.setReply(folder + "game.zip", {200, {}, package});
    }

    LoopbackHttpServer _server;
};

class ScriptingGuideTest : public RuntimeFixture
{
protected:
    // The examples run in a copy of the sample game's folder: they use its images and font.
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        const std::filesystem::path sample(TESMO_SAMPLE_RESOURCES);
        for (const char* folder : {"images", "fonts"})
            std::filesystem::copy(sample / folder, root / folder, std::filesystem::copy_options::recursive);
    }

    // Runs the script as the game's start script for a short headless run; its status and output.
    // An example waiting on something outside the engine (a connection) names a longer run in its
    // first line, "-- frames: N", and ends the run itself when it has shown what it waited for.
    static int framesFor(const std::string& script)
    {
        static const std::regex budget("^-- frames: (\\d{1,5})");
        std::smatch match;
        return std::regex_search(script, match, budget) ? std::stoi(match[1]) : 20;
    }

    int runGame(const std::string& script, std::string& output)
    {
        // An example updated from a server gets one on loopback, plain http allowed.
        std::optional<GuideUpdateServer> updates;
        ScopedEnvironment updateSettings;
        if (script.find("os.getenv(\"GAME_UPDATE_SERVER\")") != std::string::npos)
        {
            updates.emplace();
            updateSettings.set("GAME_UPDATE_SERVER", updates->url())
                .set(extension::AssetsManager::kAllowHttpSetting, "1");
        }
        forgetModule("src/main.lua");
        writeScript("src/main.lua", script);
        ClientOptions options;
        options.width = 64;
        options.height = 96;
        options.frames = framesFor(script);
        options.resources = root.string();
        ::testing::internal::CaptureStdout();
        const int status = runClient(options, "/nowhere/tesmo");
        output = ::testing::internal::GetCapturedStdout();
        return status;
    }
};

// The lines of a run that its game wrote or made the engine log: those of an empty game's run (the
// deployment's notices) and the client's own line on how the run ended are left out. The writable
// folder, which differs from run to run, is named "<writable>/" in them.
std::vector<std::string> gameLines(const std::string& output, const std::set<std::string>& everyRunWrites,
                                   const std::string& writableFolder)
{
    std::vector<std::string> lines;
    for (std::string line : linesOf(output))
    {
        if (everyRunWrites.count(line) != 0 || line.rfind("tesmo: the script ended the run", 0) == 0)
            continue;
        for (size_t at = line.find(writableFolder); at != std::string::npos; at = line.find(writableFolder, at))
            line.replace(at, writableFolder.size(), "<writable>/");
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ScriptingGuideTest, EveryLuaExampleRunsAndWritesExactlyTheLinesShownUnderIt)
{
    // Twice: a later run in the same process writes lines of its own (platform set-up done before).
    std::set<std::string> everyRunWrites;
    for (int run = 0; run < 2; ++run)
    {
        std::string emptyRun;
        ASSERT_EQ(runGame("-- a game that does nothing\n", emptyRun), 0) << emptyRun;
        for (const std::string& line : linesOf(emptyRun))
            everyRunWrites.insert(line);
    }

    const std::vector<Block> blocks = fencedBlocks(guideText());
    int examples = 0;
    for (size_t index = 0; index < blocks.size(); ++index)
    {
        if (blocks[index].language != "lua")
            continue;
        ++examples;
        SCOPED_TRACE("example " + std::to_string(examples) + ":\n" + blocks[index].text);
        std::string output;
        EXPECT_EQ(runGame(blocks[index].text, output), 0) << output;
        // In order, and none more: an example without lines shown writes none.
        const bool linesShown = index + 1 < blocks.size() && blocks[index + 1].language == "text";
        EXPECT_EQ(gameLines(output, everyRunWrites, (base / "data" / "tesmo").string() + "/"),
                  linesShown ? linesOf(blocks[index + 1].text) : std::vector<std::string>())
            << output;
    }
    EXPECT_GE(examples, 4);
}

TEST_F(ScriptingGuideTest, EveryCommandLineIsOneTheClientTakes)
{
    int commands = 0;
    for (const Block& block : fencedBlocks(guideText()))
    {
        if (block.language != "sh")
            continue;
        for (const std::string& line : linesOf(block.text))
        {
            std::vector<std::string> words = wordsOf(line);
            ASSERT_FALSE(words.empty());
            // tools/run.sh hands its arguments to the client.
            ASSERT_TRUE(words.front() == "tools/run.sh" || words.front() == "build/release/frameworks/tesmo") << line;
            words.erase(words.begin());
            std::string error;
            EXPECT_TRUE(parseClientOptions(words, error).has_value()) << line << ": " << error;
            ++commands;
        }
    }
    EXPECT_GE(commands, 2);
}

// The engine's value of each name the guide's tables give a number: "HandlerType::WebSocketOpen" 16.
std::map<std::string, int> engineNumbers()
{
    using Handler = ScriptHandlerMgr::HandlerType;
    using Layout = ui::Layout::Type;
    using Gravity = ui::LinearLayoutParameter::LinearGravity;
    using Phase = ui::Widget::TouchEventType;
    using Key = EventKeyboard::KeyCode;
    using Progress = ProgressTimer::Type;
    std::map<std::string, int> live;
    auto add = [&live](const std::string& prefix, std::initializer_list<std::pair<const char*, int>> values)
    {
        for (const auto& [name, value] : values)
            live[prefix + name] = value;
    };
#define TESMO_VALUE(enumeration, name) {#name, static_cast<int>(enumeration::name)}
    add("HandlerType::",
        {TESMO_VALUE(Handler, ControlTouchDown), TESMO_VALUE(Handler, ControlDragInside),
         TESMO_VALUE(Handler, ControlDragOutside), TESMO_VALUE(Handler, ControlDragEnter),
         TESMO_VALUE(Handler, ControlDragExit), TESMO_VALUE(Handler, ControlTouchUpInside),
         TESMO_VALUE(Handler, ControlTouchUpOutside), TESMO_VALUE(Handler, ControlTouchCancel),
         TESMO_VALUE(Handler, ControlValueChanged), TESMO_VALUE(Handler, WebSocketOpen),
         TESMO_VALUE(Handler, WebSocketMessage), TESMO_VALUE(Handler, WebSocketClose),
         TESMO_VALUE(Handler, WebSocketError), TESMO_VALUE(Handler, ScrollViewScroll),
         TESMO_VALUE(Handler, ScrollViewZoom), TESMO_VALUE(Handler, TableCellTouched),
         TESMO_VALUE(Handler, TableCellHighlight), TESMO_VALUE(Handler, TableCellUnhighlight),
         TESMO_VALUE(Handler, TableCellWillRecycle), TESMO_VALUE(Handler, TableCellSizeForIndex),
         TESMO_VALUE(Handler, TableCellAtIndex), TESMO_VALUE(Handler, TableViewNumberOfCells),
         TESMO_VALUE(Handler, AssetsManagerProgress), TESMO_VALUE(Handler, AssetsManagerSuccess),
         TESMO_VALUE(Handler, AssetsManagerError), TESMO_VALUE(Handler, EventAcceleration),
         TESMO_VALUE(Handler, EventCustom), TESMO_VALUE(Handler, EventKeyboardPressed),
         TESMO_VALUE(Handler, EventKeyboardReleased), TESMO_VALUE(Handler, EventTouchBegan),
         TESMO_VALUE(Handler, EventTouchMoved), TESMO_VALUE(Handler, EventTouchEnded),
         TESMO_VALUE(Handler, EventTouchCancelled), TESMO_VALUE(Handler, EventTouchesBegan),
         TESMO_VALUE(Handler, EventTouchesMoved), TESMO_VALUE(Handler, EventTouchesEnded),
         TESMO_VALUE(Handler, EventTouchesCancelled), TESMO_VALUE(Handler, EventMouseDown),
         TESMO_VALUE(Handler, EventMouseUp), TESMO_VALUE(Handler, EventMouseMove),
         TESMO_VALUE(Handler, EventMouseScroll), TESMO_VALUE(Handler, EventFocus)});
    add("Layout::Type::", {TESMO_VALUE(Layout, ABSOLUTE), TESMO_VALUE(Layout, VERTICAL),
                           TESMO_VALUE(Layout, HORIZONTAL), TESMO_VALUE(Layout, RELATIVE)});
    add("LinearGravity::", {TESMO_VALUE(Gravity, NONE), TESMO_VALUE(Gravity, LEFT), TESMO_VALUE(Gravity, TOP),
                            TESMO_VALUE(Gravity, RIGHT), TESMO_VALUE(Gravity, BOTTOM),
                            TESMO_VALUE(Gravity, CENTER_VERTICAL), TESMO_VALUE(Gravity, CENTER_HORIZONTAL)});
    add("TouchEventType::", {TESMO_VALUE(Phase, BEGAN), TESMO_VALUE(Phase, MOVED), TESMO_VALUE(Phase, ENDED),
                             TESMO_VALUE(Phase, CANCELED)});
    add("KeyCode::", {TESMO_VALUE(Key, KEY_ESCAPE),      TESMO_VALUE(Key, KEY_BACK),
                      TESMO_VALUE(Key, KEY_TAB),         TESMO_VALUE(Key, KEY_RETURN),
                      TESMO_VALUE(Key, KEY_SHIFT),       TESMO_VALUE(Key, KEY_CTRL),
                      TESMO_VALUE(Key, KEY_ALT),         TESMO_VALUE(Key, KEY_MENU),
                      TESMO_VALUE(Key, KEY_INSERT),      TESMO_VALUE(Key, KEY_HOME),
                      TESMO_VALUE(Key, KEY_PG_UP),       TESMO_VALUE(Key, KEY_DELETE),
                      TESMO_VALUE(Key, KEY_BACKSPACE),   TESMO_VALUE(Key, KEY_END),
                      TESMO_VALUE(Key, KEY_PG_DOWN),     TESMO_VALUE(Key, KEY_LEFT_ARROW),
                      TESMO_VALUE(Key, KEY_RIGHT_ARROW), TESMO_VALUE(Key, KEY_UP_ARROW),
                      TESMO_VALUE(Key, KEY_DOWN_ARROW),  TESMO_VALUE(Key, KEY_ENTER),
                      TESMO_VALUE(Key, KEY_SPACE),       TESMO_VALUE(Key, KEY_DPAD_LEFT),
                      TESMO_VALUE(Key, KEY_DPAD_RIGHT),  TESMO_VALUE(Key, KEY_DPAD_UP),
                      TESMO_VALUE(Key, KEY_DPAD_DOWN),   TESMO_VALUE(Key, KEY_DPAD_CENTER),
                      TESMO_VALUE(Key, KEY_F1),          TESMO_VALUE(Key, KEY_F12),
                      TESMO_VALUE(Key, KEY_0),           TESMO_VALUE(Key, KEY_9),
                      TESMO_VALUE(Key, KEY_A),           TESMO_VALUE(Key, KEY_Z)});
    add("ProgressTimer::Type::", {TESMO_VALUE(Progress, RADIAL), TESMO_VALUE(Progress, BAR)});
#undef TESMO_VALUE
    return live;
}

TEST_F(ScriptingGuideTest, EveryNumberInTheTablesIsTheEngines)
{
    const std::map<std::string, int> live = engineNumbers();
    // Table cells "| `Enumeration::NAME` | number |", two to a row.
    const std::string guide = guideText();
    const std::regex cell("`((?:HandlerType|Layout::Type|LinearGravity|TouchEventType|KeyCode|ProgressTimer::"
                          "Type)::\\w+)` \\| (\\d+) \\|");
    std::map<std::string, int> documented;
    for (auto match = std::sregex_iterator(guide.begin(), guide.end(), cell); match != std::sregex_iterator(); ++match)
        documented[(*match)[1]] = std::stoi((*match)[2]);
    EXPECT_EQ(documented, live);
}

// The rows "| `call` | number | `HandlerType::NAME` |": each call that takes a handler number, every
// number it takes and the handler each stands for, as the binding's rule turns them into types.
TEST_F(ScriptingGuideTest, EveryCallTakingAHandlerNumberIsListedWithTheNumbersItTakes)
{
    std::map<int, std::string> typeNames;
    for (const auto& [name, value] : engineNumbers())
        if (name.rfind("HandlerType::", 0) == 0)
            typeNames[value] = name;

    using bindings::HandlerNumberRule;
    std::map<std::string, const HandlerNumberRule*> registering;
    std::set<std::tuple<std::string, int, std::string>> live;
    for (const HandlerNumberRule& rule : bindings::HandlerNumberRules::all())
    {
        const std::string name = rule.name;
        // The registry's own calls take every type: the table of types above lists them.
        if (name.rfind("ScriptHandlerMgr:", 0) == 0 || rule.removes)
            continue;
        registering[name] = &rule;
        int bit = 0;
        for (const bindings::HandlerNumber& taken : rule.numbers)
        {
            const int type = rule.mask ? rule.base + bit++ : rule.base + taken.number;
            live.insert(
                {name, taken.number, typeNames.count(type) != 0 ? typeNames.at(type) : std::to_string(type)});
        }
    }
    // An unregistering twin takes what its registering call takes.
    for (const HandlerNumberRule& rule : bindings::HandlerNumberRules::all())
    {
        std::string twin = rule.name;
        if (!rule.removes || twin.rfind("ScriptHandlerMgr:", 0) == 0)
            continue;
        twin.erase(twin.find(":un") + 1, 2);
        SCOPED_TRACE(rule.name);
        ASSERT_EQ(registering.count(twin), 1u) << twin;
        const HandlerNumberRule& registers = *registering.at(twin);
        EXPECT_EQ(rule.base, registers.base);
        EXPECT_EQ(rule.mask, registers.mask);
        ASSERT_EQ(rule.numbers.size(), registers.numbers.size());
        for (size_t index = 0; index < rule.numbers.size(); ++index)
            EXPECT_EQ(rule.numbers[index].number, registers.numbers[index].number);
    }

    const std::string guide = guideText();
    const std::regex row("\\| `([\\w.]+:\\w+)` \\| (\\d+) \\| `(HandlerType::\\w+)` \\|");
    std::set<std::tuple<std::string, int, std::string>> documented;
    for (auto match = std::sregex_iterator(guide.begin(), guide.end(), row); match != std::sregex_iterator();
         ++match)
        documented.insert({(*match)[1], std::stoi((*match)[2]), (*match)[3]});
    EXPECT_EQ(documented, live);
}

// The rows "| `call` | what works instead |" of the subsection on functions never called: exactly the
// generated bindings a script reaches that never call a function given to them.
TEST_F(ScriptingGuideTest, TheFunctionsNeverCalledAreTheGeneratedBindingsThatNeverCallThem)
{
    std::string output;
    ASSERT_EQ(runGame("-- a game that does nothing\n", output), 0) << output;
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    std::set<std::string> live;
    for (const bindings::UnreadCallbacks::Site& site : bindings::UnreadCallbacks::sites())
    {
        // A name the hand-written additions took over is theirs.
        luaL_getmetatable(L, site.luaType);
        if (lua_istable(L, -1))
        {
            lua_getfield(L, -1, site.luaName);
            if (lua_tocfunction(L, -1) == site.binding)
                live.insert(std::string(site.luaType) + ":" + site.luaName);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

    const std::string guide = guideText();
    const size_t start = guide.find("### Script functions that are never called");
    ASSERT_NE(start, std::string::npos);
    const std::string subsection = guide.substr(start, guide.find("\n#", start + 1) - start);
    const std::regex row("\n\\| `([\\w.]+:\\w+)` \\|");
    std::set<std::string> documented;
    for (auto match = std::sregex_iterator(subsection.begin(), subsection.end(), row);
         match != std::sregex_iterator(); ++match)
        documented.insert((*match)[1]);
    EXPECT_EQ(documented, live);
}

// The rows "| `cc.Class` | ... | `(argument, ...)`, `(...)` |" of the guide's section under the
// heading: each class with the argument names of every form its create takes.
std::map<std::string, std::vector<std::vector<std::string>>> createFormsIn(const std::string& guide,
                                                                           const std::string& heading)
{
    const size_t start = guide.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    const std::string section = guide.substr(start, guide.find("\n## ", start + 1) - start);
    static const std::regex row("\n\\| `(cc\\.\\w+)` \\|([^\n]*)");
    static const std::regex form("`\\(([^)`]*)\\)`");
    std::map<std::string, std::vector<std::vector<std::string>>> forms;
    for (auto match = std::sregex_iterator(section.begin(), section.end(), row); match != std::sregex_iterator();
         ++match)
    {
        const std::string cells = (*match)[2];
        for (auto each = std::sregex_iterator(cells.begin(), cells.end(), form); each != std::sregex_iterator();
             ++each)
        {
            std::vector<std::string> arguments;
            std::istringstream names((*each)[1]);
            for (std::string name; std::getline(names >> std::ws, name, ',');)
                arguments.push_back(name);
            forms[(*match)[1]].push_back(arguments);
        }
    }
    return forms;
}

// The class tables holding a create whose chain of classes reaches the base: every such class the
// bindings give scripts.
std::set<std::string> classesCreatedUnder(lua_State* L, const std::string& base)
{
    const std::string list = evalString(
        L, ("local registry, names = debug.getregistry(), {} local base = registry['" + base +
            "'] for name, class in pairs(registry) do "
            "  if type(name) == 'string' and name:match('^cc%.') and type(class) == 'table' and "
            "     rawget(class, 'create') then "
            "    local chain = class while chain and chain ~= base do chain = getmetatable(chain) end "
            "    if chain then names[#names + 1] = name end "
            "  end "
            "end table.sort(names) return table.concat(names, ' ')")
               .c_str());
    std::set<std::string> names;
    std::istringstream words(list);
    for (std::string name; words >> name;)
        names.insert(name);
    return names;
}

// The tables of the transitions and the grid effects: a row for every class of its kind, and each
// form listed is one its create takes, where the form one argument shorter or longer gives nothing
// unless it is listed too.
TEST_F(ScriptingGuideTest, EveryTransitionAndGridEffectIsListedWithTheFormsItsCreateTakes)
{
    std::string output;
    ASSERT_EQ(runGame("-- a game that does nothing\n", output), 0) << output;
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    // A value for each argument name the tables use.
    const std::map<std::string, std::string> values = {
        {"seconds", "0.5"},   {"scene", "cc.Scene:create()"},    {"color", "{r = 255, g = 0, b = 0}"},
        {"orientation", "1"}, {"backwards", "true"},             {"cells", "{width = 4, height = 3}"},
        {"waves", "2"},       {"amplitude", "5"},                {"position", "{x = 10, y = 20}"},
        {"radius", "30"},     {"range", "3"},                    {"shakeZ", "false"},
        {"shatterZ", "true"}, {"twirls", "2"},                   {"horizontal", "true"},
        {"vertical", "false"}, {"seed", "7"},                    {"jumps", "2"},
        {"rows", "3"},        {"columns", "3"},
    };
    const auto call = [&](const std::string& className, const std::vector<std::string>& arguments)
    {
        std::string text;
        for (const std::string& name : arguments)
        {
            EXPECT_EQ(values.count(name), 1u) << className << ": no value for " << name;
            text += (text.empty() ? "" : ", ") + (values.count(name) != 0 ? values.at(name) : "nil");
        }
        return evalString(L, ("return tostring(tolua.type((" + className + ":create(" + text + "))))").c_str());
    };
    const std::string guide = guideText();
    const std::pair<const char*, const char*> tables[] = {{"## Scene transitions", "cc.TransitionScene"},
                                                          {"## Grid effects in a node grid", "cc.GridAction"}};
    for (const auto& [heading, base] : tables)
    {
        SCOPED_TRACE(heading);
        const auto forms = createFormsIn(guide, heading);
        std::set<std::string> listed;
        for (const auto& [className, classForms] : forms)
            listed.insert(className);
        EXPECT_EQ(listed, classesCreatedUnder(L, base));
        for (const auto& entry : forms)
        {
            const std::string& className = entry.first;
            const std::vector<std::vector<std::string>>& classForms = entry.second;
            const auto isListed = [&](const std::vector<std::string>& arguments)
            { return std::find(classForms.begin(), classForms.end(), arguments) != classForms.end(); };
            for (const std::vector<std::string>& arguments : classForms)
            {
                SCOPED_TRACE(className + " with " + std::to_string(arguments.size()) + " arguments");
                EXPECT_EQ(call(className, arguments), className);
                std::vector<std::string> shorter(arguments.begin(), arguments.end() - (arguments.empty() ? 0 : 1));
                if (!arguments.empty() && !isListed(shorter))
                {
                    EXPECT_EQ(call(className, shorter), "nil") << "one argument fewer";
                }
                std::vector<std::string> longer = arguments;
                longer.push_back("rows");
                if (!std::any_of(classForms.begin(), classForms.end(),
                                 [&](const auto& other) { return other.size() == longer.size(); }))
                {
                    EXPECT_EQ(call(className, longer), "nil") << "one argument more";
                }
            }
        }
    }
}

} // namespace
} // namespace tesmo::test
