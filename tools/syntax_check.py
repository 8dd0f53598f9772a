#!/usr/bin/env python3
"""Runs each command of a compile_commands.json with -fsyntax-only instead of writing an object, as
many at once as asked; prints the compiler's output of each source that fails and exits 1 if any did.
Sources that a build step generates and that are not there yet (the embedded images) are skipped.

Usage: syntax_check.py COMPILE_COMMANDS JOBS [PATH_PART]  (only the sources whose path, relative to the
current folder, holds PATH_PART)
"""

import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def syntax_only(arguments):
    """The command without its output and dependency files, checking syntax only."""
    kept = []
    skip_next = False
    for argument in arguments:
        if skip_next:
            skip_next = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
            continue
        if argument in ("-MD", "-MMD"):
            continue
        kept.append(argument)
    return kept + ["-fsyntax-only"]


def check(entry):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    result = subprocess.run(syntax_only(arguments), cwd=entry["directory"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    return entry["file"], result.returncode, result.stdout


def main(argv):
    with open(argv[0], encoding="utf-8") as f:
        entries = [e for e in json.load(f) if os.path.exists(os.path.join(e["directory"], e["file"]))]
    if len(argv) > 2:
        entries = [e for e in entries
                   if argv[2] in os.path.relpath(os.path.join(e["directory"], e["file"]))]
    failed = 0
    with ThreadPoolExecutor(max_workers=int(argv[1])) as pool:
        for source, status, output in pool.map(check, entries):
            if status != 0:
                failed += 1
                print(f"--- {source}\n{output}", end="")
    print(f"syntax check: {failed} of {len(entries)} sources rejected" if failed else
          f"syntax check: all {len(entries)} sources accepted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
