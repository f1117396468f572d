#!/usr/bin/env python3
"""Draws the starter game's two backgrounds (examples/starter/assets/*.png), 320 x 200 each.

Run from the repository root: python3 tools/starter_pictures.py
Only the standard library; the pictures are committed, so building never runs this.
"""
import struct
import zlib

W, H = 320, 200


def png(path, px):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def canvas(c):
    return [[c] * W for _ in range(H)]


def rect(px, x, y, w, h, c):
    for j in range(max(0, y), min(H, y + h)):
        for i in range(max(0, x), min(W, x + w)):
            px[j][i] = c


def cellar():
    px = canvas((58, 52, 66))
    # Stone wall: rows of blocks, each row offset by half a block.
    for row, y in enumerate(range(0, 110, 14)):
        off = 0 if row % 2 == 0 else 12
        for x in range(-24 + off, W, 24):
            rect(px, x + 1, y + 1, 22, 12, (74, 68, 84))
    rect(px, 0, 110, W, 30, (92, 70, 50))       # wooden floor
    for x in range(0, W, 32):
        rect(px, x, 110, 1, 30, (72, 54, 38))
    rect(px, 40, 78, 60, 40, (130, 92, 52))     # the crate
    rect(px, 40, 78, 60, 3, (160, 118, 70))
    rect(px, 40, 96, 60, 2, (100, 70, 40))
    rect(px, 240, 34, 44, 84, (70, 44, 28))     # the door, with its frame and lock
    rect(px, 244, 38, 36, 80, (112, 72, 40))
    rect(px, 272, 76, 4, 6, (214, 180, 80))
    rect(px, 150, 20, 30, 22, (36, 40, 70))     # a small barred window
    for x in range(154, 180, 6):
        rect(px, x, 20, 2, 22, (30, 28, 34))
    rect(px, 0, 140, W, 60, (22, 20, 28))       # the interface strip
    return px


def outside():
    px = canvas((120, 170, 220))
    for y in range(0, 110):
        t = y / 110
        rect(px, 0, y, W, 1, (int(120 + 80 * t), int(170 + 50 * t), 220))
    rect(px, 0, 110, W, 30, (70, 140, 60))
    rect(px, 250, 20, 26, 26, (250, 226, 120))  # the sun
    rect(px, 0, 140, W, 60, (22, 20, 28))
    return px


if __name__ == "__main__":
    png("examples/starter/assets/cellar.png", cellar())
    png("examples/starter/assets/outside.png", outside())
