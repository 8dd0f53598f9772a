#!/usr/bin/env python3
"""Writes the seed inputs of the console command fuzz target into fuzz/corpus/ConsoleCommand/."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SEEDS = {
    "help": b"help\r\n",
    "commands": b"version\ndebugmsg\nprojection 4d\nfps maybe\ndirector -h\nfileutils x\n",
    "touch": b"touch tap 1e2 5\ntouch swipe 0 0 10 5\ntouch tap  10 20\ntouch -h\n",
    "upload": b"upload abc.txt QUJD\nupload a/b QUJD\nuploadx\nupload \n",
    "empty-lines": b"\n\r\n   \nexit\nhelp\n",
    "http": b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
}

folder = os.path.join(HERE, "ConsoleCommand")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
