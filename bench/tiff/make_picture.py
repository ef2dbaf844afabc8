#!/usr/bin/env python3
"""Writes a grey picture as a PGM and, optionally, the same picture under
conversion mode A (0 black, anything else white) as a PBM.

    make_picture.py WIDTH HEIGHT OUT.pgm [OUT.pbm]

Rows are runs of random length (1 to MAXRUN pixels, from the environment,
8 unless set) of random grey values, a third of them black: a photo-like
mix of short runs and literals. 509 distinct rows repeat down the picture
in a scattered order, so a tall picture is quick to make.
"""
import os
import random
import sys

width, height = int(sys.argv[1]), int(sys.argv[2])
max_run = int(os.environ.get("MAXRUN", "8"))
random.seed(1)
rows = []
for _ in range(509):
    row = bytearray()
    while len(row) < width:
        n = random.randint(1, max_run)
        v = random.randint(1, 255) if random.random() < 0.7 else 0
        row += bytes([v]) * n
    rows.append(bytes(row[:width]))


def order(y):
    return rows[(y * 7919) % len(rows)]


with open(sys.argv[3], "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (width, height))
    for y in range(height):
        f.write(order(y))

if len(sys.argv) > 4:
    # PBM: 1 is black, so a pixel of value 0 is a 1 bit.
    packed = {}
    for row in rows:
        out = bytearray((width + 7) // 8)
        for x, v in enumerate(row):
            if v == 0:
                out[x >> 3] |= 0x80 >> (x & 7)
        packed[row] = bytes(out)
    with open(sys.argv[4], "wb") as f:
        f.write(b"P4\n%d %d\n" % (width, height))
        for y in range(height):
            f.write(packed[order(y)])
