/*
 * Passes engine objects from C++ to Lua and back, singly, in tables and as variadic arguments, and
 * checks which class each side sees. The fixture first declares the Lua types, then fills the
 * shared g_luaType map from C++ class to Lua name, and last pushes a few objects as globals that
 * the scripts can name. That order matters, because a push looks up both. The tests then read
 * expressions through the conversions, checking results, refusals that leave the output alone, and
 * the height of the Lua stack.
 */
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include "core/Node.h"
#include "platform/FileUtils.h"
#include "scripting/ConversionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace tesmo::test
{
namespace
{

// The caller gets a borrowed pointer: the autorelease pool holds the object's first reference and
// drops it when the pool is cleared.
template<class T>
T* make()
{
    auto* object = new T();
    object->autorelease();
    return object;
}

class TestSprite : public Node
{
};
class TestLabel : public Node
{
};
// A node class that no module binds.
class UnboundNode : public Node
{
};
// Bound in g_luaType under a name tolua++ does not know.
class GhostNode : public Node
{
};
class TestFrame : public Ref
{
};
class TestAction : public Ref
{
};
// An interface that bindings see without knowing that a Ref stands behind it.
class TestDelegate
{
public:
    // A virtual member makes the interface polymorphic, which a dynamic_cast from it to the Ref
    // behind it requires.
    virtual ~TestDelegate() = default;
};
// The interface is the second base, so a TestDelegate pointer to such an object differs from its
// Ref pointer.
class DelegatingNode : public Node, public TestDelegate
{
};

class ObjectConversionTest : public ConversionTest
{
protected:
    // Each type is declared before tolua_cclass links it to its base. The module calls nest, the
    // global table outside and "cc" inside, and each tolua_endmodule closes one of them.
    void SetUp() override
    {
        ConversionTest::SetUp();
        tolua_open(L);
        for (const char* type : {"cc.Sprite", "cc.Label", "cc.SpriteFrame", "cc.Action", "cc.FileUtils"})
            tolua_usertype(L, type);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        tolua_cclass(L, "Sprite", "cc.Sprite", "cc.Node", nullptr);
        tolua_cclass(L, "Label", "cc.Label", "cc.Node", nullptr);
        tolua_cclass(L, "SpriteFrame", "cc.SpriteFrame", "cc.Ref", nullptr);
        tolua_cclass(L, "Action", "cc.Action", "cc.Ref", nullptr);
        // The empty base makes cc.FileUtils a root class, unrelated to cc.Ref, for the cases with
        // objects that are not reference counted.
        tolua_cclass(L, "FileUtils", "cc.FileUtils", "", nullptr);
        tolua_endmodule(L);
        tolua_endmodule(L);
        lua_settop(L, 0);
        // UnboundNode is left out on purpose, and GhostNode gets a name that was not declared
        // above; the two take different paths when pushed.
        g_luaType[typeid(Node).name()] = "cc.Node";
        g_luaType[typeid(TestSprite).name()] = "cc.Sprite";
        g_luaType[typeid(TestLabel).name()] = "cc.Label";
        g_luaType[typeid(GhostNode).name()] = "cc.Ghost";
        g_luaType[typeid(TestFrame).name()] = "cc.SpriteFrame";
        g_luaType[typeid(TestAction).name()] = "cc.Action";
        g_luaType[typeid(FileUtils).name()] = "cc.FileUtils";
        const FileUtils& fileUtils = *FileUtils::getInstance();
        // typeid of a reference to a polymorphic object names its actual class, which may be a
        // platform subclass of FileUtils, so that class is mapped as well as the base.
        g_luaType[typeid(fileUtils).name()] = "cc.FileUtils";

        sprite = make<TestSprite>();
        label = make<TestLabel>();
        frameA = make<TestFrame>();
        frameB = make<TestFrame>();
        action = make<TestAction>();
        // The sprite and the label are pushed as plain cc.Node; their Lua type has to come from
        // g_luaType instead.
        setGlobal("sprite", sprite, "cc.Node");
        setGlobal("label", label, "cc.Node");
        setGlobal("frameA", frameA, "cc.SpriteFrame");
        setGlobal("frameB", frameB, "cc.SpriteFrame");
        setGlobal("action", action, "cc.Action");
        object_to_luaval(L, "cc.FileUtils", FileUtils::getInstance());
        lua_setglobal(L, "fileUtils");
    }

    template<class T>
    void setGlobal(const char* name, T* object, const char* type)
    {
        object_to_luaval(L, type, object);
        lua_setglobal(L, name);
    }

    // Reads the expression's value with luaval_to_object; the stack is checked and emptied.
    template<class T>
    bool readObject(const char* expression, const char* type, T** out)
    {
        // push returns the slot of the value, which is also the top, so any value the conversion
        // left behind would show as a higher top.
        const int slot = push(expression);
        const bool ok = luaval_to_object(L, slot, type, out);
        EXPECT_EQ(lua_gettop(L), slot);
        lua_settop(L, 0);
        return ok;
    }

    TestSprite* sprite = nullptr;
    TestLabel* label = nullptr;
    TestFrame* frameA = nullptr;
    TestFrame* frameB = nullptr;
    TestAction* action = nullptr;
};

TEST_F(ObjectConversionTest, ObjectsGoToLuaAsTheirBoundClass)
{
    object_to_luaval<Node>(L, "cc.Node", nullptr);
    EXPECT_EQ(popDescription(), "nil");

    object_to_luaval<Node>(L, "cc.Node", sprite);
    // The second push must find the user data of the first, not box the pointer again, so that
    // scripts can compare objects and use them as table keys.
    object_to_luaval<Node>(L, "cc.Node", sprite);
    EXPECT_EQ(describeLuaValue(L, 1), "<cc.Sprite>");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    // A pushed object carries its own _ID as _luaID, the mark that Lua knows it.
    EXPECT_EQ(sprite->_luaID, static_cast<int>(sprite->_ID));
    lua_settop(L, 0);

    // An unbound class goes as the given type; one whose name tolua++ lacks as nil.
    object_to_luaval(L, "cc.Node", make<UnboundNode>());
    EXPECT_EQ(popDescription(), "<cc.Node>");
    object_to_luaval(L, "cc.Node", make<GhostNode>());
    EXPECT_EQ(popDescription(), "nil");

    // Behind an interface the Ref is found and goes through the object registry.
    auto* delegating = make<DelegatingNode>();
    object_to_luaval<TestDelegate>(L, "cc.Node", delegating);
    EXPECT_EQ(describeLuaValue(L, 1), "<cc.Node>");
    // The user data holds the Ref address, not the interface address that was passed in; a reader
    // casting it to Ref would otherwise land inside the wrong base.
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), static_cast<void*>(static_cast<Ref*>(delegating)));
    EXPECT_NE(delegating->_luaID, 0);
    lua_settop(L, 0);

    // A class that is no Ref is plain user data, found again by its address.
    object_to_luaval(L, "cc.FileUtils", FileUtils::getInstance());
    EXPECT_EQ(describeLuaValue(L, 1), "<cc.FileUtils>");
    lua_getglobal(L, "fileUtils");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), static_cast<void*>(FileUtils::getInstance()));
}

TEST_F(ObjectConversionTest, ReadingObjectsChecksTheirLuaType)
{
    Node* node = nullptr;
    EXPECT_TRUE(readObject("sprite", "cc.Node", &node));
    EXPECT_EQ(node, sprite);
    const Node* constNode = nullptr;
    EXPECT_TRUE(readObject("label", "cc.Node", &constNode));
    EXPECT_EQ(constNode, label);
    FileUtils* files = nullptr;
    EXPECT_TRUE(readObject("fileUtils", "cc.FileUtils", &files));
    EXPECT_EQ(files, FileUtils::getInstance());

    // A Ref of another class than the one asked for is refused whatever the Lua type says.
    TestLabel* wrongClass = label;
    EXPECT_FALSE(readObject("sprite", "cc.Node", &wrongClass));
    EXPECT_EQ(wrongClass, label);

    node = label;
    EXPECT_FALSE(readObject("action", "cc.Node", &node));
    EXPECT_FALSE(readObject("5", "cc.Node", &node));
    // cc.FileUtils has no base, so it does not pass as cc.Ref; the next line asks for a type that
    // is not registered.
    EXPECT_FALSE(readObject("fileUtils", "cc.Ref", &node));
    EXPECT_FALSE(readObject("sprite", "cc.NoSuchClass", &node));
    EXPECT_EQ(node, label);

    // A table standing for an instance is read through its instance and stays a table.
    const int table = push("{['.c_instance'] = sprite}");
    EXPECT_TRUE(luaval_to_object(L, table, "cc.Node", &node));
    EXPECT_EQ(node, sprite);
    EXPECT_TRUE(lua_istable(L, table));
    lua_settop(L, 0);

    // The instance is read once: a table answering an object of the type, then one of another
    // class, stands for the first, also for a class that is no Ref and so cannot be checked later.
    FileUtils* utilities = nullptr;
    // The table itself stays empty, so each ordinary lookup runs the __index function. A second
    // lookup would get the sprite and raise reads to 2.
    runLua(L, "reads = 0 shifting = setmetatable({}, {__index = function(_, k) reads = reads + 1 "
        "  if reads == 1 then return fileUtils end return sprite end})");
    EXPECT_TRUE(readObject("shifting", "cc.FileUtils", &utilities));
    EXPECT_EQ(utilities, FileUtils::getInstance());
    EXPECT_EQ(evalString(L, "return reads"), "1");

    ::testing::internal::CaptureStdout();
    // An absent argument is refused without a message, unlike a nil, which reads as a null pointer
    // in the next test.
    EXPECT_FALSE(luaval_to_object(L, 1, "cc.Node", &node));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ObjectConversionTest, NilAndDeadObjectsReadAsNullAndOnlyTheDeadOneIsLogged)
{
    // This object skips make and its pool, so the release below destroys it at once while the Lua
    // global still holds its user data.
    auto* doomed = new TestSprite();
    setGlobal("doomed", doomed, "cc.Node");
    doomed->release();

    // The expected message says cc.Sprite although the global was set as cc.Node: the name is that
    // of the bound class.
    struct Case
    {
        const char* expression;
        const char* logged;
    };
    for (const Case& read :
         {Case{"nil", ""},
          Case{"doomed", "tesmo: lua: ERROR: luaval_to_object: Invalid Native Object, a cc.Sprite that no longer "
                         "exists\n"}})
    {
        SCOPED_TRACE(read.expression);
        // Starting from a valid pointer shows that null is really written, not just left over.
        Node* node = sprite;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(readObject(read.expression, "cc.Node", &node));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), read.logged);
        EXPECT_EQ(node, nullptr);
    }
}

TEST_F(ObjectConversionTest, UserTypeTest)
{
    // The values take slots 1 to 3, so -3 is the sprite again and slot 4 is absent. A nil passes
    // for any class asked here, while an absent slot passes only when the last argument is 1.
    push("sprite");
    push("nil");
    push("7");
    EXPECT_TRUE(luaval_is_usertype(L, 1, "cc.Ref", 0));
    EXPECT_TRUE(luaval_is_usertype(L, -3, "cc.Sprite", 0));
    EXPECT_FALSE(luaval_is_usertype(L, 1, "cc.Label", 0));
    EXPECT_TRUE(luaval_is_usertype(L, 2, "cc.Label", 0));
    EXPECT_FALSE(luaval_is_usertype(L, 3, "cc.Ref", 0));
    EXPECT_TRUE(luaval_is_usertype(L, 4, "cc.Ref", 1));
    EXPECT_FALSE(luaval_is_usertype(L, 4, "cc.Ref", 0));
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(ObjectConversionTest, TablesOfObjectsIntoVectors)
{
    Vector<TestFrame*> frames;
    const unsigned int countBefore = frameA->getReferenceCount();
    // The nil leaves a hole at index 3, and frameB at index 4 must still be found. The string
    // 'frameA' is just text and does not stand for the global.
    const int table = push("{frameA, 5, nil, frameB, sprite, action, 'frameA', {}}");
    EXPECT_TRUE(luaval_to_ccvector(L, table, &frames));
    EXPECT_EQ(lua_gettop(L), table);
    ASSERT_EQ(frames.size(), 2u) << "only the frames are taken";
    EXPECT_EQ(frames.at(0), frameA);
    EXPECT_EQ(frames.at(1), frameB);
    // The vector holds one reference of its own to each object it takes.
    EXPECT_EQ(frameA->getReferenceCount(), countBefore + 1);

    Vector<Node*> nodes;
    // The conversion appends: label is already there, then sprite and label follow and frameA is
    // skipped, which makes three entries with sprite at index 1.
    nodes.pushBack(label);
    const int second = push("{sprite, frameA, label}");
    EXPECT_TRUE(luaval_to_ccvector(L, second, &nodes));
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes.at(1), sprite);

    EXPECT_FALSE(luaval_to_ccvector(L, push("'frames'"), &nodes));
    EXPECT_FALSE(luaval_to_ccvector(L, 10, &nodes));
    EXPECT_EQ(nodes.size(), 3u);
}

TEST_F(ObjectConversionTest, VectorsAndMapsPushOnlyBoundClassesDensely)
{
    // The unbound and the ghost node are dropped without leaving holes, so label moves from fourth
    // place to index 2.
    Vector<Node*> nodes{sprite, make<UnboundNode>(), make<GhostNode>(), label};
    ccvector_to_luaval(L, nodes);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(popDescription(), "{[1]=<cc.Sprite>,[2]=<cc.Label>}");
    // Slot 1 is the global sprite, slot 2 the new table and slot 3 its first entry.
    lua_getglobal(L, "sprite");
    ccvector_to_luaval(L, nodes);
    lua_rawgeti(L, 2, 1);
    EXPECT_TRUE(lua_rawequal(L, 1, 3)) << "the same user data as every other push";
    lua_settop(L, 0);

    Map<std::string, Node*> map;
    map.insert("idle", sprite);
    map.insert("hidden", make<UnboundNode>());
    ccmap_string_key_to_luaval(L, map);
    EXPECT_EQ(popDescription(), "{idle=<cc.Sprite>}");

    ccvector_to_luaval(L, Vector<Node*>());
    EXPECT_EQ(popDescription(), "{}");
    ccmap_string_key_to_luaval(L, Map<std::string, Node*>());
    EXPECT_EQ(popDescription(), "{}");
}

TEST_F(ObjectConversionTest, VariadicArgumentsIntoAVector)
{
    // The nil in slot 1 stands for self, so the argument count is the top less one: "sprite, 5,
    // nil, label" gives a top of 5 and a count of 4. LUA_MULTRET keeps every value, including the
    // nil.
    auto gather = [&](const char* arguments, Vector<Node*>* out)
    {
        lua_settop(L, 0);
        lua_pushnil(L); // self
        const std::string code = std::string("return ") + arguments;
        luaL_loadstring(L, code.c_str());
        lua_call(L, 0, LUA_MULTRET);
        const bool ok = luavals_variadic_to_ccvector(L, lua_gettop(L) - 1, out);
        lua_settop(L, 0);
        return ok;
    };
    Vector<Node*> nodes;
    EXPECT_FALSE(gather("", &nodes));
    EXPECT_TRUE(gather("sprite, 5, nil, label", &nodes));
    EXPECT_EQ(nodes.size(), 2u);
    nodes.clear();
    // User data that is no Ref ends the reading with a failure, unlike the number and the nil
    // above, so label is not reached.
    EXPECT_FALSE(gather("sprite, fileUtils, label", &nodes));
    EXPECT_EQ(nodes.size(), 1u) << "what came before stays";
    nodes.clear();
    EXPECT_TRUE(gather("action, sprite", &nodes)) << "an engine object of another class is skipped";
    EXPECT_EQ(nodes.size(), 1u);
}

} // namespace
} // namespace tesmo::test
