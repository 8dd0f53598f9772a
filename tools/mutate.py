#!/usr/bin/env python3
"""Plants seeded mutations in the sources of one folder, one at a time, and reports those the tests miss.

Each mutant is a small fault a developer could make: a comparison flipped or off by one, the operands
of a subtraction or division swapped, a field read as its sibling (x for y, width for height), a
statement dropped, a function returning at its start, a constant changed, a condition negated. For
each one the tool writes the mutant into the source, rebuilds the test programs of the suites that
cover the file (those of the test files named after it or including its header) and runs them; the
first failing suite kills the mutant; a survivor then runs its neighbours, the rest of the suites of
the programs already built for it and of its folder's test program. The survivors of those then run
every suite they did not pass alone, several at once (one mutant a file), the tests using their
folders first, and a suite failing there is traced to its mutant by halving the group with that suite
alone; each kill is credited with the suites its mutant fails alone, and a suite no member fails alone
is set aside so the rest still run. That stage stops starting passes once `--all-minutes` (60) are spent, and names the mutants it
did not reach. (`--scope folder` stops after the neighbours; `--scope covering` after the covering
suites.) A mutant no suite kills is a survivor and is reported with its patch, and with a hint when
its text suggests nothing can see the change (a value written over before it is read, a value nothing
reads, a log line's text): a guess to check first, before writing a test for it. A mutant whose build
fails only on warnings made errors (a parameter it leaves unused) is built again with those
warnings kept warnings in its file: it is a fault that compiles. The source is always written back, also on Ctrl-C or a termination
signal; a run killed outright leaves a journal in the build folder from which the next run restores
the file first.

Kills are checked once more at the end: the suites that killed are run on the restored tree, and a
kill by a suite that fails there too is reported as inconclusive (a flaky suite, not the mutant).

A developer's tool, not a CI stage. Example:
    tools/mutate.py frameworks/engine/ui --sites 10 --seed 7 --build build/asan -j 3
    tools/mutate.py frameworks/engine/core frameworks/engine/actions   # 10 sites each, one whole run
    tools/mutate.py frameworks/engine/ui --sites 10 --list        # show the sites, build nothing
"""

import argparse
import contextlib
import dataclasses
import difflib
import hashlib
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# ---------------------------------------------------------------------------------------------------
# Finding the code of a source: comments, string and character literals and preprocessor lines are
# blanked (same length, so columns still line up with the original text) before any operator looks.


def code_mask(text):
    """Returns the text's lines with comments, literals and preprocessor lines blanked by spaces."""
    out = []
    i, n = 0, len(text)
    state = "code"  # code, block (comment), line (comment), string, char, raw, pre (processor)
    raw_end = ""
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            if state == "line":
                state = "code"
            elif state == "pre" and not (i > 0 and text[i - 1] == "\\"):
                state = "code"
            at_line_start = True
            i += 1
            continue
        if state == "code":
            if at_line_start and c == "#":
                state = "pre"
                out.append(" ")
            elif text.startswith("//", i):
                state = "line"
                out.append(" ")
            elif text.startswith("/*", i):
                state = "block"
                out.append("  ")
                i += 2
                at_line_start = False
                continue
            elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
                m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
                if m:
                    state = "raw"
                    raw_end = ")" + m.group(1) + '"'
                    out.append(" " * m.end())
                    i += m.end()
                    at_line_start = False
                    continue
                out.append(c)
            elif c == '"':
                state = "string"
                out.append(" ")
            elif c == "'" and not (i > 0 and text[i - 1].isalnum()):  # not a digit separator (1'000)
                state = "char"
                out.append(" ")
            else:
                out.append(c)
            if not c.isspace():
                at_line_start = False
        elif state in ("string", "char"):
            if c == "\\" and i + 1 < n and text[i + 1] != "\n":
                out.append("  ")
                i += 2
                continue
            if (state == "string" and c == '"') or (state == "char" and c == "'"):
                state = "code"
            out.append(" ")
        elif state == "block":
            if text.startswith("*/", i):
                state = "code"
                out.append("  ")
                i += 2
                continue
            out.append(" ")
        elif state == "raw":
            if text.startswith(raw_end, i):
                state = "code"
                out.append(" " * len(raw_end))
                i += len(raw_end)
                continue
            out.append(" ")
        else:  # line comment, preprocessor line
            out.append(" ")
        i += 1
    return "".join(out).split("\n")


# ---------------------------------------------------------------------------------------------------
# Mutation sites. A site replaces the text between two columns of one line, or (insert) adds a line
# after it, or (drop) removes the line.


@dataclasses.dataclass(frozen=True)
class Site:
    path: str  # relative to the repository
    line: int  # 0-based
    start: int
    end: int
    replacement: str
    operator: str
    kind: str = "replace"  # replace, insert (a line after `line`), drop (the line)

    def describe(self, lines):
        if self.kind == "drop":
            return f"drop `{lines[self.line].strip()}`"
        if self.kind == "insert":
            return f"insert `{self.replacement.strip()}` after line {self.line + 1}"
        return f"`{lines[self.line][self.start:self.end]}` -> `{self.replacement}`"


def apply_site(text, site):
    lines = text.split("\n")
    line = lines[site.line]
    if site.kind == "replace":
        lines[site.line] = line[: site.start] + site.replacement + line[site.end :]
    elif site.kind == "insert":
        lines.insert(site.line + 1, site.replacement)
    elif site.kind == "drop":
        del lines[site.line]
    return "\n".join(lines)


def patch_of(original, mutant, path):
    return "".join(
        difflib.unified_diff(
            original.splitlines(True), mutant.splitlines(True), f"a/{path}", f"b/{path}", n=2
        )
    )


FLIP = {"<": ">=", ">": "<=", "<=": ">", ">=": "<", "==": "!=", "!=": "=="}
OFF_BY_ONE = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
ARITH = {"+": "-", "-": "+", "*": "/", "/": "*", "+=": "-=", "-=": "+="}
LOGIC = {"&&": "||", "||": "&&"}
# Binary operators written with a space each side (the project's format); templates, shifts, arrows
# and pointer declarations are not.
BINARY_OP = re.compile(r"(?<= )(<=|>=|==|!=|&&|\|\||\+=|-=|<|>|\+|-|\*|/)(?= )")
TERM = r"(?:[A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*(?:\(\))?|\d+(?:\.\d+)?[fF]?)"
SWAP_OPERANDS = re.compile(rf"(?<![\w.>:)\]])({TERM}) ([-/]) ({TERM})(?![\w.(\[])")
HIGHER_PRECEDENCE = ("*", "/", "%", "->", ".", "(", "[")
FIELD = re.compile(r"(?<=[.>])(x|y)\b|\b(\w*?)(width|Width|height|Height)\b|\b(\w*[a-z])(X|Y)\b")
FIELD_SWAP = {"x": "y", "y": "x", "width": "height", "height": "width", "Width": "Height",
              "Height": "Width", "X": "Y", "Y": "X"}
INT = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)([uU]?[lL]{0,2})(?![\w.'])")
FLOAT = re.compile(r"(?<![\w.])(\d+\.\d*(?:[eE][-+]?\d+)?|\d+[eE][-+]?\d+)([fF]?)(?![\w.])")
BOOL = re.compile(r"\b(true|false)\b")
IF = re.compile(r"\b(if|while) \(")
KEYWORDS = {"return", "break", "continue", "goto", "throw", "case", "default", "if", "else", "for",
            "while", "do", "switch", "using", "typedef", "namespace", "template", "class", "struct",
            "enum", "public", "private", "protected", "friend", "static", "const", "constexpr",
            "auto", "inline", "virtual", "explicit", "extern", "co_return", "co_await", "operator",
            "static_assert", "new", "sizeof", "typename", "union", "volatile", "register"}
EXPRESSION_STATEMENT = re.compile(
    r"^(?:\+\+|--)?(?P<head>[A-Za-z_][\w]*(?:::[A-Za-z_]\w*)*)"
    r"(?:\s*(?:\.|->)\s*[A-Za-z_]\w*|\[[^\]]*\])*\s*(?:\(|=(?!=)|[-+*/|&^%]=|<<=|>>=|\+\+|--)"
)
VOID_FUNCTION = re.compile(r"^(?:static |inline )*void [\w:~]+\(")
BOOL_FUNCTION = re.compile(r"^(?:static |inline )*bool [\w:~]+\(")


def balanced(s):
    depth = 0
    for c in s:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return False
    return depth == 0


def _previous_code(masked, index):
    for j in range(index - 1, -1, -1):
        s = masked[j].strip()
        if s:
            return s
    return ""


def _constant_sites(path, i, code):
    sites = []
    floats = [(m.start(), m.end()) for m in FLOAT.finditer(code)]
    for m in FLOAT.finditer(code):
        value = float(m.group(1))
        new = "1.0" if value == 0 else repr(value * 2)
        sites.append(Site(path, i, m.start(1), m.end(1), new, "constant"))
    for m in INT.finditer(code):
        if any(a <= m.start() < b for a, b in floats):
            continue
        digits = m.group(1)
        value = int(digits, 16) if digits[:2].lower() == "0x" else int(digits, 10 if digits == "0" or digits[0] != "0" else 8)
        new = {0: "1", 1: "0"}.get(value, str(value + 1))
        if digits[:2].lower() == "0x":
            new = hex(value + 1)
        sites.append(Site(path, i, m.start(1), m.end(1), new, "constant"))
    for m in BOOL.finditer(code):
        sites.append(Site(path, i, m.start(), m.end(), "false" if m.group(1) == "true" else "true", "constant"))
    return sites


def _operator_sites(path, i, code, line):
    sites = []
    for m in BINARY_OP.finditer(code):
        op = m.group(1)
        if op in FLIP:
            sites.append(Site(path, i, m.start(), m.end(), FLIP[op], "comparison-flip"))
        if op in OFF_BY_ONE:
            sites.append(Site(path, i, m.start(), m.end(), OFF_BY_ONE[op], "off-by-one"))
        if op in LOGIC:
            sites.append(Site(path, i, m.start(), m.end(), LOGIC[op], "logic-swap"))
        if op in ARITH:
            # A binary operator, not a pointer declaration: something computed stands on its left.
            left = code[: m.start()].rstrip()
            if left and (left[-1].isalnum() or left[-1] in "_)]"):
                sites.append(Site(path, i, m.start(), m.end(), ARITH[op], "arithmetic"))
    for m in SWAP_OPERANDS.finditer(code):
        before = code[: m.start()].rstrip()
        after = code[m.end() :].lstrip()
        if before.endswith(("*", "/", "%", "-", "!", "~", "&")) or after.startswith(HIGHER_PRECEDENCE):
            continue
        if m.group(1) == m.group(3):
            continue
        sites.append(Site(path, i, m.start(), m.end(), f"{m.group(3)} {m.group(2)} {m.group(1)}", "operand-swap"))
    for m in FIELD.finditer(code):
        if m.group(1):
            sites.append(Site(path, i, m.start(1), m.end(1), FIELD_SWAP[m.group(1)], "field-swap"))
        elif m.group(3):
            sites.append(Site(path, i, m.start(3), m.end(3), FIELD_SWAP[m.group(3)], "field-swap"))
        elif m.group(5):
            sites.append(Site(path, i, m.start(5), m.end(5), FIELD_SWAP[m.group(5)], "field-swap"))
    for m in IF.finditer(code):
        open_at = m.end() - 1
        depth = 0
        for j in range(open_at, len(code)):
            depth += {"(": 1, ")": -1}.get(code[j], 0)
            if depth == 0:
                inner = code[open_at + 1 : j]
                if ";" in inner or re.search(r"(?<![=!<>])=(?!=)", inner):
                    break  # a declaration or an init-statement: negating it does not compile
                # The original text: the mask blanked its literals.
                sites.append(Site(path, i, open_at + 1, j, f"!({line[open_at + 1 : j]})", "negate-condition"))
                break
    return sites


def _statement_sites(path, i, masked, line):
    code = masked[i]
    s = code.strip()
    if not code.startswith((" ", "\t")) or not s.endswith(";") or not balanced(s):
        return []
    m = EXPRESSION_STATEMENT.match(s)
    if not m or m.group("head").split("::")[0] in KEYWORDS:
        return []
    if s.count(";") != 1 or not _previous_code(masked, i).endswith((";", "{", "}", ":")):
        return []
    if line.strip() != s:  # a comment shares the line: keep it simple, skip
        return []
    return [Site(path, i, 0, 0, "", "drop-statement", "drop")]


def _early_return_sites(path, i, masked):
    code = masked[i]
    kind = "void" if VOID_FUNCTION.match(code) else "bool" if BOOL_FUNCTION.match(code) else None
    if not kind:
        return []
    # The body opens on this line or the first line that opens a brace at the start of the line.
    for j in range(i, min(i + 8, len(masked))):
        s = masked[j].rstrip()
        if s.endswith((";", "}")) or (j > i and s[:1] not in ("", " ", "\t", "{")):
            return []  # a declaration, a body on one line, or the next definition
        if s.endswith("{"):
            if j + 1 < len(masked) and masked[j + 1].strip() == "}":
                return []  # already empty
            nxt = masked[j + 1] if j + 1 < len(masked) else ""
            indent = nxt[: len(nxt) - len(nxt.lstrip())] or "    "
            returns = ["return;"] if kind == "void" else ["return false;", "return true;"]
            return [Site(path, j, 0, 0, indent + r, "early-return", "insert") for r in returns]
    return []


def find_sites(text, path):
    """Every mutation site of a C++ source, in line order."""
    masked = code_mask(text)
    lines = text.split("\n")
    sites = []
    for i, code in enumerate(masked):
        if not code.strip():
            continue
        sites += _operator_sites(path, i, code, lines[i])
        sites += _constant_sites(path, i, code)
        sites += _statement_sites(path, i, masked, lines[i])
        sites += _early_return_sites(path, i, masked)
    return sites


# ---------------------------------------------------------------------------------------------------
# Hints of equivalence: a survivor the tests cannot kill because it changes nothing a caller sees.
# Guesses from the text alone, for the reader to check first, never proof.

LOG_CALL = re.compile(r"(?<![\w.>])(?:log|printf|fprintf|logUnloadedReference|\w*Log\w*)\s*\($")
ASSIGNMENT = re.compile(r"^\s*(?P<target>[A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*)\s*(?P<op>=(?!=)|[-+*/|&^%]=)")
DECLARATION = re.compile(
    r"^\s*(?:const |constexpr |static |auto )*(?!return\b|delete\b|throw\b|co_return\b)"
    r"[A-Za-z_][\w:]*(?:<[^;=]*>)?[\s*&]+(?P<target>[A-Za-z_]\w*)\s*(?P<op>=(?!=)|\{|\()"
)
LEAVES_BLOCK = re.compile(r"\b(?:return|break|continue|goto|throw|co_return)\b")


def _inside_log_call(code, column):
    """Whether the column lies inside the parentheses of a logging call on the line."""
    depth_opens = []
    for i, c in enumerate(code[:column]):
        if c == "(":
            depth_opens.append(i)
        elif c == ")" and depth_opens:
            depth_opens.pop()
    return any(LOG_CALL.search(code[: at + 1]) for at in depth_opens)


def _statement_target(code):
    """(target, column after its = or brace, whether it is declared here) of an assignment or a
    declaration with a value on the line; None for any other statement."""
    for pattern, declared in ((DECLARATION, True), (ASSIGNMENT, False)):
        m = pattern.match(code)
        if m and code.rstrip().endswith(";"):
            return m.group("target"), m.end("op"), declared
    return None


def _next_use(masked, line, target, declared):
    """What the block of the line does next with the target: "assigned" (written again, at the
    line's own depth, before any read), "read", "none" (the block ends first) or "unsure" (the
    flow may leave first to where it is read, or a call may read a member)."""
    name = re.compile(r"(?<![\w.>])" + re.escape(target) + r"(?!\w)")
    member = "." in target or "->" in target or target.startswith("_")
    depth = 0
    for code in masked[line + 1 :]:
        found = name.search(code)
        if found:
            after = code[found.end() :]
            if depth == 0 and re.match(r"\s*=(?!=)", after) and not name.search(after):
                return "assigned"
            return "read"
        for c in code:
            depth += {"{": 1, "}": -1}.get(c, 0)
            if depth < 0:
                return "none"
        if (not declared and LEAVES_BLOCK.search(code)) or (member and re.search(r"\w\s*\(", code)):
            return "unsure"
    return "none"


def equivalence_hint(text, site):
    """Why the mutant may be equivalent (a change nothing can see), when the text suggests it; ""
    otherwise. A guess: the reader checks it before writing a test for the survivor."""
    masked = code_mask(text)
    code = masked[site.line]
    if site.kind == "insert":
        return ""
    column = 0 if site.kind == "drop" else site.start
    logging = code.strip() and _inside_log_call(code, len(code.rstrip()) if site.kind == "drop" else column)
    if logging and (site.kind == "drop" or _inside_log_call(code, column)):
        return "it changes only what a log line says"
    statement = _statement_target(code)
    if statement is None:
        return ""
    target, value_at, declared = statement
    if site.kind == "replace" and site.start < value_at:
        return ""  # it changes the target, not the value
    use = _next_use(masked, site.line, target, declared)
    if use == "assigned":
        return f"`{target}` is assigned again before it is read in this block"
    if use == "none" and declared:
        return f"nothing in its block reads `{target}` after it"
    return ""


# ---------------------------------------------------------------------------------------------------
# Choosing files and sites.

GENERATED = ("scripting/lua-bindings/auto/",)
# The device glue of platform/ios, which a Linux run barely reaches; the sound engine in audio/ios is
# the one every platform runs.
IOS = ("platform/ios/",)


def source_files(folder, headers=False, skip_generated=True, skip_ios=True):
    folder = Path(folder)
    if not folder.is_absolute():
        folder = ROOT / folder
    suffixes = (".cpp", ".cc", ".h", ".hpp") if headers else (".cpp", ".cc")  # never Objective-C
    files = [folder] if folder.is_file() else sorted(p for p in folder.rglob("*") if p.suffix in suffixes)
    chosen = []
    for p in files:
        rel = p.resolve().relative_to(ROOT).as_posix()
        if skip_generated and any(g in rel for g in GENERATED):
            continue
        if skip_ios and any(t in rel for t in IOS):
            continue
        chosen.append(rel)
    return chosen


def read_source(path):
    return Path(path).read_bytes().decode("utf-8")


def choose_sites(files, rng, weight="lines", read=lambda rel: read_source(ROOT / rel)):
    """Yields sites in a seeded order, no line twice. `lines`: each line with a site is equally likely
    (a file is drawn in proportion to its mutable lines); `sites`: each site equally likely; `files`:
    each file equally likely, then a line in it."""
    by_file = {}
    for rel in files:
        by_line = {}
        for site in find_sites(read(rel), rel):
            by_line.setdefault(site.line, []).append(site)
        if by_line:
            by_file[rel] = by_line
    if weight == "sites":
        pool = [s for by_line in by_file.values() for sites in by_line.values() for s in sites]
        rng.shuffle(pool)
        seen = set()
        for s in pool:
            if (s.path, s.line) not in seen:
                seen.add((s.path, s.line))
                yield s
        return
    keys = [(rel, line) for rel, by_line in by_file.items() for line in sorted(by_line)]
    if weight == "lines":
        rng.shuffle(keys)
        for rel, line in keys:
            yield rng.choice(by_file[rel][line])
        return
    remaining = {rel: sorted(by_line) for rel, by_line in by_file.items()}
    while remaining:
        rel = rng.choice(sorted(remaining))
        line = remaining[rel].pop(rng.randrange(len(remaining[rel])))
        if not remaining[rel]:
            del remaining[rel]
        yield rng.choice(by_file[rel][line])


# ---------------------------------------------------------------------------------------------------
# Writing a mutant and always writing the original back.


class Interrupted(BaseException):
    pass


def _raise_interrupted(signum, frame):
    raise Interrupted(signal.Signals(signum).name)


class Mutation:
    """Context manager: writes `mutant` into `path` and the original back on leaving, whatever ends the
    block. The original also goes to a journal in `journal_dir`, from which `recover` restores a file
    whose run was killed before it could."""

    def __init__(self, path, mutant, journal_dir):
        self.path = Path(path)
        self.mutant = mutant
        digest = hashlib.sha1(str(self.path).encode()).hexdigest()[:12]
        self.journal = Path(journal_dir) / f"mutate-journal-{digest}.json"
        self.original = None

    def __enter__(self):
        original = self.path.read_bytes()
        self.journal.parent.mkdir(parents=True, exist_ok=True)
        self.journal.write_text(json.dumps({"path": str(self.path), "original": original.decode("utf-8")}))
        self.original = original
        try:
            self.path.write_bytes(self.mutant.encode("utf-8"))
        except BaseException:
            self.restore()
            raise
        return self

    def restore(self):
        if self.original is not None:
            self.path.write_bytes(self.original)
            if self.path.read_bytes() != self.original:
                raise RuntimeError(f"could not restore {self.path}")
            self.original = None
            self.journal.unlink(missing_ok=True)

    def __exit__(self, *exc):
        # Signals wait until the original is back.
        old = {s: signal.signal(s, signal.SIG_IGN) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
        try:
            self.restore()
        finally:
            for s, h in old.items():
                signal.signal(s, h)
        return False


def recover(journal_dir):
    """Restores the files a killed run left mutated; returns their paths (none: an empty list)."""
    restored = []
    for journal in sorted(Path(journal_dir).glob("mutate-journal-*.json")):
        entry = json.loads(journal.read_text())
        Path(entry["path"]).write_bytes(entry["original"].encode("utf-8"))
        journal.unlink()
        restored.append(entry["path"])
    return restored


# ---------------------------------------------------------------------------------------------------
# Which suites cover a source: those of the test files named after it (XTest.cpp, XBindingsTest.cpp)
# or including its header, then the rest of its folder's test program, then every suite.

SUITE = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,", re.M)


def test_files(root=ROOT):
    return sorted((root / "tests").rglob("*Test.cpp"))


def program_of(test_file, root=ROOT):
    folder = test_file.relative_to(root / "tests").parts[0]
    return "tesmo_" + folder.replace("-", "_") + "_tests"


def suites_of(test_file):
    return sorted(set(SUITE.findall(test_file.read_text(errors="replace"))))


def covering(rel, root=ROOT):
    """Returns (suites covering `rel`, their programs, the programs of its mirror test folder)."""
    source = Path(rel)
    stem = source.stem
    include = re.compile(rf'#include\s+[<"](?:[^">]*/)?{re.escape(stem)}\.h[">]')
    suites, programs = set(), set()
    for f in test_files(root):
        text = f.read_text(errors="replace")
        tested = f.stem[: -len("Test")] if f.stem.endswith("Test") else f.stem
        # XTest.cpp, XBindingsTest.cpp; and the test of a class whose helper this is (Bundle3DJson.cpp
        # by Bundle3DTest.cpp)
        named = f.stem.startswith(stem) or (len(tested) >= 4 and stem.startswith(tested))
        if named or include.search(text):
            found = suites_of(f)
            if found:
                suites.update(found)
                programs.add(program_of(f, root))
    parts = source.parts
    mirror = set()
    if "engine" in parts:
        top = parts[parts.index("engine") + 1]
        if (root / "tests" / top).is_dir():
            mirror.add("tesmo_" + top.replace("-", "_") + "_tests")
    if not suites:  # no test names the file: its folder's program covers it
        suites, programs = set(suites_of_programs(mirror, root)), set(mirror)
    return sorted(suites), sorted(programs), sorted(mirror)


def all_programs(root=ROOT):
    return sorted({program_of(f, root) for f in test_files(root)})


def suites_of_programs(programs, root=ROOT):
    return sorted({s for f in test_files(root) if program_of(f, root) in programs for s in suites_of(f)})


def programs_of_suites(suites, root=ROOT):
    wanted = set(suites)
    return sorted({program_of(f, root) for f in test_files(root) if wanted & set(suites_of(f))})


def suite_regex(suites):
    # A parameterised suite is listed as Prefix/Suite.
    return "(^|/)(" + "|".join(sorted(suites)) + ")$"


# ---------------------------------------------------------------------------------------------------
# Building and testing.



def read_log_from(log, mark):
    """The log from byte `mark` on; a test's output may hold any bytes, so what is not UTF-8 is
    replaced rather than stopping the run."""
    with open(log, "rb") as f:
        f.seek(mark)
        return f.read().decode("utf-8", errors="replace")


def run(cmd, log, timeout=None):
    """Runs cmd in its own process group, appending its output to log; returns the exit status (None
    when it ran out of time). The whole group ends with it, also on an interruption."""
    with open(log, "a") as out:
        out.write(time.strftime("%H:%M:%S ") + "$ " + " ".join(cmd) + "\n")
        out.flush()
        begin = time.monotonic()
        proc = subprocess.Popen(cmd, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        status = None
        try:
            status = proc.wait(timeout=timeout)
            return status
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            return None
        except BaseException:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise
        finally:
            # Where a run's time goes: each build and test command with its wall time.
            out.write(f"$ ended with {status} after {time.monotonic() - begin:.0f} s\n")


class Runner:
    def __init__(self, build, jobs, timeout, log):
        self.build = str(build)
        self.jobs = str(jobs)
        self.timeout = str(timeout)
        self.log = log

    def build_targets(self, targets):
        self.build_mark = Path(self.log).stat().st_size if Path(self.log).exists() else 0
        return run(["cmake", "--build", self.build, "-j", self.jobs, "--target", *targets], self.log) == 0

    def promoted_warnings(self):
        """The warnings that stopped the last build as errors, when nothing else did (else None)."""
        return promoted_warnings(read_log_from(self.log, getattr(self, "build_mark", 0)))

    def failed_suites(self, suites):
        """Runs the suites, stopping at the first failure; returns the failed ones ([] when all pass)
        and keeps those that passed before the stop in `passed`."""
        self.passed = []
        if not suites:
            return []
        mark = Path(self.log).stat().st_size if Path(self.log).exists() else 0
        status = run(["ctest", "--test-dir", self.build, "-R", suite_regex(suites), "-j", self.jobs,
                      "--timeout", self.timeout, "--stop-on-failure", "--no-tests=error",
                      "--output-on-failure"], self.log)
        out = read_log_from(self.log, mark)
        self.passed = passed_suites(out)
        if status == 0:
            return []
        failed = re.findall(r"^\s*\d+ - (\S+) \((?:Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception|[^)]*)\)", out, re.M)
        return sorted(set(failed)) or ["(ctest failed: see the log)"]


PASSED_LINE = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s+Passed\b", re.M)


def passed_suites(ctest_output):
    """The suites a ctest run reports passed."""
    return sorted(set(PASSED_LINE.findall(ctest_output)))


ERROR_LINE = re.compile(r"(?:^|: )(?:fatal )?error: (.*)$", re.M)
PROMOTED = re.compile(r"\[-Werror(?:,-W|=)([\w+-]+)\]")


def promoted_warnings(build_output):
    """The warnings (as -Wname) that a build's errors are made of, when each is a warning that
    -Werror made an error; None when any error is a real one (or there is none)."""
    flags = set()
    errors = ERROR_LINE.findall(build_output)
    for message in errors:
        promoted = PROMOTED.search(message)
        if not promoted:
            return None
        flags.add("-W" + promoted.group(1))
    return sorted(flags) or None


def downgrading(flags):
    """Lines that keep those warnings warnings in one file despite -Werror (GCC and clang alike)."""
    return "".join(f'#pragma GCC diagnostic warning "{flag}"\n' for flag in flags)


@dataclasses.dataclass
class Result:
    site: Site
    description: str
    patch: str
    outcome: str  # killed, survived, stillborn (did not build), inconclusive
    stage: str = ""
    suites: list = dataclasses.field(default_factory=list)
    seconds: float = 0.0
    # The suites the mutant passed alone, before every suite ran: a group of survivors skips those
    # every member passed.
    passed: list = dataclasses.field(default_factory=list)
    # Suites that failed in a group of survivors but for none of them alone (left out after).
    unsettled: list = dataclasses.field(default_factory=list)
    # Put before the mutant so that a warning it causes (a parameter no longer used) stays a warning:
    # such a mutant is a fault that compiles, not one that does not build.
    preamble: str = ""
    # Why the mutant may be equivalent, when the text suggests it ("" otherwise).
    hint: str = ""

    def mutant(self, original):
        return self.preamble + apply_site(original, self.site)


def stages_for(rel, scope, root=ROOT):
    """The stages of suites run on a mutant of `rel`: (name, programs to build, suites to run)."""
    suites, programs, mirror = covering(rel, root)
    stages = [("covering", programs, suites)]
    if scope in ("folder", "all"):
        rest = sorted(set(suites_of_programs(set(mirror), root)) - set(suites))
        stages.append(("folder", sorted(set(programs) | set(mirror)), rest))
    if scope == "all":
        everything = all_programs(root)
        done = set(suites) | {s for st in stages[1:] for s in st[2]}
        stages.append(("all", everything, sorted(set(suites_of_programs(set(everything), root)) - done)))
    return [s for s in stages if s[2]]


def build_mutant(runner, targets, result, mutation):
    """Builds the targets with the mutant planted; a build stopped only by warnings made errors is
    built again with those warnings kept warnings in the mutated file."""
    if runner.build_targets(targets):
        return True
    flags = None if result.preamble else runner.promoted_warnings()
    if not flags:
        return False
    result.preamble = downgrading(flags)
    mutation.path.write_bytes(result.mutant(mutation.original.decode("utf-8")).encode("utf-8"))
    return runner.build_targets(targets)


def try_mutant(site, runner, scope, journal_dir, root=ROOT):
    path = root / site.path
    original = read_source(path)
    mutant = apply_site(original, site)
    result = Result(site, site.describe(original.split("\n")), patch_of(original, mutant, site.path), "survived",
                    hint=equivalence_hint(original, site))
    begin = time.monotonic()
    with Mutation(path, mutant, journal_dir) as mutation:
        built = set()
        for name, programs, suites in stages_for(site.path, scope, root):
            needed = sorted(set(programs) - built)
            if needed and not build_mutant(runner, needed, result, mutation):
                result.outcome = "stillborn"
                break
            built.update(needed)
            failed = runner.failed_suites(suites)
            if failed:
                result.outcome, result.stage, result.suites = "killed", name, failed
                break
            result.passed = sorted(set(result.passed) | set(suites))
    result.seconds = time.monotonic() - begin
    return result


def near_suites(paths, root=ROOT):
    """The suites of the test files that include a header of the mutated files' folders: the code
    nearest the mutants, where a kill is likeliest, so they run first."""
    folders = sorted({Path(p).parent.name for p in paths})
    include = re.compile(r'#include\s+[<"](?:' + "|".join(map(re.escape, folders)) + r")/")
    return {s for f in test_files(root) if include.search(f.read_text(errors="replace")) for s in suites_of(f)}


def whole_run(results, runner, journal_dir, root=ROOT, deadline=None):
    """Runs every suite on the mutants that survived their covering suites, several at once: one
    mutant a file is planted together. The suites every member of the group already passed alone are
    not run again, and those of the tests using the mutated folders run first: the pass stops at its
    first failure. When a suite fails, the mutants that fail it are found by halving the group (less
    those that passed it alone) with that suite alone; they are killed, and the rest run the suites
    that had not passed with them planted. A suite that fails the group but no member alone (two mutants that fail only together, or
    a flaky suite) is noted on the group and left out of its later passes, so the others still run.
    (Two mutants that hide each other's fault both survive: rare, and the price of one run of every
    suite for a group instead of one for each mutant.) No pass starts after `deadline`
    (time.monotonic()); the mutants it leaves are marked with the stage "all not reached"."""
    groups, pending = [], [r for r in results if r.outcome == "survived"]
    while pending:
        group, files = [], set()
        for r in pending:
            if r.site.path not in files:
                group.append(r)
                files.add(r.site.path)
        pending = [r for r in pending if r not in group]
        groups.append(group)
    every_suite = suites_of_programs(set(all_programs(root)), root)

    def failing(group, programs, batches, together=None):
        """Builds the programs with the group planted and runs the batches of suites in turn, up to
        the first that fails; returns its failed suites, and adds those that passed to `together`."""
        with contextlib.ExitStack() as stack:
            for r in group:
                path = root / r.site.path
                stack.enter_context(Mutation(path, r.mutant(read_source(path)), journal_dir))
            if not runner.build_targets(programs):
                return ["(the group did not build: see the log)"]
            for suites in batches:
                failed = runner.failed_suites(suites)
                if together is not None:
                    together.update(getattr(runner, "passed", ()))
                if failed:
                    return failed
            return []

    def culprits(group, suites, known=None):
        """The mutants of the group that fail some of the suites alone, each with the suites it fails
        alone: a suite failed by the group is not every member's kill. `known`: what the group itself
        failed of them, when that was just run."""
        failed = known or failing(group, programs_of_suites(suites, root), [suites])
        if not failed:
            return []
        if len(group) == 1:
            return [(group[0], failed)]
        half = len(group) // 2
        return culprits(group[:half], suites) + culprits(group[half:], suites)

    for group in groups:
        # Suites that failed the group but no member alone, and suites that passed with the group
        # (or more of it) planted: a later pass of what is left of the group skips both.
        unsettled, together = set(), set()
        while group:
            if deadline is not None and time.monotonic() > deadline:
                for r in group:
                    r.stage = "all not reached"
                break
            passed_by_all = set.intersection(*(set(r.passed) for r in group))
            left = [s for s in every_suite if s not in passed_by_all | unsettled | together]
            near = near_suites([r.site.path for r in group], root)
            batches = [b for b in ([s for s in left if s in near], [s for s in left if s not in near]) if b]
            failed = failing(group, programs_of_suites(left, root), batches, together) if batches else []
            if failed and failed[0].startswith("("):
                if len(group) > 1:
                    # Each built alone before: the members are tried one by one.
                    groups += [[r] for r in group]
                else:
                    group[0].stage, group[0].unsettled = "all", failed
                break
            suspects = [r for r in group if not set(failed) <= set(r.passed)]
            found = culprits(suspects, failed, failed if suspects == group else None) if failed and suspects else []
            for r, suites in found:
                r.outcome, r.stage, r.suites = "killed", "all", suites
            if failed and not found:
                unsettled |= set(failed)
                for r in group:
                    r.unsettled = sorted(unsettled)
                continue
            if not failed:
                for r in group:
                    r.stage = "all"
                break
            group = [r for r in group if r.outcome != "killed"]


def report(results, out):
    counts = {}
    for r in results:
        counts[r.outcome] = counts.get(r.outcome, 0) + 1
    lines = ["# Mutants", "", ", ".join(f"{k}: {v}" for k, v in sorted(counts.items())), "",
             "The seconds shown for a mutant are those of its own stages: the pass of every suite, which "
             "runs the survivors together, is left out. The suites run stop at their first failure, so a "
             "kill may name only some of the suites that fail its mutant.", ""]
    for n, r in enumerate(results, 1):
        s = r.site
        where = f"{s.path}:{s.line + 1}"
        what = f"{r.outcome}" + (f" at {r.stage} by {', '.join(r.suites)}" if r.suites else "")
        if r.stage == "all not reached":
            what += " (every suite not run: --all-minutes spent)"
        if r.unsettled and r.outcome == "survived":
            what += (f" ({r.unsettled[0][1:-1]})" if r.unsettled[0].startswith("(") else
                     f" (failed only with other mutants, or flakily: {', '.join(r.unsettled)})")
        lines.append(f"## {n}. {where} {s.operator}: {r.description} — {what} ({r.seconds:.0f} s)")
        if r.outcome == "survived" and r.hint:
            lines += ["", f"Hint, check first whether it is equivalent: {r.hint}."]
        if r.outcome in ("survived", "inconclusive"):
            lines += ["", "```diff", r.patch.rstrip("\n"), "```"]
        lines.append("")
    text = "\n".join(lines)
    if out:
        Path(out).write_text(text)
    return text


def folder_share(draw, results, sites):
    """The folder's sites until `sites` of its mutants built (three times as many tries at most)."""
    mine = []
    for tries, site in enumerate(draw):
        if sum(r.outcome != "stillborn" for r in results if r in mine) >= sites or tries >= sites * 3:
            return
        count = len(results)
        yield site
        mine += results[count:]


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("folders", nargs="+", metavar="folder",
                   help="source folder (or one source) to mutate, from the repository root; several share "
                        "one run of every suite for their survivors")
    p.add_argument("--sites", type=int, default=10, help="mutants that build to try in each folder (default 10)")
    p.add_argument("--seed", type=int, default=1, help="seed of the draw (default 1)")
    p.add_argument("--build", default="build/asan", help="build folder with the test programs (default build/asan)")
    p.add_argument("-j", "--jobs", type=int, default=3, help="parallel build and test jobs (default 3)")
    p.add_argument("--weight", choices=("lines", "sites", "files"), default="lines",
                   help="draw each mutable line (default), each site or each file alike")
    p.add_argument("--scope", choices=("covering", "folder", "all"), default="all",
                   help="last stage of suites run on a mutant that survives the covering ones (default all)")
    p.add_argument("--operators", help="comma-separated operators to draw from (default all)")
    p.add_argument("--all-minutes", type=float, default=60,
                   help="no pass of every suite starts after this many minutes of that stage (default 60)")
    p.add_argument("--timeout", type=int, default=300, help="seconds one suite may take (default 300)")
    p.add_argument("--headers", action="store_true", help="mutate headers too (a header edit rebuilds much more)")
    p.add_argument("--keep-generated", action="store_true", help="do not skip the generated bindings")
    p.add_argument("--keep-ios", action="store_true", help="do not skip the iOS code")
    p.add_argument("--list", action="store_true", help="print the drawn sites and their patches, build nothing")
    p.add_argument("--no-verify", action="store_true", help="do not rerun the killing suites on the restored tree")
    p.add_argument("--report", help="write the report (Markdown) here too")
    args = p.parse_args(argv)

    build = ROOT / args.build
    for restored in recover(build):
        print(f"mutate: restored {restored} from the journal of a run that was killed")
    operators = set(args.operators.split(",")) if args.operators else None
    draws = []
    for folder in args.folders:
        files = source_files(folder, args.headers, not args.keep_generated, not args.keep_ios)
        if not files:
            print(f"mutate: no sources in {folder}")
            return 2
        rng = random.Random(args.seed)
        draws.append(s for s in choose_sites(files, rng, args.weight) if not operators or s.operator in operators)

    if args.list:
        for draw in draws:
            for n, site in zip(range(args.sites), draw):
                text = read_source(ROOT / site.path)
                print(f"{n + 1}. {site.path}:{site.line + 1} {site.operator}: {site.describe(text.split(chr(10)))}")
                print(patch_of(text, apply_site(text, site), site.path))
        return 0

    if not (build / "CTestTestfile.cmake").exists():
        print(f"mutate: {args.build} is not a configured build folder with tests")
        return 2
    log = build / "mutate.log"
    log.write_text("")
    runner = Runner(build, args.jobs, args.timeout, log)
    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, _raise_interrupted)
    # Also when started in the background, where the shell ignores Ctrl-C's signal for it.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    results = []
    try:
        print(f"mutate: building {args.build} as it is", flush=True)
        if not runner.build_targets(all_programs()):
            print(f"mutate: {args.build} does not build unmutated; see {log}")
            return 2
        baseline = {}
        for site in (site for draw in draws for site in folder_share(draw, results, args.sites)):
            if site.path not in baseline:
                # The binaries may hold the last mutant: the restored tree is built first.
                suites, programs, _ = covering(site.path)
                runner.build_targets(programs)
                baseline[site.path] = runner.failed_suites(suites)
                if baseline[site.path]:
                    print(f"mutate: {site.path}: {', '.join(baseline[site.path])} fail unmutated; skipping the file")
            if baseline[site.path]:
                continue
            # Every suite runs for all the survivors of their neighbours together, below.
            result = try_mutant(site, runner, "folder" if args.scope == "all" else args.scope, build)
            results.append(result)
            s = result.site
            print(f"mutate: {s.path}:{s.line + 1} {s.operator} {result.description}: {result.outcome}"
                  + (f" ({result.stage}: {', '.join(result.suites)})" if result.suites else "")
                  + f" {result.seconds:.0f} s", flush=True)
            if result.outcome == "survived":
                print(result.patch, flush=True)
        if args.scope == "all" and any(r.outcome == "survived" for r in results):
            print("mutate: running every suite on the survivors", flush=True)
            whole_run(results, runner, build, deadline=time.monotonic() + args.all_minutes * 60)
            for r in results:
                if r.stage == "all not reached":
                    print(f"mutate: {r.site.path}:{r.site.line + 1} {r.description}: every suite not run "
                          f"within --all-minutes {args.all_minutes}", flush=True)
                elif r.stage == "all":
                    print(f"mutate: {r.site.path}:{r.site.line + 1} {r.description}: {r.outcome} at all"
                          + (f" ({', '.join(r.suites)})" if r.suites else ""), flush=True)
        if not args.no_verify:
            killers = sorted({s for r in results if r.outcome == "killed" for s in r.suites if not s.startswith("(")})
            if killers:
                print("mutate: rerunning the killing suites on the restored tree", flush=True)
                runner.build_targets(all_programs())
                flaky = set()
                for suite in killers:  # one at a time: --stop-on-failure would hide the others
                    if runner.failed_suites([suite]):
                        flaky.add(suite)
                for r in results:
                    if r.outcome == "killed" and set(r.suites) <= flaky:
                        r.outcome = "inconclusive"
    except (KeyboardInterrupt, Interrupted):
        print("mutate: interrupted; the source is restored, the test programs may hold a mutant until "
              "the next build", file=sys.stderr)
        print(report(results, args.report))
        return 130
    # The test programs last built may hold the last mutant: they are built again from the restored tree.
    print("mutate: building the restored tree", flush=True)
    runner.build_targets(all_programs())
    print(report(results, args.report))
    return 0


if __name__ == "__main__":
    sys.exit(main())
