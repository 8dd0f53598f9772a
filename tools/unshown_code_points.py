#!/usr/bin/env python3
"""Writes frameworks/engine/core/UnshownCodePoints.h, the code points a log line shows as "?", from the
Unicode Character Database (Debian's unicode-data package keeps it in /usr/share/unicode).

The class is every control (General_Category Cc), format character (Cf), line and paragraph
separator (Zl, Zp) and default-ignorable code point (DerivedCoreProperties' Default_Ignorable_Code_Point),
but the joiners U+200C and U+200D: words of several scripts and emoji need them, and they only shape
their neighbours.

    tools/unshown_code_points.py            writes the header
    tools/unshown_code_points.py --check    fails, naming the first difference, when the header is not
                                            what the Unicode files give
"""

import argparse
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEADER = ROOT / "frameworks/engine/core/UnshownCodePoints.h"
CATEGORIES = {"Cc", "Cf", "Zl", "Zp"}
KEPT = {0x200C, 0x200D}


def code_points(field):
    """The code points of a field such as "00AD" or "E0002..E001F"."""
    first, _, last = field.strip().partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def default_ignorable(unicode_dir):
    """The code points of Default_Ignorable_Code_Point and the file's version line."""
    points = set()
    path = unicode_dir / "DerivedCoreProperties.txt"
    lines = path.read_text(encoding="utf-8").splitlines()
    for line in lines:
        data = line.split("#", 1)[0]
        if ";" not in data:
            continue
        field, prop = (part.strip() for part in data.split(";", 1))
        if prop == "Default_Ignorable_Code_Point":
            points.update(code_points(field))
    if not points:
        sys.exit(f"{path}: no Default_Ignorable_Code_Point")
    return points, lines[0].lstrip("# ").strip()


def categorised(unicode_dir):
    """The code points of the categories, and every assigned code point's name, from UnicodeData.txt
    (where a "<..., First>" line and its "<..., Last>" line stand for the range between them)."""
    points, names = set(), {}
    first_of_range = None
    for line in (unicode_dir / "UnicodeData.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        if len(fields) < 3:
            continue
        point, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first_of_range = point
            continue
        span = range(first_of_range, point + 1) if name.endswith(", Last>") else range(point, point + 1)
        first_of_range = None
        if name == "<control>" and len(fields) > 10 and fields[10]:
            name = fields[10]
        for each in span:
            names[each] = name
            if category in CATEGORIES:
                points.add(each)
    return points, names


def ranges(points):
    """The sorted points as runs [first, last]."""
    runs = []
    for point in sorted(points):
        if runs and runs[-1][1] + 1 == point:
            runs[-1][1] = point
        else:
            runs.append([point, point])
    return runs


def header_text(unicode_dir):
    ignorable, version = default_ignorable(unicode_dir)
    categories, names = categorised(unicode_dir)
    lines = [
        "// Written by tools/unshown_code_points.py from the Unicode Character Database",
        f"// ({version} and UnicodeData.txt): run it again rather than edit this file.",
        "#pragma once",
        "",
        "namespace tesmo",
        "{",
        "",
        "struct CodePointRange",
        "{",
        "    char32_t first;",
        "    char32_t last;",
        "};",
        "",
        "// What a log line shows as \"?\", in order, no two ranges touching: every control, format",
        "// character, line and paragraph separator and default-ignorable code point, but the joiners",
        "// U+200C and U+200D, which words of several scripts and emoji need.",
        "inline constexpr CodePointRange kUnshownCodePoints[] = {",
    ]
    entries = [(f"    {{0x{first:04X}, 0x{last:04X}}},", names.get(first, "unassigned"))
               for first, last in ranges((ignorable | categories) - KEPT)]
    width = max(len(entry) for entry, _ in entries)
    lines += [f"{entry.ljust(width)} // {name}" for entry, name in entries]
    lines += ["};", "", "} // namespace tesmo", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--unicode", type=Path, default=Path("/usr/share/unicode"),
                        help="the folder of DerivedCoreProperties.txt and UnicodeData.txt")
    parser.add_argument("--check", action="store_true", help="compare the header with the Unicode files")
    args = parser.parse_args()
    if not (args.unicode / "UnicodeData.txt").is_file():
        sys.exit(f"{args.unicode}: no UnicodeData.txt (tools/install-deps.sh installs unicode-data)")
    text = header_text(args.unicode)
    if not args.check:
        HEADER.write_text(text, encoding="utf-8")
        return
    committed = HEADER.read_text(encoding="utf-8").splitlines()
    for number, (wanted, found) in enumerate(zip(text.splitlines(), committed), start=1):
        if wanted != found:
            sys.exit(f"{HEADER}:{number}: is \"{found}\", the Unicode files give \"{wanted}\"")
    if len(committed) != len(text.splitlines()):
        sys.exit(f"{HEADER}: {len(committed)} lines, the Unicode files give {len(text.splitlines())}")
    print(f"{HEADER.name} holds what the Unicode files give")


if __name__ == "__main__":
    main()
