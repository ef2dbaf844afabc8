#!/usr/bin/env python3
"""Writes a grey picture as a PGM and, optionally, the same picture under
conversion mode A (0 black, anything else white) as a PBM.

    make_picture.py WIDTH HEIGHT OUT.pgm [OUT.pbm]

KIND (from the environment, "runs" unless set) chooses the picture:

  runs   runs of random length (1 to MAXRUN pixels, 8 unless set) of random
         grey values, a third of them black: short packets throughout;
  photo  a noisy photograph-like field: grey levels drifting along the row
         with a little noise, dark areas reaching 0, so that nearly every
         packet is a literal and runs are rare and short;
  blank  a nearly blank page: white rows, with a line of short black marks
         (a line of text) now and then.

509 distinct rows repeat down the picture in a scattered order, so a tall
picture is quick to make.
"""
import math
import os
import random
import sys

width, height = int(sys.argv[1]), int(sys.argv[2])
kind = os.environ.get("KIND", "runs")
max_run = int(os.environ.get("MAXRUN", "8"))
random.seed(1)


def runs_row():
    row = bytearray()
    while len(row) < width:
        n = random.randint(1, max_run)
        v = random.randint(1, 255) if random.random() < 0.7 else 0
        row += bytes([v]) * n
    return row


def photo_row(k):
    phase = k * 0.37
    row = bytearray(width)
    for x in range(width):
        level = 118 + 150 * math.sin(x / 173.0 + phase) * math.cos(x / 611.0 - phase)
        v = int(level) + random.randint(-3, 3)
        row[x] = min(255, max(0, v))
    return row


def blank_row(k):
    row = bytearray([255]) * width
    if k % 12 == 0:  # a line of text: words of short black strokes
        x = random.randint(100, 300)
        while x < width - 300:
            for _ in range(random.randint(2, 9)):  # one word
                n = random.randint(1, 4)
                row[x:x + n] = bytes(n)
                x += n + random.randint(1, 5)
            x += random.randint(10, 25)
    return row


rows = []
for k in range(509):
    row = runs_row() if kind == "runs" else photo_row(k) if kind == "photo" else blank_row(k)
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
