"""Golden-file and error tests of the binding generator.

The fixture tables under fixtures/tables bind a few classes the way the real tables do; the
generator's output for them must equal fixtures/expected byte for byte. After an intended
change of the output, run with BINDGEN_UPDATE_GOLDEN=1 to rewrite the expected files.
"""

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

    def test_a_guard_joins_the_conditions_of_its_form(self):
        files = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "forms": [{"args": ["int"], "guard": "$0 < $self->count()"}], "result": "number"}]')})
        source = files["lua_tesmo_Node_auto.cpp"]
        self.assertIn("arg0 < cobj->count()", source)
        self.assertLess(source.index("arg0 < cobj->count()"), source.index("cobj->f(arg0)"))

    def test_a_wrapped_uint_reads_modulo_two_to_the_32(self):
        files = self.generate({"Ref": REF, "Node": self.node(
            '[{"lua": "f", "forms": [{"args": ["wrapped uint"]}]}]')})
        source = files["lua_tesmo_Node_auto.cpp"]
        self.assertIn("uint32_t arg0 = 0;", source)
        self.assertIn("tesmo::bindings::wrappedUint32Argument(tolua_S, 2, &arg0)", source)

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
            ("missing from the registration order", {"Ref": REF, "Node": self.node("[]")}, ["Ref"]),
            ("unknown function keys", {"Ref": REF, "Node": self.node('[{"lua": "f", "arguments": []}]')}, None),
            ("unknown placeholder", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"call": "$this->f()"}]}]')}, None),
            ("unknown placeholder in '$9 > 0'", {"Ref": REF, "Node": self.node('[{"lua": "f", "forms": [{"guard": "$9 > 0"}]}]')}, None),
        ]
        for message, tables, order in cases:
            with self.subTest(message=message):
                self.assertRefused(message, tables, order)


if __name__ == "__main__":
    unittest.main()
