#!/usr/bin/env python3
"""Every CTest entry of a build carries a timeout, so that a hang fails with the entry's name.

Reads what CTest itself would run in the build folder (the suites listed when it starts included)
and names each entry without a timeout. Usage: every_test_is_bounded.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def unbounded_entries(listing):
    """The names of the entries of a `ctest --show-only=json-v1` listing that have no timeout."""
    names = []
    for test in listing.get("tests", []):
        timeouts = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not any(float(t) > 0 for t in timeouts):
            names.append(test["name"])
    return names


def main(ctest, build_dir):
    shown = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True)
    if shown.returncode != 0:
        sys.exit(f"ctest --show-only exited with {shown.returncode}:\n{shown.stderr}")
    listing = json.loads(shown.stdout)
    if not listing.get("tests"):
        sys.exit(f"ctest listed no test in {build_dir}")
    unbounded = unbounded_entries(listing)
    if unbounded:
        sys.exit("CTest entries without a timeout:\n  " + "\n  ".join(unbounded))
    print(f"{len(listing['tests'])} entries, each with a timeout")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
