#!/usr/bin/env python3
"""Writes the seed inputs of the studio document fuzz targets: small binary documents (".csb")
into fuzz/corpus/CsbDocument and key-prefixed JSON exports into fuzz/corpus/StudioJson."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# A tree node: ("object", class, value, children) | ("attr", key, type, value, children)
#            | ("array", name, children) | ("free", name, kind, value)
def csb(root, compressed=False):
    pool, strings = bytearray(), {}

    def intern(text):
        if text not in strings:
            strings[text] = len(pool)
            pool.extend(text.encode() + b"\0")
        return strings[text]

    descriptors, descriptor_index = [], {}
    records = [[root, -1, -1, 0]]
    i = 0
    while i < len(records):
        node = records[i][0]
        children = node[-1] if node[0] in ("object", "attr", "array") else []
        if node[0] == "object":
            keys = tuple((c[1], c[2]) for c in children if c[0] == "attr")
            records[i][1] = descriptor_index.setdefault((node[1], keys), len(descriptors))
            if records[i][1] == len(descriptors):
                descriptors.append((node[1], keys))
        records[i][3] = len(records)
        attribute = 0
        for child in children:
            if child[0] == "attr":
                records.append([child, records[i][1], attribute, 0])
                attribute += 1
            else:
                records.append([child, -1, 0 if child[0] == "free" else -1, 0])
        i += 1
    attributes, object_table = bytearray(), bytearray()
    for name, keys in descriptors:
        object_table += struct.pack("<III", 0, intern(name), len(attributes))
        for key, type_char in keys:
            attributes += struct.pack("<c3xI", type_char.encode(), intern(key))
    nodes = bytearray()
    for node, object_index, attribute_index, first in records:
        if node[0] == "free":
            count, value, children = node[2], intern(node[3]), intern(node[1])
        else:
            kids = node[-1]
            value = intern(node[3] if node[0] == "attr" else node[2] if node[0] == "object" else node[1])
            count, children = len(kids), first * 16 if kids else 0
        nodes += struct.pack("<hhB3xII", object_index, attribute_index, count, value, children)
    attribute_area = len(object_table)
    node_table = attribute_area + len(attributes)
    string_pool = node_table + len(nodes)
    block = bytes(object_table + attributes + nodes + pool)
    stored = zlib.compress(block) if compressed else block
    header = bytes(64) + struct.pack("<II4xIII", len(block), len(stored) if compressed else 0,
                                     attribute_area, node_table, string_pool)
    return header + stored


SCENE = ("object", "Scene", "", [
    ("attr", "nothing", "N", "", []), ("attr", "no", "O", "0", []), ("attr", "yes", "P", "1", []),
    ("attr", "child", "Q", "", [("object", "Child", "named", [("attr", "x", "T", "-2.5", [])])]),
    ("attr", "list", "R", "", [("free", "", 6, "7"), ("free", "flag", 1, ""), ("array", "inner", [])]),
    ("attr", "name", "S", "scene", []), ("attr", "width", "T", "640", []),
])

write("CsbDocument", "scene", csb(SCENE))
write("CsbDocument", "scene-compressed", csb(SCENE, compressed=True))
write("CsbDocument", "items", csb(("array", "items", [
    ("object", "Item", "", [("attr", "id", "T", str(i), [])]) for i in range(4)])))

JSON = b'{"name":"hero","bone_data":[{"x":1.5,"dI":0,"z":-2}],"flag":true,"none":null,"scale":[1,2.5,"x"]}'
write("StudioJson", "bones", b"\x09bone_data" + JSON)
write("StudioJson", "scale", b"\x05scale" + b"\xef\xbb\xbf" + JSON)
write("StudioJson", "nested", b"\x01a" + b'{"a":' * 20 + b"[1]" + b"}" * 20)
