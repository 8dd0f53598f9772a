#!/usr/bin/env python3
"""Checks what the README's first command left: the sample game's start line in its output and a
screenshot of the client's default window size (640×960).

Usage: check_first_run.py OUTPUT_FILE SCREENSHOT_PNG
"""

import struct
import sys

START_LINE = "tesmo sample: started"
WINDOW_SIZE = (640, 960)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main(output_file, screenshot):
    problems = []
    with open(output_file, encoding="utf-8", errors="replace") as f:
        if not any(line.strip() == START_LINE for line in f):
            problems.append(f'the sample\'s start line "{START_LINE}" is missing')
    try:
        size = png_size(screenshot)
        if size is None:
            problems.append(f"{screenshot} is not a PNG")
        elif size != WINDOW_SIZE:
            problems.append(f"{screenshot} is {size[0]}x{size[1]}, not the window's {WINDOW_SIZE[0]}x{WINDOW_SIZE[1]}")
    except OSError as error:
        problems.append(f"no screenshot: {error}")
    for problem in problems:
        print(f"first command: {problem}", file=sys.stderr)
    if not problems:
        print(f"first command: the sample started and left a {WINDOW_SIZE[0]}x{WINDOW_SIZE[1]} screenshot")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
