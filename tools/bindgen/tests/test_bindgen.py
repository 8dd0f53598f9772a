"""Golden-file and error tests of the binding generator.

The fixture tables under fixtures/tables bind a few classes the way the real tables do; the
generator's output for them must equal fixtures/expected byte for byte. After an intended
change of the output, run with BINDGEN_UPDATE_GOLDEN=1 to rewrite the expected files.
"""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import bindgen  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")


class GoldenTest(unittest.TestCase):
    def test_output_matches_the_expected_files(self):
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(bindgen.main(["--tables", os.path.join(FIXTURES, "tables"), "--out", out]), 0)
            expected_dir = os.path.join(FIXTURES, "expected")
            if os.environ.get("BINDGEN_UPDATE_GOLDEN"):
                shutil.rmtree(expected_dir, ignore_errors=True)
                shutil.copytree(out, expected_dir)
            self.assertEqual(sorted(os.listdir(out)), sorted(os.listdir(expected_dir)))
            for name in sorted(os.listdir(out)):
                with self.subTest(file=name):
                    with open(os.path.join(out, name), encoding="utf-8") as produced, \
                            open(os.path.join(expected_dir, name), encoding="utf-8") as expected:
                        self.assertEqual(produced.read(), expected.read())

    def test_unchanged_files_keep_their_time_and_stale_sources_go(self):
        with tempfile.TemporaryDirectory() as out:
            tables = os.path.join(FIXTURES, "tables")
            bindgen.main(["--tables", tables, "--out", out])
            stale = os.path.join(out, "lua_tesmo_Gone_auto.cpp")
            with open(stale, "w") as f:
                f.write("// from a table that was removed\n")
            kept = os.path.join(out, "lua_tesmo_Node_auto.cpp")
            os.utime(kept, (1, 1))
            bindgen.main(["--tables", tables, "--out", out])
            self.assertEqual(os.path.getmtime(kept), 1)
            self.assertFalse(os.path.exists(stale))


MODULE = """
{
    "module": "cc", "prefix": "tesmo", "entry": "register_all_tesmo", "headers": [],
    "order": %s,
}
"""

REF = """{"class": "Ref", "native": "tesmo::Ref", "headers": ["core/Ref.h"], "base": "", "ref": True}"""


class TableErrorTest(unittest.TestCase):
    """Mistakes in a table stop the build with a message naming the table."""

    def generate(self, tables, order=None):
        with tempfile.TemporaryDirectory() as folder:
            names = order if order is not None else list(tables)
            with open(os.path.join(folder, "_module.table"), "w") as f:
                f.write(MODULE % repr(names))
            for name, text in tables.items():
                with open(os.path.join(folder, f"{name}.table"), "w") as f:
                    f.write(textwrap.dedent(text))
            module, classes, types = bindgen.load(folder)
            return bindgen.outputs(module, classes, types)

    def node(self, functions, base="cc.Ref"):
        return ('{"class": "Node", "native": "tesmo::Node", "headers": ["core/Node.h"], "base": "%s", "ref": True, '
                '"functions": %s}' % (base, functions))

    def assertRefused(self, message, tables, order=None):
        with self.assertRaises(bindgen.TableError) as raised:
            self.generate(tables, order)
        self.assertIn(message, str(raised.exception))

    def test_a_minimal_module_generates(self):
        files = self.generate({"Ref": REF, "Node": self.node('[{"lua": "cleanup"}]')})
        self.assertIn("lua_tesmo_Node_auto.cpp", files)
        self.assertIn('instanceFunction(tolua_S, "cleanup", lua_tesmo_Node_cleanup)',
                      files["lua_tesmo_Node_auto.cpp"])

    def test_every_binding_raises_a_caught_exception_under_its_lua_name_after_the_catch(self):
        node = ('{"class": "Node", "native": "tesmo::Node", "headers": ["core/Node.h"], "base": "cc.Ref", '
                '"ref": True, "constructor": {}, "functions": [{"lua": "getId", "method": "getID"}, '
                '{"lua": "make", "static": True}]}')
        source = self.generate({"Ref": REF, "Node": node})["lua_tesmo_Node_auto.cpp"]
        for wrapper, name in [("lua_tesmo_Node_constructor", "cc.Node:new"),
                              ("lua_tesmo_Node_getID", "cc.Node:getId"), ("lua_tesmo_Node_make", "cc.Node:make")]:
            with self.subTest(wrapper=wrapper):
                body = source[source.index(f"int {wrapper}("):]
                body = body[:body.index("\n}\n")]
                catch = body.index("catch (const std::exception& error)")
                self.assertLess(body.index("try"), body.index("tolua_S) - 1;"))
                self.assertLess(catch, body.index("keepNativeErrorText(error);"))
                # Raised outside the catch block, as the wrapper's last statement.
                self.assertTrue(body.endswith(f'    return tesmo::bindings::raiseNativeError(tolua_S, "{name}");'))

    def test_every_callback_argument_is_told_before_anything_is_read_and_recorded_once_per_position(self):
        source = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "make", "static": True, "overloaded": True, "instead": "say \\"x\\"", "forms": ['
            '{"args": ["int", "callback"]}, {"args": ["string", "callback", "callback"]}]}]')})["lua_tesmo_Node_auto.cpp"]
        body = source[source.index("int lua_tesmo_Node_make("):]
        body = body[:body.index("\n}\n")]
        told = body.index('UnreadCallbacks::tell(tolua_S, "cc.Node:make", "say \\"x\\"");')
        self.assertLess(told, body.index("const int argc"))
        for condition in ["(given == 2 && lua_isfunction(tolua_S, 3))", "(given == 3 && lua_isfunction(tolua_S, 3))",
                          "(given == 3 && lua_isfunction(tolua_S, 4))"]:
            self.assertIn(condition, body[:told])
        records = [line.strip() for line in source.splitlines() if "UnreadCallbacks::record" in line]
        self.assertEqual(records, [
            'tesmo::bindings::UnreadCallbacks::record({"cc.Node", "make", 2, 3, lua_tesmo_Node_make});',
            'tesmo::bindings::UnreadCallbacks::record({"cc.Node", "make", 3, 3, lua_tesmo_Node_make});',
            'tesmo::bindings::UnreadCallbacks::record({"cc.Node", "make", 3, 4, lua_tesmo_Node_make});'])

    def test_base_forms_hand_the_calls_no_form_takes_to_the_base_and_are_noted(self):
        source = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "forms": [{"args": ["Vec2"]}], "base forms": True}, {"lua": "g"}]')})[
            "lua_tesmo_Node_auto.cpp"]
        body = source[source.index("int lua_tesmo_Node_f("):]
        body = body[:body.index("\n}\n")]
        self.assertIn('return tesmo::bindings::callBaseFunction(tolua_S, "cc.Ref", "f");', body)
        self.assertIn('instanceFunctionTakingBaseForms(tolua_S, "f", lua_tesmo_Node_f)', source)
        self.assertIn('instanceFunction(tolua_S, "g", lua_tesmo_Node_g)', source)
        self.assertNotIn("callBaseFunction", source[source.index("int lua_tesmo_Node_g("):])

    def test_a_guard_joins_the_conditions_of_its_form(self):
        files = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "forms": [{"args": ["int"], "guard": "$0 < $self->count()"}], "result": "number"}]')})
        source = files["lua_tesmo_Node_auto.cpp"]
        self.assertIn("arg0 < cobj->count()", source)
        self.assertLess(source.index("arg0 < cobj->count()"), source.index("cobj->f(arg0)"))

    def test_objects_are_held_where_converting_an_argument_may_run_script_code(self):
        source = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "overloaded": True, "forms": [{"args": ["float"]}, {"args": ["cc.Node", "Vec2"]}]},'
            ' {"lua": "g", "static": True, "forms": [{"args": ["cc.Node!", "Rect"]}]}]')})["lua_tesmo_Node_auto.cpp"]
        f = source[source.index("int lua_tesmo_Node_f("):source.index("int lua_tesmo_Node_g(")]
        one_number, two = f[:f.index("if (argc == 2)")], f[f.index("if (argc == 2)"):]
        # Only the group whose arguments may be tables holds: self from its start, objects as found.
        self.assertNotIn("holds", one_number)
        self.assertLess(two.index("ArgumentHolds holds(tolua_S);"), two.index("holds.hold(cobj);"))
        self.assertLess(two.index("holds.hold(cobj);"), two.index("luaval_to_vec2"))
        self.assertIn('holds.holdConverted(luaval_to_object<tesmo::Node>(tolua_S, 2, "cc.Node", &arg0), arg0) &&', two)
        g = source[source.index("int lua_tesmo_Node_g("):]
        self.assertNotIn("holds.hold(cobj)", g[:g.index("\n}\n")])
        self.assertIn("holds.holdConverted(luaval_to_object<tesmo::Node>", g)
        self.assertIn('#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"', source)
        plain = self.generate({"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["int", "Mat4"]}]}]')})
        self.assertNotIn("Holds", plain["lua_tesmo_Node_auto.cpp"])

    def test_a_shared_self_is_found_again_after_converting_arguments_that_may_run_script_code(self):
        reader = ('{"class": "Reader", "native": "tesmo::Reader", "headers": ["core/Reader.h"], "base": "", '
                  '"ref": False, "self": {"live": "tesmo::Reader::getInstance()"}, '
                  '"functions": [{"lua": "read", "forms": [{"args": ["Size"], "guard": "$self->ready()"}]}]}')
        source = self.generate({"Reader": reader})["lua_tesmo_Reader_auto.cpp"]
        again = "(cobj = tesmo::Reader::getInstance()) != nullptr"
        self.assertLess(source.index("luaval_to_size"), source.index(again))
        self.assertLess(source.index(again), source.index("cobj->ready()"))
        self.assertNotIn("holds.hold(cobj)", source)

    def test_a_wrapped_uint_reads_modulo_two_to_the_32(self):
        files = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "forms": [{"args": ["wrapped uint"]}]}]')})
        source = files["lua_tesmo_Node_auto.cpp"]
        self.assertIn("uint32_t arg0 = 0;", source)
        self.assertIn("tesmo::bindings::wrappedUint32Argument(tolua_S, 2, &arg0)", source)

    def test_constructor_forms_are_chosen_by_argument_count(self):
        node = ('{"class": "Node", "native": "tesmo::Node", "headers": ["core/Node.h"], "base": "cc.Ref", '
                '"ref": True, "constructor": {"forms": [{}, {"args": ["cstring"]}, {"args": ["cstring", "cstring"]}]}}')
        source = self.generate({"Ref": REF, "Node": node})["lua_tesmo_Node_auto.cpp"]
        for count, call in ((0, "new tesmo::Node()"), (1, "new tesmo::Node(arg0.c_str())"),
                            (2, "new tesmo::Node(arg0.c_str(), arg1.c_str())")):
            self.assertIn(f"if (argc == {count})", source)
            self.assertIn(call, source)
        self.assertRefused("constructor forms need different argument counts", {"Ref": REF, "Node": node.replace(
            '{"args": ["cstring", "cstring"]}', '{"args": ["int"]}')})

    def test_a_shared_reader_that_new_also_makes_owns_the_objects_of_new(self):
        reader = ('{"class": "Reader", "native": "tesmo::Reader", "headers": ["core/Reader.h"], "base": "", '
                  '"ref": False, "self": {"live": "tesmo::Reader::getInstance()", "new": "owned"}, '
                  '"constructor": {}, "functions": [{"lua": "read"}]}')
        source = self.generate({"Reader": reader})["lua_tesmo_Reader_auto.cpp"]
        self.assertIn('#include "scripting/lua-bindings/manual/LuaOwnedObjects.h"', source)
        self.assertIn('tesmo::bindings::ownedOrShared<tesmo::Reader>(tolua_S, "cc.Reader", '
                      '[] { return tesmo::Reader::getInstance(); });', source)
        self.assertIn('tesmo::bindings::pushOwnedObject(tolua_S, "cc.Reader", cobj);', source)
        self.assertNotIn("autorelease", source)
        self.assertIn('registerClass(tolua_S, "Reader", "cc.Reader", "", '
                      'tesmo::bindings::collectOwnedObject<tesmo::Reader>, 2);', source)
        self.assertRefused("only reference-counted classes, or those whose self is owned by new",
                           {"Reader": reader.replace(', "new": "owned"', '')})
        self.assertRefused("only classes without Ref own what new makes",
                           {"Reader": reader.replace('"ref": False', '"ref": True')})
        self.assertRefused("self is 'checked'", {"Reader": reader.replace('"owned"', '"shared"')})

    def test_refusals(self):
        cases = [
            ("registered before its base", {"Ref": REF, "Node": self.node("[]")}, ["Node", "Ref"]),
            ("or its base is not bound", {"Node": self.node("[]")}, None),
            ("unknown argument kind", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["integer"]}]}]')}, None),
            ("unknown object type cc.Sprite", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["cc.Sprite"]}]}]')}, None),
            ("only object arguments can be required", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["int!"]}]}]')}, None),
            ("Lua names listed twice", {"Ref": REF, "Node": self.node('[{"lua": "f"}, {"lua": "f", "method": "g"}]')}, None),
            ("wrapper names clash", {"Ref": REF, "Node": self.node('[{"lua": "f"}, {"lua": "g", "method": "f"}]')}, None),
            ("listed twice", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["int"]}, {"args": ["int"]}]}]')}, None),
            ("unknown result kind", {"Ref": REF, "Node": self.node('[{"lua": "f", "result": "float"}]')}, None),
            ("unknown object type cc.Bone", {"Ref": REF, "Node": self.node('[{"lua": "f", "result": "map of cc.Bone"}]')}, None),
            ("missing from the registration order", {"Ref": REF, "Node": self.node("[]")}, ["Ref"]),
            ("unknown function keys", {"Ref": REF, "Node": self.node('[{"lua": "f", "arguments": []}]')}, None),
            ("unknown placeholder", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"call": "$this->f()"}]}]')}, None),
            ("unknown placeholder in '$9 > 0'", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"guard": "$9 > 0"}]}]')}, None),
            ("says what scripts use instead", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["callback"]}]}]')}, None),
            ("'base forms' on a static function", {"Ref": REF, "Node": self.node('[{"lua": "f", "static": True, "base forms": True}]')}, None),
            ("'instead' without a callback argument", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"args": ["int"]}], "instead": "g"}]')}, None),
        ]
        for message, tables, order in cases:
            with self.subTest(message=message):
                self.assertRefused(message, tables, order)


def write_folder(folder, module, tables, types=None):
    os.makedirs(folder)
    with open(os.path.join(folder, "_module.table"), "w") as f:
        f.write(module)
    if types is not None:
        with open(os.path.join(folder, "_types.table"), "w") as f:
            f.write(types)
    for name, text in tables.items():
        with open(os.path.join(folder, f"{name}.table"), "w") as f:
            f.write(textwrap.dedent(text))


def module_table(name, prefix, entry, order):
    return repr({"module": name, "prefix": prefix, "entry": entry, "headers": [], "order": order,
                 "header": f"auto/{prefix}/lua_{prefix}_auto.hpp"})


CORE_NODE = ('{"class": "Node", "native": "tesmo::Node", "headers": ["core/Node.h"], "base": "cc.Ref", '
             '"ref": True}')
SPRITE9 = ('{"class": "Scale9Sprite", "native": "tesmo::extension::Scale9Sprite", '
           '"headers": ["extensions/Scale9Sprite.h"], "base": "cc.Node", "ref": True, "functions": '
           '[{"lua": "create", "static": True, "result": "cc.Scale9Sprite"}, '
           '{"lua": "addTo", "forms": [{"args": ["ccui.Widget"]}]}]}')
WIDGET = ('{"class": "Widget", "native": "tesmo::ui::Widget", "headers": ["ui/Widget.h"], "base": "cc.Node", '
          '"ref": True, "functions": [{"lua": "getSprite", "result": "cc.Scale9Sprite"}]}')
HELPER = '{"class": "Helper", "native": "tesmo::ui::Helper", "headers": ["ui/Helper.h"], "base": "", "ref": False}'


class ModulesTest(unittest.TestCase):
    """Several tables folders, one module each, generated together into folders of their own."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def folders(self, core=None, extension=None, ui=None, core_types=None):
        core = core if core is not None else {"Ref": REF, "Node": CORE_NODE}
        extension = extension if extension is not None else {"Scale9Sprite": SPRITE9}
        ui = ui if ui is not None else {"Widget": WIDGET, "Helper": HELPER}
        write_folder(os.path.join(self.root, "core"), MODULE % repr(["Ref", "Node"]), core, core_types)
        write_folder(os.path.join(self.root, "extension"),
                     module_table("cc", "tesmo_extension", "register_all_tesmo_extension", ["Scale9Sprite"]),
                     extension)
        write_folder(os.path.join(self.root, "ui"),
                     module_table("ccui", "tesmo_ui", "register_all_tesmo_ui", ["Widget", "Helper"]), ui)
        return [os.path.join(self.root, name) for name in ("core", "extension", "ui")]

    def arguments(self, folders):
        outs = [os.path.join(self.root, "out", name) for name in ("core", "extension", "ui")]
        argv = []
        for tables, out in zip(folders, outs):
            argv += ["--tables", tables, "--out", out]
        return argv, outs

    def test_each_module_writes_its_own_folder_with_its_own_entry_and_prefix(self):
        argv, outs = self.arguments(self.folders())
        self.assertEqual(bindgen.main(argv), 0)
        self.assertEqual(sorted(os.listdir(outs[1])), ["lua_tesmo_extension_Scale9Sprite_auto.cpp",
                                                       "lua_tesmo_extension_auto.cpp", "lua_tesmo_extension_auto.hpp"])
        self.assertEqual(sorted(os.listdir(outs[2])), ["lua_tesmo_ui_Helper_auto.cpp", "lua_tesmo_ui_Widget_auto.cpp",
                                                       "lua_tesmo_ui_auto.cpp", "lua_tesmo_ui_auto.hpp"])
        with open(os.path.join(outs[1], "lua_tesmo_extension_auto.cpp")) as f:
            entry = f.read()
        self.assertIn("int register_all_tesmo_extension(lua_State* tolua_S)", entry)
        self.assertIn('tolua_module(tolua_S, "cc", 0);', entry)
        self.assertIn("lua_register_tesmo_extension_Scale9Sprite(tolua_S);", entry)
        self.assertIn('#include "auto/tesmo_extension/lua_tesmo_extension_auto.hpp"', entry)
        with open(os.path.join(outs[2], "lua_tesmo_ui_Widget_auto.cpp")) as f:
            widget = f.read()
        self.assertIn('registerClass(tolua_S, "Widget", "ccui.Widget", "cc.Node", nullptr, 1);', widget)
        self.assertIn("lua_tesmo_ui_Widget_getSprite", widget)

    def test_types_and_their_headers_are_resolved_across_folders(self):
        modules, types = bindgen.load_modules(self.folders())
        files = bindgen.outputs(*modules[1], types)
        sprite = files["lua_tesmo_extension_Scale9Sprite_auto.cpp"]
        # The widget bound by the ui folder is a complete type there, with its header.
        self.assertIn('luaval_to_object<tesmo::ui::Widget>(tolua_S, 2, "ccui.Widget", &arg0)', sprite)
        self.assertIn('#include "ui/Widget.h"', sprite)
        widget = bindgen.outputs(*modules[2], types)["lua_tesmo_ui_Widget_auto.cpp"]
        self.assertIn('object_to_luaval(tolua_S, "cc.Scale9Sprite", ret);', widget)

    def test_a_bound_class_replaces_a_stand_in_declaration(self):
        stand_in = '{"ccui.Widget": {"native": "tesmo::ui::Widget", "incomplete": True}}'
        core = {"Ref": REF, "Node": CORE_NODE.replace(
            '"ref": True}', '"ref": True, "functions": [{"lua": "f", "forms": [{"args": ["ccui.Widget"]}]}]}')}
        folders = self.folders(core=core, core_types=stand_in)
        # Alone, the core folder knows the widget only as the incomplete stand-in.
        module, classes, types = bindgen.load(folders[0])
        alone = bindgen.outputs(module, classes, types)["lua_tesmo_Node_auto.cpp"]
        self.assertIn("void* arg0 = nullptr;", alone)
        modules, types = bindgen.load_modules(folders)
        together = bindgen.outputs(*modules[0], types)["lua_tesmo_Node_auto.cpp"]
        self.assertIn("tesmo::ui::Widget* arg0 = nullptr;", together)
        self.assertIn('#include "ui/Widget.h"', together)

    def test_a_stand_in_may_serve_as_base_and_its_vectors_push_an_empty_table(self):
        stand_in = '{"cc.Clock": {"native": "tesmo::Clock"}}'
        core = {"Ref": REF, "Node": CORE_NODE.replace(
            '"base": "cc.Ref", "ref": True}',
            '"base": "cc.Clock", "ref": True, "functions": [{"lua": "ticks", "result": "vector of cc.Clock"}]}')}
        modules, types = bindgen.load_modules(self.folders(core=core, core_types=stand_in))
        node = bindgen.outputs(*modules[0], types)["lua_tesmo_Node_auto.cpp"]
        self.assertIn('registerClass(tolua_S, "Node", "cc.Node", "cc.Clock", nullptr, 1);', node)
        self.assertIn("static_cast<void>(cobj->ticks());", node)
        self.assertIn("lua_newtable(tolua_S);", node)

    def test_an_empty_module_still_has_its_entry(self):
        argv, outs = self.arguments(self.folders(extension={}, ui={}))
        self.assertEqual(bindgen.main(argv), 0)
        self.assertEqual(sorted(os.listdir(outs[2])), ["lua_tesmo_ui_auto.cpp", "lua_tesmo_ui_auto.hpp"])
        with open(os.path.join(outs[2], "lua_tesmo_ui_auto.cpp")) as f:
            self.assertIn('tolua_beginmodule(tolua_S, "ccui");', f.read())

    def test_each_sweep_removes_only_its_own_stale_sources(self):
        argv, outs = self.arguments(self.folders())
        bindgen.main(argv)
        stale = {os.path.join(outs[0], "lua_tesmo_Gone_auto.cpp"),
                 os.path.join(outs[1], "lua_tesmo_extension_Gone_auto.cpp"),
                 os.path.join(outs[2], "lua_tesmo_ui_Gone_auto.cpp")}
        foreign = os.path.join(outs[2], "lua_other_Kept_auto.cpp")
        for path in stale | {foreign}:
            with open(path, "w") as f:
                f.write("// left over\n")
        os.remove(os.path.join(self.root, "ui", "Helper.table"))
        bindgen.main(argv)
        for path in stale:
            self.assertFalse(os.path.exists(path), path)
        self.assertFalse(os.path.exists(os.path.join(outs[2], "lua_tesmo_ui_Helper_auto.cpp")))
        self.assertTrue(os.path.exists(foreign))
        self.assertTrue(os.path.exists(os.path.join(outs[1], "lua_tesmo_extension_Scale9Sprite_auto.cpp")))

    def test_refusals(self):
        widget_on_sprite = WIDGET.replace('"base": "cc.Node"', '"base": "cc.Scale9Sprite"')
        sprite_on_widget = SPRITE9.replace('"base": "cc.Node"', '"base": "ccui.Widget"')
        twice = {"Ref": REF, "Node": CORE_NODE, "Scale9Sprite": SPRITE9}
        cases = [
            # A base from another folder must be registered by an entry that runs earlier.
            ("registered before its base ccui.Widget", dict(extension={"Scale9Sprite": sprite_on_widget})),
            ("bound twice", dict(core=twice)),
        ]
        for message, folders in cases:
            with self.subTest(message=message):
                with self.assertRaises(bindgen.TableError) as raised:
                    bindgen.load_modules(self.folders(**folders))
                self.assertIn(message, str(raised.exception))
                shutil.rmtree(self.root)
                os.makedirs(self.root)
        # A base from an earlier folder is fine.
        bindgen.load_modules(self.folders(ui={"Widget": widget_on_sprite, "Helper": HELPER}))

    def test_the_command_line_refuses_shared_output_folders_and_unpaired_folders(self):
        folders = self.folders()
        out = os.path.join(self.root, "out")
        shared = ["--tables", folders[0], "--out", out, "--tables", folders[1], "--out", out]
        unpaired = ["--tables", folders[0], "--tables", folders[1], "--out", out]
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            self.assertEqual(bindgen.main(shared), 2)
            self.assertEqual(bindgen.main(unpaired), 2)
        self.assertIn("output folder of its own", errors.getvalue())
        self.assertFalse(os.path.exists(out))

    def test_two_modules_may_not_share_a_prefix(self):
        folders = self.folders()
        with open(os.path.join(folders[2], "_module.table"), "w") as f:
            f.write(module_table("ccui", "tesmo_extension", "register_all_tesmo_ui", ["Widget", "Helper"]))
        with self.assertRaises(bindgen.TableError) as raised:
            bindgen.load_modules(folders)
        self.assertIn("prefix tesmo_extension used by two modules", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
