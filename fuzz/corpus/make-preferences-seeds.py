#!/usr/bin/env python3
"""Writes the small seed files of the UserDefault fuzz target next to this script: legacy
"UserDefault.xml" documents and preferences store files."""
import os
import struct
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "UserDefault")
os.makedirs(here, exist_ok=True)


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def legacy(entries):
    return '<?xml version="1.0" encoding="utf-8"?>\n<userDefaultRoot>\n' + entries + "\n</userDefaultRoot>\n"


write("legacy-volume", legacy("<volume>0.5</volume>\n<name>Ann</name>"))
write("legacy-kinds", legacy("<a>true</a><b>42abc</b><c>2.5e1</c><name>  a &amp; b  </name><level>9</level>"))
write("legacy-empty-entries", legacy("<name/><a></a><b><!-- note --></b>"))
write("legacy-no-entries", legacy(""))
write("legacy-repeated", legacy("<name>one</name><name>two</name><volume><x/></volume>"))

BOOL, INTEGER, FLOAT, DOUBLE, STRING, BYTES = range(1, 7)


def store(entries):
    body = b"TESMOPRF" + struct.pack("<II", 1, len(entries))
    for key, kind, value in sorted(entries):
        key = key.encode()
        body += struct.pack("<BI", kind, len(key)) + key + struct.pack("<I", len(value)) + value
    return body + struct.pack("<I", zlib.crc32(body))


write("store-every-kind", store([
    ("music", BOOL, b"\1"),
    ("level", INTEGER, struct.pack("<i", -3)),
    ("volume", FLOAT, struct.pack("<f", 0.5)),
    ("c", DOUBLE, struct.pack("<d", 0.1)),
    ("name", STRING, b"Ann\0\xff"),
    ("blob", BYTES, bytes(range(16))),
]))
write("store-empty", store([]))
