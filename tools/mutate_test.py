#!/usr/bin/env python3
"""Tests of tools/mutate.py: its operators on a small source, the seeded draw, the suites it picks and
that the source is always written back."""

import os
import random
import signal
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True
import mutate  # noqa: E402

FIXTURE = textwrap.dedent(
    """\
    #include "ui/Layout.h"
    #define LIMIT 15
    // a < b in a comment stays
    namespace tesmo {
    void Layout::jumpToTop(const Geometry& g)
    {
        _doLayoutDirty = true;
        float y = g.height - g.innerHeight;
        if (count < limit && ready)
            log("a < b, 15");
        if (c == '\\n')
            return;
        std::vector<int> values;
        setAnchor(anchor.x, image.height);
        return;
    }
    void noop() {}
    bool Layout::isFull() const
    {
        return _count >= 16;
    }
    int offset(int a, int b) { return a << b; }
    float scale() { return 1.5f * 0; }
    }
    """
)
LINES = FIXTURE.split("\n")


def sites_at(line_no, operator=None):
    """(original text, replacement) of the fixture's sites on a 1-based line."""
    found = []
    for s in mutate.find_sites(FIXTURE, "f.cpp"):
        if s.line == line_no - 1 and (operator is None or s.operator == operator):
            found.append(s.kind if s.kind != "replace" else (LINES[s.line][s.start : s.end], s.replacement))
    return found


class MaskTest(unittest.TestCase):
    def test_comments_literals_and_directives_are_blanked_columns_kept(self):
        text = 'a = "x < y"; // b < c\n#define M(a) \\\n  a < 1\nc = \'<\' + R"(d < e)" /* f < g */ ;\nx = 1\'000;'
        masked = mutate.code_mask(text)
        self.assertEqual([len(m) for m in masked], [len(t) for t in text.split("\n")])
        self.assertEqual(masked[0].rstrip(), "a =        ;")
        self.assertEqual(masked[1].strip(), "")
        self.assertEqual(masked[2].strip(), "")
        self.assertEqual(masked[3].split(), ["c", "=", "+", ";"])
        self.assertEqual(masked[4], "x = 1'000;")


class OperatorTest(unittest.TestCase):
    def test_each_operator_where_it_applies(self):
        cases = [
            (9, "comparison-flip", [("<", ">=")]),
            (9, "off-by-one", [("<", "<=")]),
            (9, "logic-swap", [("&&", "||")]),
            (9, "negate-condition", [("count < limit && ready", "!(count < limit && ready)")]),
            (8, "arithmetic", [("-", "+")]),
            (8, "operand-swap", [("g.height - g.innerHeight", "g.innerHeight - g.height")]),
            (8, "field-swap", [("height", "width"), ("Height", "Width")]),
            (14, "field-swap", [("x", "y"), ("height", "width")]),
            (20, "comparison-flip", [(">=", "<")]),
            (20, "constant", [("16", "17")]),
            (23, "constant", [("1.5", "3.0"), ("0", "1")]),
            (23, "arithmetic", [("*", "/")]),
            (7, "constant", [("true", "false")]),
            (7, "drop-statement", ["drop"]),
            (11, "negate-condition", [("c == '\\n'", "!(c == '\\n')")]),
            (14, "drop-statement", ["drop"]),
        ]
        for line, operator, expected in cases:
            with self.subTest(line=line, operator=operator):
                self.assertEqual(sites_at(line, operator), expected)

    def test_early_return_opens_each_void_and_bool_function(self):
        inserts = [(s.line + 1, s.replacement) for s in mutate.find_sites(FIXTURE, "f.cpp") if s.kind == "insert"]
        self.assertEqual(inserts, [(6, "    return;"), (19, "    return false;"), (19, "    return true;")])

    def test_no_site_in_directives_comments_strings_templates_shifts_or_declarations(self):
        for line in (1, 2, 3, 13, 15, 17, 22):
            with self.subTest(line=line):
                self.assertEqual(sites_at(line), [])
        # The body of an unbraced if is never dropped: the if would take the next statement.
        self.assertNotIn("drop", sites_at(10))

    def test_every_site_changes_only_its_line_and_the_patch_shows_it(self):
        for site in mutate.find_sites(FIXTURE, "f.cpp"):
            mutant = mutate.apply_site(FIXTURE, site)
            self.assertNotEqual(mutant, FIXTURE)
            patch = mutate.patch_of(FIXTURE, mutant, "f.cpp")
            self.assertTrue(patch.startswith("--- a/f.cpp\n+++ b/f.cpp\n"), patch)
            changed = [l for l in patch.splitlines()[2:] if l[:1] in "+-"]
            expected = {"replace": 2, "insert": 1, "drop": 1}[site.kind]
            self.assertEqual(len(changed), expected, patch)


HINT_FIXTURE = textwrap.dedent(
    """\
    void Slider::apply(const Geometry& g)
    {
        _percent = 0;
        _percent = g.width / 2;
        int unused = g.height - 1;
        log("slider at %d of %d", index + 1, 4);
        float shown = g.width - 2;
        setWidth(shown);
        _dirty = true;
        refresh();
        _dirty = false;
        int count = a + 1;
        if (ready)
        {
            count = 0;
        }
        use(count);
    }
    """
)
HINT_LINES = HINT_FIXTURE.split("\n")


class HintTest(unittest.TestCase):
    def hints_at(self, line_no):
        """{site description: hint} of the sites on a 1-based line of the hint fixture."""
        return {s.describe(HINT_LINES): mutate.equivalence_hint(HINT_FIXTURE, s)
                for s in mutate.find_sites(HINT_FIXTURE, "f.cpp") if s.line == line_no - 1}

    def test_a_value_written_over_unread_nothing_reads_or_only_logged_is_hinted(self):
        cases = [
            (3, "`_percent` is assigned again before it is read in this block"),
            (5, "nothing in its block reads `unused` after it"),
            (6, "it changes only what a log line says"),
        ]
        for line, hint in cases:
            with self.subTest(line=line):
                hints = self.hints_at(line)
                self.assertTrue(hints)
                self.assertEqual(set(hints.values()), {hint}, hints)

    def test_a_value_that_may_be_read_gets_no_hint(self):
        # Read later; a member a call between may read; a local read after a write in a nested block.
        for line in (4, 7, 9, 12):
            with self.subTest(line=line):
                hints = self.hints_at(line)
                self.assertTrue(hints)
                self.assertEqual(set(hints.values()), {""}, hints)

    def test_the_report_gives_a_survivors_hint_and_says_what_seconds_and_kills_leave_out(self):
        site = next(s for s in mutate.find_sites(HINT_FIXTURE, "f.cpp") if s.line == 2 and s.operator == "constant")
        hint = mutate.equivalence_hint(HINT_FIXTURE, site)
        survived = mutate.Result(site, "`0` -> `1`", "patch", "survived", hint=hint)
        killed = mutate.Result(site, "`0` -> `1`", "patch", "killed", suites=["SliderTest"], hint=hint)
        text = mutate.report([survived, killed], None)
        self.assertEqual(text.count("Hint, check first whether it is equivalent: " + hint), 1, text)
        self.assertLess(text.index("Hint"), text.index("## 2."))
        self.assertIn("pass of every suite", text)
        self.assertIn("only some of the suites", text)


class DrawTest(unittest.TestCase):
    def files(self):
        other = FIXTURE.replace("Layout", "Box")
        texts = {"a.cpp": FIXTURE, "b.cpp": other}
        return list(texts), texts.__getitem__

    def test_a_seed_draws_the_same_sites_and_no_line_twice(self):
        files, read = self.files()
        for weight in ("lines", "sites", "files"):
            with self.subTest(weight=weight):
                first = list(mutate.choose_sites(files, random.Random(5), weight, read))
                again = list(mutate.choose_sites(files, random.Random(5), weight, read))
                other = list(mutate.choose_sites(files, random.Random(6), weight, read))
                self.assertEqual(first, again)
                self.assertNotEqual(first, other)
                keys = [(s.path, s.line) for s in first]
                self.assertEqual(len(keys), len(set(keys)))
                self.assertEqual({s.path for s in first}, {"a.cpp", "b.cpp"})

    def test_generated_bindings_and_ios_code_are_left_out_unless_asked(self):
        with tempfile.TemporaryDirectory() as d:
            root = Path(d)
            for rel in ("e/A.cpp", "e/platform/ios/B.cpp", "e/audio/ios/E.cpp", "e/F.mm",
                        "e/scripting/lua-bindings/auto/C.cpp", "e/D.h"):
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text("")
            saved, mutate.ROOT = mutate.ROOT, root
            try:
                self.assertEqual(mutate.source_files("e"), ["e/A.cpp", "e/audio/ios/E.cpp"])
                self.assertEqual(mutate.source_files("e", headers=True, skip_generated=False, skip_ios=False),
                                 ["e/A.cpp", "e/D.h", "e/audio/ios/E.cpp", "e/platform/ios/B.cpp",
                                  "e/scripting/lua-bindings/auto/C.cpp"])
            finally:
                mutate.ROOT = saved


class RestoreTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = Path(self.dir.name) / "f.cpp"
        self.original = b"int a = 1;\r\nint b = 2;\n"
        self.path.write_bytes(self.original)

    def tearDown(self):
        self.dir.cleanup()

    def test_the_original_comes_back_however_the_block_ends(self):
        def ends_normally():
            pass

        def raises():
            raise ValueError("build broke")

        def interrupted():
            raise KeyboardInterrupt

        def terminated():
            old = signal.signal(signal.SIGTERM, mutate._raise_interrupted)
            try:
                os.kill(os.getpid(), signal.SIGTERM)
            finally:
                signal.signal(signal.SIGTERM, old)

        for body in (ends_normally, raises, interrupted, terminated):
            with self.subTest(body=body.__name__):
                try:
                    with mutate.Mutation(self.path, "mutant", self.dir.name):
                        self.assertEqual(self.path.read_text(), "mutant")
                        body()
                except (ValueError, KeyboardInterrupt, mutate.Interrupted):
                    pass
                self.assertEqual(self.path.read_bytes(), self.original)
                self.assertEqual(mutate.recover(self.dir.name), [])

    def test_a_run_killed_outright_is_restored_from_its_journal(self):
        mutation = mutate.Mutation(self.path, "mutant", self.dir.name)
        mutation.__enter__()  # and never left: the process died
        self.assertEqual(self.path.read_text(), "mutant")
        self.assertEqual(mutate.recover(self.dir.name), [str(self.path)])
        self.assertEqual(self.path.read_bytes(), self.original)
        self.assertEqual(mutate.recover(self.dir.name), [])


class RunTest(unittest.TestCase):
    def test_each_command_is_logged_with_its_status_and_wall_time(self):
        with tempfile.TemporaryDirectory() as d:
            log = Path(d) / "mutate.log"
            self.assertEqual(mutate.run(["sh", "-c", "echo out; exit 3"], log), 3)
            lines = log.read_text().splitlines()
            self.assertRegex(lines[0], r"^\d\d:\d\d:\d\d \$ sh -c echo out; exit 3$")
            self.assertEqual(lines[1], "out")
            self.assertRegex(lines[2], r"^\$ ended with 3 after \d+ s$")
            self.assertEqual(len(lines), 3)


class FakeRunner:
    """builds: True, False, or "warned": the build stops on promoted warnings unless the mutated file
    keeps them warnings."""

    def __init__(self, path, failing=(), builds=True):
        self.path, self.failing, self.builds = path, set(failing), builds
        self.built, self.ran = [], []

    def build_targets(self, targets):
        self.built.append(sorted(targets))
        self.mutated = self.path.read_text()
        if self.builds == "warned":
            return '#pragma GCC diagnostic warning "-Wunused-parameter"' in self.mutated
        return self.builds

    def promoted_warnings(self):
        if self.builds == "warned":
            return mutate.promoted_warnings("a.cpp:3:14: error: unused parameter 'g' [-Werror,-Wunused-parameter]")
        return None

    def failed_suites(self, suites):
        self.ran.append(sorted(suites))
        return sorted(self.failing & set(suites))


class StagesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.root = Path(self.dir.name)
        files = {
            "frameworks/engine/ui/Layout.cpp": FIXTURE,
            "tests/ui/LayoutTest.cpp": "TEST_F(LayoutTest, Places) {}\nTEST(LayoutParameter, Copies) {}\n",
            "tests/ui/ButtonTest.cpp": "TEST(ButtonTest, Clicks) {}\n",
            "tests/scripting/LayoutBindingsTest.cpp": "TEST_P(LayoutBindings, Calls) {}\n",
            "tests/editor-support/ReaderTest.cpp": '#include "ui/Layout.h"\nTEST(Reader, Reads) {}\n',
            "tests/core/NodeTest.cpp": "TEST(NodeTest, Adds) {}\n",
        }
        for rel, text in files.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text)

    def tearDown(self):
        self.dir.cleanup()

    def test_covering_suites_then_the_folder_then_all(self):
        stages = mutate.stages_for("frameworks/engine/ui/Layout.cpp", "all", self.root)
        self.assertEqual(stages, [
            ("covering", ["tesmo_editor_support_tests", "tesmo_scripting_tests", "tesmo_ui_tests"],
             ["LayoutBindings", "LayoutParameter", "LayoutTest", "Reader"]),
            ("folder", ["tesmo_editor_support_tests", "tesmo_scripting_tests", "tesmo_ui_tests"], ["ButtonTest"]),
            ("all", ["tesmo_core_tests", "tesmo_editor_support_tests", "tesmo_scripting_tests", "tesmo_ui_tests"],
             ["NodeTest"]),
        ])
        self.assertEqual([s[0] for s in mutate.stages_for("frameworks/engine/ui/Layout.cpp", "covering", self.root)],
                         ["covering"])

    def test_a_helper_is_covered_by_its_class_test_and_an_untested_file_by_its_folder(self):
        self.assertEqual(mutate.covering("frameworks/engine/ui/LayoutComponent.cpp", self.root),
                         (["LayoutParameter", "LayoutTest"], ["tesmo_ui_tests"], ["tesmo_ui_tests"]))
        self.assertEqual(mutate.covering("frameworks/engine/ui/Slider.cpp", self.root),
                         (["ButtonTest", "LayoutParameter", "LayoutTest"], ["tesmo_ui_tests"], ["tesmo_ui_tests"]))

    def test_parameterised_suites_match_with_their_prefix(self):
        import re
        pattern = re.compile(mutate.suite_regex(["LayoutTest", "Reader"]))
        self.assertTrue(pattern.search("LayoutTest") and pattern.search("Modes/Reader"))
        self.assertFalse(pattern.search("LayoutTestX") or pattern.search("MyReader"))

    def test_outcomes_and_the_source_written_back(self):
        rel = "frameworks/engine/ui/Layout.cpp"
        path = self.root / rel
        site = next(s for s in mutate.find_sites(FIXTURE, rel) if s.operator == "operand-swap")
        cases = [
            (dict(failing={"ButtonTest"}), "killed", "folder", ["ButtonTest"]),
            (dict(failing={"LayoutTest", "NodeTest"}), "killed", "covering", ["LayoutTest"]),
            (dict(failing={"NodeTest"}), "killed", "all", ["NodeTest"]),
            (dict(), "survived", "", []),
            (dict(builds=False), "stillborn", "", []),
            (dict(builds="warned", failing={"LayoutTest"}), "killed", "covering", ["LayoutTest"]),
        ]
        for kwargs, outcome, stage, suites in cases:
            with self.subTest(**kwargs):
                runner = FakeRunner(path, **kwargs)
                result = mutate.try_mutant(site, runner, "all", self.root, self.root)
                self.assertEqual((result.outcome, result.stage, result.suites), (outcome, stage, suites))
                self.assertIn("g.innerHeight - g.height", runner.mutated)
                self.assertEqual(path.read_text(), FIXTURE)
                self.assertIn("+    float y = g.innerHeight - g.height;", result.patch)
                self.assertEqual(bool(result.preamble), kwargs.get("builds") == "warned")
                self.assertEqual(result.hint, "nothing in its block reads `y` after it")
                # What a later group of survivors need not run again: the stages it passed whole.
                whole = runner.ran if outcome == "survived" else runner.ran[:-1]
                self.assertEqual(result.passed, sorted({s for ran in whole for s in ran}))

    def test_only_warnings_made_errors_count_as_a_build_that_warned(self):
        cases = [
            ("a.cpp:3:14: error: unused parameter 'g' [-Werror,-Wunused-parameter]\n1 error generated.",
             ["-Wunused-parameter"]),
            ("a.cpp:3:14: error: unused parameter 'g' [-Werror=unused-parameter]\n"
             "b.cpp:9:2: error: variable 'x' set but not used [-Werror=unused-but-set-variable]",
             ["-Wunused-but-set-variable", "-Wunused-parameter"]),
            ("a.cpp:3:14: error: unused parameter 'g' [-Werror,-Wunused-parameter]\n"
             "a.cpp:5:1: error: use of undeclared identifier 'h'", None),
            ("ld.lld: error: undefined symbol: f()", None),
            ("a.cpp:1:10: fatal error: 'x.h' file not found", None),
            ("ninja: build stopped: subcommand failed.", None),
        ]
        for output, flags in cases:
            with self.subTest(output=output):
                self.assertEqual(mutate.promoted_warnings(output), flags)
        self.assertEqual(mutate.downgrading(["-Wunused-parameter"]),
                         '#pragma GCC diagnostic warning "-Wunused-parameter"\n')


    def test_every_suite_runs_on_the_survivors_together_and_the_failing_one_is_found(self):
        sources = {"frameworks/engine/ui/Layout.cpp": FIXTURE, "frameworks/engine/ui/Button.cpp": FIXTURE,
                   "frameworks/engine/ui/Text.cpp": FIXTURE}
        for rel, text in sources.items():
            (self.root / rel).write_text(text)
        near, rest = ["Reader"], ["ButtonTest", "LayoutBindings", "LayoutParameter", "LayoutTest", "NodeTest"]

        class WholeRunner(FakeRunner):
            """Fails NodeTest while Button.cpp is mutated; records which files each run had mutated and
            whether it ran every suite."""

            def __init__(self, root):
                self.root, self.runs = root, []

            def build_targets(self, targets):
                return True

            def failed_suites(self, suites):
                mutated = [rel.split("/")[-1] for rel in sources if (self.root / rel).read_text() != FIXTURE]
                self.runs.append((mutated, suites))
                return ["NodeTest"] if "Button.cpp" in mutated and "NodeTest" in suites else []

        results = []
        for rel in sources:
            site = next(s for s in mutate.find_sites(FIXTURE, rel) if s.operator == "operand-swap")
            results.append(mutate.Result(site, "", "", "survived"))
        second = next(s for s in mutate.find_sites(FIXTURE, "frameworks/engine/ui/Layout.cpp") if s.operator == "off-by-one")
        results.append(mutate.Result(second, "", "", "survived"))
        runner = WholeRunner(self.root)
        mutate.whole_run(results, runner, self.root, self.root)
        self.assertEqual([(r.site.path.split("/")[-1], r.outcome, r.stage, r.suites) for r in results], [
            ("Layout.cpp", "survived", "all", []),
            ("Button.cpp", "killed", "all", ["NodeTest"]),
            ("Text.cpp", "survived", "all", []),
            ("Layout.cpp", "survived", "all", []),
        ])
        # One mutant a file together, the tests using ui/ first; the failing suite alone finds
        # Button's by halving; the rest run every suite again; the second Layout mutant in a group of
        # its own.
        self.assertEqual(runner.runs, [
            (["Layout.cpp", "Button.cpp", "Text.cpp"], near),
            (["Layout.cpp", "Button.cpp", "Text.cpp"], rest),
            (["Layout.cpp"], ["NodeTest"]),
            (["Button.cpp", "Text.cpp"], ["NodeTest"]),
            (["Button.cpp"], ["NodeTest"]),
            (["Text.cpp"], ["NodeTest"]),
            (["Layout.cpp", "Text.cpp"], near),
            (["Layout.cpp", "Text.cpp"], rest),
            (["Layout.cpp"], near),
            (["Layout.cpp"], rest),
        ])
        for rel, text in sources.items():
            self.assertEqual((self.root / rel).read_text(), text)
        self.assertEqual(mutate.recover(self.root), [])

    def test_no_pass_of_every_suite_starts_after_the_deadline(self):
        (self.root / "frameworks/engine/ui/Layout.cpp").write_text(FIXTURE)
        site = next(s for s in mutate.find_sites(FIXTURE, "frameworks/engine/ui/Layout.cpp") if s.operator == "operand-swap")
        result = mutate.Result(site, "", "", "survived")
        runner = FakeRunner(self.root / site.path, failing={"NodeTest"})
        mutate.whole_run([result], runner, self.root, self.root, deadline=0)
        self.assertEqual((result.outcome, result.stage, runner.ran), ("survived", "all not reached", []))
        self.assertIn("every suite not run", mutate.report([result], None))

    def test_a_run_that_kills_several_credits_each_with_the_suites_it_fails(self):
        sources = {"frameworks/engine/ui/Layout.cpp": "NodeTest", "frameworks/engine/ui/Button.cpp": "ButtonTest",
                   "frameworks/engine/ui/Text.cpp": None}
        for rel in sources:
            (self.root / rel).write_text(FIXTURE)

        class CreditRunner(FakeRunner):
            """Each mutated file fails its own suite, whatever else is mutated."""

            def __init__(self, root):
                self.root = root

            def build_targets(self, targets):
                return True

            def failed_suites(self, suites):
                mutated = {sources[rel] for rel in sources if (self.root / rel).read_text() != FIXTURE}
                return sorted(mutated & set(suites))

        results = [mutate.Result(next(s for s in mutate.find_sites(FIXTURE, rel) if s.operator == "operand-swap"),
                                 "", "", "survived") for rel in sources]
        mutate.whole_run(results, CreditRunner(self.root), self.root, self.root)
        self.assertEqual([(r.outcome, r.suites) for r in results],
                         [("killed", ["NodeTest"]), ("killed", ["ButtonTest"]), ("survived", [])])

    def _survivors(self, passed):
        """Survivors of Layout, Button and Text (one each), with the suites each passed alone."""
        results = []
        for rel, suites in passed.items():
            (self.root / rel).write_text(FIXTURE)
            site = next(s for s in mutate.find_sites(FIXTURE, rel) if s.operator == "operand-swap")
            results.append(mutate.Result(site, "", "", "survived", passed=suites))
        return results

    def test_a_group_skips_what_all_passed_alone_and_runs_the_rest_of_it(self):
        results = self._survivors({"frameworks/engine/ui/Layout.cpp": ["ButtonTest", "LayoutTest", "Reader"],
                                   "frameworks/engine/ui/Button.cpp": ["ButtonTest", "Reader"]})
        runner = FakeRunner(self.root / results[0].site.path)
        mutate.whole_run(results, runner, self.root, self.root)
        # LayoutTest passed by Layout's alone still runs for Button's; NodeTest, which no member
        # passed, needs the core program, and the ui program still builds for the rest.
        self.assertEqual(runner.ran, [["LayoutBindings", "LayoutParameter", "LayoutTest", "NodeTest"]])
        self.assertEqual(runner.built, [["tesmo_core_tests", "tesmo_scripting_tests", "tesmo_ui_tests"]])
        self.assertEqual([(r.outcome, r.stage) for r in results], [("survived", "all"), ("survived", "all")])

    def test_a_suite_failing_the_group_but_no_member_alone_does_not_end_its_pass(self):
        results = self._survivors({"frameworks/engine/ui/Layout.cpp": ["Reader"],
                                   "frameworks/engine/ui/Button.cpp": [],
                                   "frameworks/engine/ui/Text.cpp": []})
        root = self.root

        class PairRunner(FakeRunner):
            """Reader fails while Layout and Text are both mutated; NodeTest while Button is; like
            ctest stopping at its first failure, only the first failing suite is returned."""

            def __init__(self):
                self.runs = []

            def build_targets(self, targets):
                return True

            def failed_suites(self, suites):
                mutated = {rel.split("/")[-1] for rel in ("frameworks/engine/ui/Layout.cpp", "frameworks/engine/ui/Button.cpp",
                                                          "frameworks/engine/ui/Text.cpp")
                           if (root / rel).read_text() != FIXTURE}
                self.runs.append((sorted(mutated), suites))
                fails = {"Reader": {"Layout.cpp", "Text.cpp"} <= mutated, "NodeTest": "Button.cpp" in mutated}
                return [s for s in suites if fails.get(s)][:1]

        runner = PairRunner()
        mutate.whole_run(results, runner, root, root)
        self.assertEqual([(r.outcome, r.stage, r.suites) for r in results],
                         [("survived", "all", []), ("killed", "all", ["NodeTest"]), ("survived", "all", [])])
        self.assertEqual(results[0].unsettled, ["Reader"])
        self.assertIn("failed only with other mutants, or flakily: Reader", mutate.report(results, None))
        every = ["ButtonTest", "LayoutBindings", "LayoutParameter", "LayoutTest", "NodeTest"]
        self.assertEqual(runner.runs, [
            (["Button.cpp", "Layout.cpp", "Text.cpp"], ["Reader"]),
            # Layout's passed Reader alone: only the other two are halved.
            (["Button.cpp", "Text.cpp"], ["Reader"]),
            (["Button.cpp", "Layout.cpp", "Text.cpp"], every),
            # The group's own failure needs no second run: halving starts from it.
            (["Layout.cpp"], ["NodeTest"]),
            (["Button.cpp", "Text.cpp"], ["NodeTest"]),
            (["Button.cpp"], ["NodeTest"]),
            (["Text.cpp"], ["NodeTest"]),
            (["Layout.cpp", "Text.cpp"], ["ButtonTest", "LayoutBindings", "LayoutParameter", "LayoutTest", "NodeTest"]),
        ])

    def test_a_group_that_does_not_build_is_tried_one_by_one(self):
        results = self._survivors({"frameworks/engine/ui/Layout.cpp": [], "frameworks/engine/ui/Button.cpp": []})
        root = self.root

        class ClashRunner(FakeRunner):
            """The two mutants do not build together; Button's fails NodeTest."""

            def __init__(self):
                self.runs = []

            def mutated(self):
                return [rel.split("/")[-1] for rel in (r.site.path for r in results) if (root / rel).read_text() != FIXTURE]

            def build_targets(self, targets):
                return len(self.mutated()) < 2

            def failed_suites(self, suites):
                self.runs.append(self.mutated())
                return ["NodeTest"] if "NodeTest" in suites and "Button.cpp" in self.mutated() else []

        runner = ClashRunner()
        mutate.whole_run(results, runner, root, root)
        self.assertEqual([(r.outcome, r.stage, r.suites) for r in results],
                         [("survived", "all", []), ("killed", "all", ["NodeTest"])])
        self.assertEqual(runner.runs, [["Layout.cpp"], ["Layout.cpp"], ["Button.cpp"], ["Button.cpp"]])
        self.assertEqual(results[0].unsettled, [])
        alone = mutate.Result(results[0].site, "", "", "survived", stage="all",
                              unsettled=["(the group did not build: see the log)"])
        self.assertIn("survived (the group did not build: see the log)", mutate.report([alone], None))

    def test_after_a_kill_the_rest_of_the_group_runs_only_what_had_not_passed_with_it(self):
        results = self._survivors({"frameworks/engine/ui/Layout.cpp": [], "frameworks/engine/ui/Button.cpp": []})
        root = self.root

        class OrderedRunner(FakeRunner):
            """Button's mutant fails NodeTest; like ctest stopping at a failure, the suites before it
            passed and the rest did not run."""

            def __init__(self):
                self.runs = []

            def build_targets(self, targets):
                return True

            def failed_suites(self, suites):
                mutated = [r.site.path.split("/")[-1] for r in results if (root / r.site.path).read_text() != FIXTURE]
                self.runs.append((mutated, suites))
                stop = suites.index("NodeTest") if "Button.cpp" in mutated and "NodeTest" in suites else len(suites)
                self.passed = suites[:stop]
                return suites[stop:stop + 1]

        runner = OrderedRunner()
        mutate.whole_run(results, runner, root, root)
        self.assertEqual([(r.outcome, r.suites) for r in results], [("survived", []), ("killed", ["NodeTest"])])
        self.assertEqual(runner.runs, [
            (["Layout.cpp", "Button.cpp"], ["Reader"]),
            (["Layout.cpp", "Button.cpp"], ["ButtonTest", "LayoutBindings", "LayoutParameter", "LayoutTest", "NodeTest"]),
            (["Layout.cpp"], ["NodeTest"]),
            (["Button.cpp"], ["NodeTest"]),
            # What passed with both planted is not run again for Layout's.
            (["Layout.cpp"], ["NodeTest"]),
        ])

    def test_the_suites_a_ctest_run_passed_are_read_from_its_output(self):
        output = textwrap.dedent("""\
            1/7 Test #348: GLProgramStateTest ...............   Passed    0.80 sec
             3/25 Test #374: Modes/MeshCommandTest ............   Passed    1.51 sec
              2/421 Test #388: ClientProcessTest ....................***Failed   18.82 sec
             4/25 Test #12: SlowTest .........................***Timeout 300.01 sec
            """)
        self.assertEqual(mutate.passed_suites(output), ["GLProgramStateTest", "Modes/MeshCommandTest"])

    def test_a_log_holding_bytes_that_are_no_utf8_is_read_from_its_mark(self):
        with tempfile.TemporaryDirectory() as folder:
            log = Path(folder) / "log"
            log.write_bytes(b"before\n1/1 Test #1: HexTest .....   Passed\n\xf0\x28 \xff\n")
            read = mutate.read_log_from(log, len(b"before\n"))
        self.assertTrue(read.startswith("1/1 Test #1: HexTest"))
        self.assertEqual(mutate.passed_suites(read), ["HexTest"])


if __name__ == "__main__":
    unittest.main()
