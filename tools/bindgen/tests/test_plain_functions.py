"""Golden-file and error tests of the generator's module of plain functions.

fixtures/functions/functions.table binds a few functions of every kind; the output must equal
fixtures/functions_expected byte for byte (BINDGEN_UPDATE_GOLDEN=1 rewrites it after an
intended change).
"""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import bindgen  # noqa: E402
import plain_functions  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")
TABLE = os.path.join(FIXTURES, "functions", "functions.table")


class PlainFunctionsGoldenTest(unittest.TestCase):
    def test_output_matches_the_expected_files(self):
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(bindgen.main(["--functions", TABLE, "--out", out]), 0)
            expected_dir = os.path.join(FIXTURES, "functions_expected")
            if os.environ.get("BINDGEN_UPDATE_GOLDEN"):
                shutil.rmtree(expected_dir, ignore_errors=True)
                shutil.copytree(out, expected_dir)
            self.assertEqual(sorted(os.listdir(out)), sorted(os.listdir(expected_dir)))
            for name in sorted(os.listdir(out)):
                with self.subTest(file=name):
                    with open(os.path.join(out, name), encoding="utf-8") as produced, \
                            open(os.path.join(expected_dir, name), encoding="utf-8") as expected:
                        self.assertEqual(produced.read(), expected.read())

    def test_unchanged_files_keep_their_time(self):
        with tempfile.TemporaryDirectory() as out:
            bindgen.main(["--functions", TABLE, "--out", out])
            kept = os.path.join(out, "lua_gl_auto.cpp")
            os.utime(kept, (1, 1))
            bindgen.main(["--functions", TABLE, "--out", out])
            self.assertEqual(os.path.getmtime(kept), 1)

    def test_the_entry_registers_every_function_in_table_order(self):
        module = plain_functions.load_functions(TABLE)
        source = plain_functions.function_outputs(module, "functions.table")["lua_gl_auto.cpp"]
        registered = [line.split('"')[1] for line in source.splitlines() if "tolua_function(" in line]
        self.assertEqual(registered, [f.lua for f in module.functions])
        # A hand-written wrapper is registered behind the same exception boundary.
        self.assertIn('tolua_function(tolua_S, "getSupportedExtensions", '
                      'tesmo::bindings::guarded<tesmo::bindings::gl::getSupportedExtensions>);', source)
        self.assertIn('raiseNativeError(tolua_S, "gl._bindAttribLocation")', source)
        # Hand-written functions get no generated wrapper.
        self.assertNotIn("lua_gl_getSupportedExtensions", source)


class NativeNameRuleTest(unittest.TestCase):
    def test_gl_and_the_name_without_underscore_capitalised(self):
        cases = {"_bindTexture": "glBindTexture", "stencilOpSeparate": "glStencilOpSeparate",
                 "isShader": "glIsShader", "_createProgram": "glCreateProgram", "clear": "glClear"}
        for lua, native in cases.items():
            with self.subTest(lua=lua):
                self.assertEqual(plain_functions.native_by_rule(lua), native)


MODULE = """{
    "module": "gl", "prefix": "gl", "entry": "register_gl_module", "headers": [],
    "checker": "check", "error": %r,
    "functions": %s,
}"""


class FunctionTableErrorTest(unittest.TestCase):
    """Mistakes in a function table stop the build with a message naming the table."""

    def generate(self, functions, error="#ferror in function '{}'."):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "functions.table")
            with open(path, "w") as f:
                f.write(MODULE % (error, functions))
            module = plain_functions.load_functions(path)
            return plain_functions.function_outputs(module, "functions.table")

    def assertRefused(self, message, functions, **keywords):
        with self.assertRaises(bindgen.TableError) as caught:
            self.generate(functions, **keywords)
        self.assertIn(message, str(caught.exception))
        self.assertIn("functions.table", str(caught.exception))

    def test_refusals(self):
        cases = [
            ("unknown parameter kind 'pointer'", '[{"lua": "f", "args": ["pointer"]}]', {}),
            ("unknown result kind 'string'", '[{"lua": "f", "result": "string"}]', {}),
            ("unknown function keys ['wrapper']", '[{"lua": "f", "wrapper": "w"}]', {}),
            ("a manual function names only its wrapper", '[{"lua": "f", "manual": "g", "args": ["int"]}]', {}),
            ("Lua names listed twice: ['f']", '[{"lua": "f"}, {"lua": "f", "manual": "g"}]', {}),
            ("wrapper names clash: ['lua_gl_f']", '[{"lua": "f"}, {"lua": "_f"}]', {}),
            ("a function needs its Lua name", '[{"args": ["int"]}]', {}),
            ("one {} for the native name", '[{"lua": "f"}]', {"error": "no name"}),
            ("needs the module's change_hook", '[{"lua": "f", "changes": "Viewport"}]', {}),
            ("a manual function names only its wrapper", '[{"lua": "f", "manual": "g", "args": ["int"], "changes": "A"}]',
             {}),
            ("bad group name 'a b'", '[{"lua": "f", "manual": "g", "changes": "a b"}]', {}),
        ]
        for message, functions, keywords in cases:
            with self.subTest(message=message):
                self.assertRefused(message, functions, **keywords)

    def test_the_command_line_reports_a_refused_table(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "functions.table")
            with open(path, "w") as f:
                f.write(MODULE % ("{}", '[{"lua": "f", "args": ["pointer"]}]'))
            self.assertEqual(bindgen.main(["--functions", path, "--out", os.path.join(folder, "out")]), 1)
            self.assertFalse(os.path.exists(os.path.join(folder, "out")))

    def test_a_change_runs_the_hook_with_its_group_after_the_check_and_before_the_call(self):
        table = os.path.join(FIXTURES, "functions", "functions.table")
        module = plain_functions.load_functions(table)
        text = plain_functions.function_outputs(module, "functions.table")["lua_gl_auto.cpp"]
        check = text.index("'glClearColor'")
        hook = text.index("tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::ClearValues);")
        call = text.index("glClearColor(", hook)
        self.assertLess(check, hook)
        self.assertLess(hook, call)
        self.assertEqual(text.count("willChange("), 1)

    def test_a_hand_written_function_is_marked_without_a_hook_call(self):
        text = self.generate('[{"lua": "enable", "manual": "tesmo::enable", "changes": "Capabilities"}]')[
            "lua_gl_auto.cpp"]
        self.assertNotIn("Capabilities", text)
        self.assertIn('tolua_function(tolua_S, "enable", tesmo::bindings::guarded<tesmo::enable>);', text)

    def test_a_hook_without_its_place_for_the_group_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "functions.table")
            with open(path, "w") as f:
                f.write(MODULE.replace('"checker"', '"change_hook": "hook();", "checker"') % ("{}", "[]"))
            with self.assertRaises(bindgen.TableError) as caught:
                plain_functions.load_functions(path)
            self.assertIn("the change hook holds one {} for the group", str(caught.exception))

    def test_a_string_parameter_is_tested_as_text_and_passed_as_such(self):
        source = self.generate('[{"lua": "_getAttribLocation", "args": ["uint", "string"], "result": "number"}]')
        text = source["lua_gl_auto.cpp"]
        self.assertIn('check(tolua_S, "ns", "#ferror in function \'glGetAttribLocation\'.");', text)
        self.assertIn("lua_tostring(tolua_S, 2)", text)
        self.assertIn("lua_pushnumber(tolua_S, static_cast<lua_Number>(result));", text)


if __name__ == "__main__":
    unittest.main()
