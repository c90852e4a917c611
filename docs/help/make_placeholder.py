#!/usr/bin/env python3
"""Draws images/editor-placeholder.png: a wireframe of the editor's layout, used
in the help while no screenshot (docs/images/editor.png) exists. Pure Python,
no image libraries: rectangles on a 506 x 316 canvas, written as an RGB PNG."""
import os
import struct
import zlib

W, H = 506, 316
PANEL = (0xC9, 0xCC, 0xD0)
EDGE = (0x8A, 0x8F, 0x96)
FACE = (0xE4, 0xE6, 0xE9)
DARK = (0x40, 0x40, 0x40)
GRAPH = (0x2F, 0x42, 0x57)
METER = (0x30, 0x38, 0x30)
LIT = (0x5E, 0xB0, 0x4A)

px = [[PANEL] * W for _ in range(H)]


def fill(x, y, w, h, c):
    for j in range(max(0, y), min(H, y + h)):
        row = px[j]
        for i in range(max(0, x), min(W, x + w)):
            row[i] = c


def box(x, y, w, h, face, edge=EDGE):
    fill(x, y, w, h, edge)
    fill(x + 1, y + 1, w - 2, h - 2, face)


# Command row: Bypass, Undo, Setup and its arrow, Reset, Presets, Help.
for x, w in ((16, 76), (95, 76), (174, 61), (235, 15), (253, 76), (332, 76), (411, 76)):
    box(x, 16, w, 21, FACE)
# Value fields.
for x, y in ((20, 58), (80, 58), (189, 48), (189, 71), (325, 126), (325, 149),
             (189, 177), (189, 200), (189, 223), (189, 246), (392, 58)):
    box(x, y, 40, 21, FACE)
# Horizontal sliders: a track line and a thumb.
for y in (52, 75, 181, 204, 227, 250):
    fill(255, y + 8, 124, 2, DARK)
    box(251, y, 29, 16, FACE)
# Vertical sliders: Threshold (between the input meters), Depth, Output.
for x, y, h in ((33, 99, 160), (83, 85, 172), (401, 85, 172)):
    fill(x + 8, y + 4, 2, h - 8, DARK)
    box(x + 1, y + h - 33, 16, 29, FACE)
# Buttons Duck, punch mode, Listen.
for x, y, w in ((297, 98, 40), (341, 98, 40), (437, 58, 50)):
    box(x, y, w, 21, FACE)
# Meters, lit to different heights.
for x, lit in ((21, 90), (51, 70), (440, 80), (470, 60)):
    box(x, 102, 12, 152, METER)
    fill(x + 2, 102 + 150 - lit, 8, lit, LIT)
# Readouts, clip lights, gate lights.
for x, y in ((16, 85), (435, 81)):
    box(x, y, 52, 11, FACE)
for x, y in ((440, 93), (470, 93), (126, 98), (126, 129), (126, 161)):
    box(x, y, 12, 9, (0x50, 0x50, 0x50))
# The gate graph: a blue panel with the envelope drawn in white.
box(144, 100, 144, 68, GRAPH)
for i in range(144 + 14, 144 + 130):
    t = (i - 158) / 116.0
    if t < 0.05:
        yy = 160 - int(t / 0.05 * 52)
    elif t < 0.15:
        yy = 108
    else:
        yy = 108 + int((t - 0.15) / 0.85 * 52)
    fill(i, yy, 1, 1, (0xFF, 0xFF, 0xFF))
fill(0, 0, W, 1, EDGE)
fill(0, H - 1, W, 1, EDGE)
fill(0, 0, 1, H, EDGE)
fill(W - 1, 0, 1, H, EDGE)


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "editor-placeholder.png")
with open(out, "wb") as f:
    f.write(png)
print(out)
