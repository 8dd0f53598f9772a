#!/usr/bin/env python3
"""Writes the small seed files of the XXTEA and LuaPack fuzz targets next to this script."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def write(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data)


def encrypt(plain, key):
    """Standard XXTEA of the text with its length word appended."""
    padded = plain + b"\0" * (-len(plain) % 4)
    v = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(plain)]
    k = struct.unpack("<4I", (key + b"\0" * 16)[:16])
    n = len(v)
    rounds, total, z = 6 + 52 // n, 0, v[-1]
    for _ in range(rounds):
        total = (total + DELTA) & MASK
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))
            v[p] = (v[p] + mx) & MASK
            z = v[p]
    return struct.pack("<%dI" % n, *v)


key = b"testkey99"
write("XXTEA", "abc", bytes([len(key)]) + key + encrypt(b"abc", key))
write("XXTEA", "script", bytes([len(key)]) + key + encrypt(b"return { answer = 42 }\n", key))
write("XXTEA", "longkey", bytes([20]) + b"0123456789abcdefXXXX" + encrypt(b"x" * 40, b"0123456789abcdef"))
write("LuaPack", "numbers", b"<bhiIfd\n" + struct.pack("<bhiIfd", -1, 300, -70000, 4000000000, 0.5, 1 / 3))
write("LuaPack", "strings", b">zpPa A3\n" + b"zero\0" + b"\x02hi" + b"\x00\x03abc" + b"\x00\x00\x00\x01x" + b"end")
write("LuaPack", "counts", b"=b4 H2,l\n" + bytes(range(16)))
