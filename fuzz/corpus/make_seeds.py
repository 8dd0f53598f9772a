#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into fuzz/corpus/<Name>/."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ_KEY = (0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10)  # as in InflateFuzz.cpp


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def key_stream(key):
    v = [0] * 1024
    n, mask, total, z = 1024, 0xFFFFFFFF, 0, 0
    for _ in range(6 + 52 // n):
        total = (total + 0x9E3779B9) & mask
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (key[(p & 3) ^ e] ^ z))) & mask
            v[p] = (v[p] + mx) & mask
            z = v[p]
    return v


def ccz(signature, version, plain, key=None):
    body = bytearray(struct.pack(">I", len(plain)) + zlib.compress(plain, 9))
    if key is not None:
        stream, index = key_stream(key), 0
        words = len(body) // 4
        for w in list(range(min(words, 512))) + list(range(512, words, 64)):
            (word,) = struct.unpack_from("<I", body, w * 4)
            struct.pack_into("<I", body, w * 4, word ^ stream[index])
            index = (index + 1) % 1024
    return signature + struct.pack(">HHI", 0, version, 0) + bytes(body)


def gzip_bytes(plain):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    return packer.compress(plain) + packer.flush()


text = b"<layer name='ground' width='4' height='4'><data encoding='base64'>AAAA</data></layer>\n" * 4
noise = bytes((i * 97 + 13) % 251 for i in range(300))

write("Inflate", "zlib", zlib.compress(text, 9))
write("Inflate", "gzip", gzip_bytes(text))
write("Inflate", "stored", zlib.compress(noise, 0))
write("Inflate", "ccz-plain", ccz(b"CCZ!", 2, text))
write("Inflate", "ccz-ciphered", ccz(b"CCZp", 0, text + noise, FUZZ_KEY))

write("Base64", "padded", b"TWFuIGlzIGRpc3Rpbmd1aXNoZWQ=\n")
write("Base64", "lines", b"H4sIAAAAAAAAA2NkYGBgBGIOAAAA\r\nAAAA//8=\n")
write("Base64", "unpadded", b"TWFuTQ")

write("SaxParser", "map", b'<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.0" orientation="orthogonal">'
      b'<tileset firstgid="1" name="t"><image source="t.png"/></tileset><!-- c -->'
      b'<layer name="l"><data encoding="base64" compression="zlib">eJxjYGBgAAAABAAB</data></layer></map>\n')
write("SaxParser", "entities", b"<a x='&lt;&amp;&#65;'><![CDATA[raw <b>]]>t &gt; u</a>")
write("SaxParser", "plist", b'<plist version="1.0"><dict><key>k</key><string>v</string><array/></dict></plist>')
write("SaxParser", "many-attributes",
      b"<map" + b"".join(b' a%d="%d"' % (i, i) for i in range(300)) + b"><layer q='=>'/></map>")
