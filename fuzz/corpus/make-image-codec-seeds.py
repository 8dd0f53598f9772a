#!/usr/bin/env python3
"""Writes the small seed files of the Tga and BlockDecoders fuzz targets next to this script."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(bytes(data))


def tga(image_type, width, height, depth, data, descriptor=0):
    header = bytes([0, 0, image_type]) + bytes(9) + struct.pack("<HHBB", width, height, depth, descriptor)
    return header + bytes(data)


write("Tga", "truecolour24", tga(2, 2, 2, 24, range(12)))
write("Tga", "truecolour32-top-first", tga(2, 2, 2, 32, range(16), 0x20))
write("Tga", "greyscale8", tga(3, 4, 2, 8, range(8)))
write("Tga", "truecolour16", tga(2, 2, 1, 16, [0x12, 0x34, 0x56, 0x78]))
write("Tga", "runlength24", tga(10, 4, 2, 24, [0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x83, 10, 11, 12]))
write("Tga", "runlength32-top-first", tga(10, 3, 1, 32, [0x82, 1, 2, 3, 4], 0x20))
write("Tga", "colour-mapped", tga(1, 1, 1, 8, [0]))

# BlockDecoders: choice, width, height, padding, then blocks.
etc1 = [0x87, 0x03, 0xF8, 0xE3, 0x80, 0x01, 0x00, 0x11, 0xF0, 0x00, 0x0F, 0x04, 0, 0, 0, 0]
write("BlockDecoders", "etc1-rgb888", [0, 6, 3, 2] + etc1)
write("BlockDecoders", "etc1-rgb565", [1, 4, 4, 0] + etc1[:8])
dxt1 = [0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x1B, 0x4E, 0xB1]
write("BlockDecoders", "dxt1", [2, 8, 4, 0] + dxt1 + dxt1[::-1])
write("BlockDecoders", "dxt3-2x2", [3, 2, 2, 0] + [0xF0, 0x05, 0x3C, 0, 0, 0, 0, 0xFF] + dxt1)
write("BlockDecoders", "dxt5-6x5", [4, 6, 5, 0] + ([0, 255, 0xBE, 0x12, 0, 0, 0, 0xFF] + dxt1) * 4)
write("BlockDecoders", "atc-rgb", [5, 4, 4, 0, 0x1F, 0x80, 0xFF, 0xFF, 0xE4, 0x1B, 0x4E, 0xB1])
write("BlockDecoders", "atc-explicit-1x1", [6, 1, 1, 0] + [0x3F, 0, 0, 0, 0, 0, 0, 0] + dxt1)
write("BlockDecoders", "atc-interpolated", [7, 4, 8, 0] + ([255, 0, 0x07, 0, 0, 0, 0, 0] + dxt1) * 2)
