#!/usr/bin/env python3
"""Writes the seed programs of the LuaConversions fuzz target next to this script.

Each byte is one step of the target's value-building machine: 1 n pushes the number n - 128,
2 len text pushes a string, 3 b a boolean, 4 nil, 5 a new table, 6 stores key and value into
the table below them, 7 appends a value to the table below it, 8 i copies value i.
"""
import os

here = os.path.dirname(os.path.abspath(__file__))


def num(n):
    return bytes([1, n + 128])


def text(s):
    return bytes([2, len(s)]) + s.encode()


NEW, SET, APPEND = bytes([5]), bytes([6]), bytes([7])


def write(name, data):
    folder = os.path.join(here, "LuaConversions")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("point", NEW + text("x") + num(3) + SET + text("y") + num(-4) + SET)
write("font", NEW + text("fontName") + text("Arial") + SET + text("shadowEnabled") + bytes([3, 1]) + SET
      + text("strokeColor") + NEW + text("r") + num(100) + SET + SET)
write("nested", NEW + NEW + num(1) + APPEND + num(2) + APPEND + APPEND + NEW + text("k") + text("v") + SET
      + APPEND + text("3") + text("int key") + SET)
write("self", NEW + text("self") + bytes([8, 0]) + SET + num(1) + bytes([8, 0]) + SET)
write("scalars", num(7) + text("12") + bytes([3, 0, 4]) + bytes([0]) + bytes(8))
