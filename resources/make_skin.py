#!/usr/bin/python3
"""Generates the editor's artwork: the skin background (bitmap 103), the raw
32-bit skin images (RCDATA 118 ... 140), the indicator lights (bitmaps 111,
112, 113, 141, 142), the side glyph (bitmap 7500) and the icons of the Preset
Manager (506, 231, 235, 236), all into resources/art/, plus previews into
resources/preview/.

Run with Debian's python3 and python3-pil:  /usr/bin/python3 resources/make_skin.py
(--out DIR writes DIR/art/ and DIR/preview/ instead). Every random choice uses
a fixed seed, so a rerun rewrites identical files.

The look: a light silver-grey brushed panel lit from the top left, sections
divided by engraved lines, dark-grey captions beside every control, dB scales
beside the four meters, a recessed blue panel behind the gate graph, and the
logotype in the bottom-right corner. The two bottom rows of the skin (and the
six above them) are plain panel colour, identical row to row, so the editor can
repeat them below the 314-pixel skin without a seam.
"""

import argparse
import math
import os
import random
import struct
import sys
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/liberation/"

SKIN_W, SKIN_H = 506, 314
PLAIN_ROWS_FROM = 306          # rows 306..313 are identical plain panel rows
SS = 4                         # supersampling factor of the shape masks

# Editor sizes in percent. Every image is drawn at each size from the drawing
# below (nothing is resampled from the 100 % pictures); SC is the size being
# drawn, P() rounds a length of the 100 % drawing to whole pixels at that
# size exactly as the editor does, F() scales a length that stays fractional.
SIZES = (100, 125, 150, 175, 200)
SC = 100


def P(v):
    """Pixels at the current size of v pixels at 100 %: floor(v * SC / 100 + 0.5), symmetric about 0."""
    if SC == 100:
        return v
    if v < 0:
        return -P(-v)
    return int(math.floor(v * SC / 100.0 + 0.5)) if isinstance(v, float) else (v * SC + 50) // 100


def F(v):
    """A fractional length (radius, offset, font spacing) scaled to the current size."""
    return v if SC == 100 else v * SC / 100.0


# ---------------------------------------------------------------------------
# Layout of the editor window (client coordinates x, y, width, height): where
# the controls sit, so that the art can be placed beside them and checked.
# ---------------------------------------------------------------------------
CONTROLS_100 = {
    "bypass": (16, 16, 76, 21), "undo": (95, 16, 76, 21), "setup": (174, 16, 61, 21),
    "setup_arrow": (235, 16, 15, 21), "reset": (253, 16, 76, 21), "presets": (332, 16, 76, 21),
    "help": (411, 16, 76, 21),
    "meter_in_l": (21, 102, 12, 152), "meter_in_r": (51, 102, 12, 152),
    "readout_in": (16, 85, 52, 11),
    "threshold": (20, 58, 40, 21), "threshold_slider": (33, 99, 18, 160),
    "depth": (80, 58, 40, 21), "depth_slider": (83, 85, 23, 172),
    "lowcut": (189, 48, 40, 21), "lowcut_slider": (251, 52, 132, 20),
    "highcut": (189, 71, 40, 21), "highcut_slider": (251, 75, 132, 20),
    "duck": (297, 98, 40, 21), "punch_mode": (341, 98, 40, 21),
    "punch_level": (325, 126, 40, 21), "punch_tune": (325, 149, 40, 21),
    "attack": (189, 177, 40, 21), "attack_slider": (251, 181, 132, 20),
    "hold": (189, 200, 40, 21), "hold_slider": (251, 204, 132, 20),
    "release": (189, 223, 40, 21), "release_slider": (251, 227, 132, 20),
    "lookahead": (189, 246, 40, 21), "lookahead_slider": (251, 250, 132, 20),
    "light_open": (126, 98, 12, 9), "light_moving": (126, 129, 12, 9),
    "light_closed": (126, 161, 12, 9),
    "graph": (144, 100, 144, 68),
    "output": (392, 58, 40, 21), "output_slider": (401, 85, 23, 172),
    "listen": (437, 58, 50, 21),
    "clip_l": (440, 93, 12, 9), "clip_r": (470, 93, 12, 9),
    "meter_out_l": (440, 102, 12, 152), "meter_out_r": (470, 102, 12, 152),
    "readout_out": (435, 81, 52, 11),
}
CONTROLS = CONTROLS_100
METERS = ["meter_in_l", "meter_in_r", "meter_out_l", "meter_out_r"]
LIGHTS = ["light_open", "light_moving", "light_closed", "clip_l", "clip_r"]
H_SLIDERS = ["lowcut_slider", "highcut_slider", "attack_slider", "hold_slider",
             "release_slider", "lookahead_slider"]
V_SLIDERS = ["depth_slider", "output_slider"]   # with track line and ticks


def scaled_layout(rects, scale):
    """The control rectangles at a size, by the editor's own rule (editor/editor_layout.cpp,
    scaledControlRects): each edge and length rounded on its own, then every pair of controls
    that touch at 100 % put back against each other by moving the smaller one."""
    def s(v):
        return (v * scale + 50) // 100
    names = list(rects)
    out = {k: [s(x), s(y), s(w), s(h)] for k, (x, y, w, h) in rects.items()}
    moved = set()
    for _ in range(3):
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                ax, ay, aw, ah = rects[a]
                bx, by, bw, bh = rects[b]
                small, large = (a, b) if aw * ah <= bw * bh else (b, a)
                for axis in (0, 1):
                    other = 1 - axis
                    r0, r1 = rects[a], rects[b]
                    # Touching along axis and overlapping across it.
                    if not (r0[other] < r1[other] + r1[other + 2] and r1[other] < r0[other] + r0[other + 2]):
                        continue
                    o = out[small]
                    L = out[large]
                    before = o[axis]
                    if rects[small][axis] + rects[small][axis + 2] == rects[large][axis]:
                        o[axis] = L[axis] - o[axis + 2]
                    elif rects[large][axis] + rects[large][axis + 2] == rects[small][axis]:
                        o[axis] = L[axis] + L[axis + 2]
                    if o[axis] != before:
                        moved.add(small)
    # A move can close a gap to a third control: that one (the one not moved, else the
    # smaller) steps away until the gap is a pixel again.
    for _ in range(3):
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                for axis in (0, 1):
                    other = 1 - axis
                    r0, r1 = rects[a], rects[b]
                    if not (r0[other] < r1[other] + r1[other + 2] and r1[other] < r0[other] + r0[other + 2]):
                        continue
                    first, second = (a, b) if r0[axis] < r1[axis] else (b, a)
                    gap100 = rects[second][axis] - (rects[first][axis] + rects[first][axis + 2])
                    gap = out[second][axis] - (out[first][axis] + out[first][axis + 2])
                    if gap100 <= 0 or gap > 0:
                        continue
                    if (a in moved) != (b in moved):
                        mover = b if a in moved else a
                    else:
                        mover = a if r0[2] * r0[3] <= r1[2] * r1[3] else b
                    out[mover][axis] += 1 - gap if mover == second else gap - 1
                    moved.add(mover)
    return {k: tuple(v) for k, v in out.items()}


def set_size(scale):
    """Makes scale the size that the drawing functions below draw at."""
    global SC, CONTROLS, SKIN_W, SKIN_H, PLAIN_ROWS_FROM, caption_boxes, art_boxes
    SC = scale
    CONTROLS = CONTROLS_100 if scale == 100 else scaled_layout(CONTROLS_100, scale)
    SKIN_W, SKIN_H, PLAIN_ROWS_FROM = P(506), P(314), P(306)
    caption_boxes = []
    art_boxes = []


def meter_inset():
    """Rows at the top and bottom of a meter that never light (the kit's 2 at 100 %)."""
    return P(2)


def meter_row_y(db, name="meter_in_l"):
    """Client y of the meter row that shows level db (0 at row 2, -60 at row 150 at 100 %)."""
    x, y, w, h = CONTROLS[name]
    c = h - 2 * meter_inset()
    return y + meter_inset() + c * (-db) / 60.0


# ---------------------------------------------------------------------------
# A float RGBA canvas with masked painting.
# ---------------------------------------------------------------------------
class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0), alpha=1.0):
        self.w, self.h = w, h
        self.r = [float(colour[0])] * (w * h)
        self.g = [float(colour[1])] * (w * h)
        self.b = [float(colour[2])] * (w * h)
        self.a = [float(alpha)] * (w * h)

    def get(self, x, y):
        i = y * self.w + x
        return self.r[i], self.g[i], self.b[i], self.a[i]

    def set(self, x, y, c, a=None):
        i = y * self.w + x
        self.r[i], self.g[i], self.b[i] = float(c[0]), float(c[1]), float(c[2])
        if a is not None:
            self.a[i] = float(a)

    def _each(self, mask, ox, oy):
        """Yields (index, x, y, coverage) for the non-zero pixels of an 'L' mask placed at ox, oy."""
        mw, mh = mask.size
        data = mask.tobytes()
        for my in range(mh):
            y = oy + my
            if y < 0 or y >= self.h:
                continue
            row = my * mw
            for mx in range(mw):
                m = data[row + mx]
                if not m:
                    continue
                x = ox + mx
                if x < 0 or x >= self.w:
                    continue
                yield y * self.w + x, x, y, m / 255.0

    def paint(self, mask, ox, oy, colour, opacity=1.0):
        """Source-over paint of a colour (tuple or function of x, y) through a mask."""
        fn = colour if callable(colour) else None
        for i, x, y, m in self._each(mask, ox, oy):
            c = fn(x, y) if fn else colour
            sa = m * opacity * (c[3] if len(c) > 3 else 1.0)
            da = self.a[i]
            oa = sa + da * (1.0 - sa)
            if oa <= 0.0:
                continue
            k = da * (1.0 - sa)
            self.r[i] = (c[0] * sa + self.r[i] * k) / oa
            self.g[i] = (c[1] * sa + self.g[i] * k) / oa
            self.b[i] = (c[2] * sa + self.b[i] * k) / oa
            self.a[i] = oa

    def shade(self, mask, ox, oy, amount):
        """Darkens (amount < 0, multiply) or lightens (amount > 0, toward white) through a mask."""
        for i, x, y, m in self._each(mask, ox, oy):
            t = amount * m
            if t < 0:
                f = 1.0 + t
                self.r[i] *= f
                self.g[i] *= f
                self.b[i] *= f
            else:
                self.r[i] += (255.0 - self.r[i]) * t
                self.g[i] += (255.0 - self.g[i]) * t
                self.b[i] += (255.0 - self.b[i]) * t

    def rect_shade(self, x0, y0, x1, y1, amount):
        self.shade(Image.new("L", (x1 - x0, y1 - y0), 255), x0, y0, amount)

    def rect_paint(self, x0, y0, x1, y1, colour, opacity=1.0):
        self.paint(Image.new("L", (x1 - x0, y1 - y0), 255), x0, y0, colour, opacity)

    def rgb_bytes(self):
        out = bytearray()
        for i in range(self.w * self.h):
            out += bytes((q(self.r[i]), q(self.g[i]), q(self.b[i])))
        return bytes(out)

    def to_image(self, with_alpha=False):
        if not with_alpha:
            return Image.frombytes("RGB", (self.w, self.h), self.rgb_bytes())
        out = bytearray()
        for i in range(self.w * self.h):
            out += bytes((q(self.r[i]), q(self.g[i]), q(self.b[i]), q(self.a[i] * 255.0)))
        return Image.frombytes("RGBA", (self.w, self.h), bytes(out))


def q(v):
    v = int(math.floor(v + 0.5))
    return 0 if v < 0 else 255 if v > 255 else v


def lerp(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


def clamp01(t):
    return 0.0 if t < 0.0 else 1.0 if t > 1.0 else t


# ---------------------------------------------------------------------------
# Anti-aliased masks (drawn SS times larger, then box-filtered down).
# ---------------------------------------------------------------------------
def ss_mask(w, h, draw_fn):
    big = Image.new("L", (w * SS, h * SS), 0)
    draw_fn(ImageDraw.Draw(big), SS)
    return big.resize((w, h), Image.BOX)


def rrect_mask(w, h, x0, y0, x1, y1, r):
    """Coverage of a rounded rectangle with edges x0..x1, y0..y1 (pixel edges, floats)."""
    def draw(d, s):
        box = [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1]
        if r > 0:
            d.rounded_rectangle(box, radius=r * s, fill=255)
        else:
            d.rectangle(box, fill=255)
    return ss_mask(w, h, draw)


def ring_mask(w, h, x0, y0, x1, y1, r, width=1.0):
    outer = rrect_mask(w, h, x0, y0, x1, y1, r)
    inner = rrect_mask(w, h, x0 + width, y0 + width, x1 - width, y1 - width, max(0.0, r - width))
    return ImageChops.subtract(outer, inner)


def polygon_mask(w, h, points):
    def draw(d, s):
        d.polygon([(x * s, y * s) for x, y in points], fill=255)
    return ss_mask(w, h, draw)


def ellipse_mask(w, h, x0, y0, x1, y1):
    def draw(d, s):
        d.ellipse([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=255)
    return ss_mask(w, h, draw)


def font(name, size):
    return ImageFont.truetype(FONTS + name, size, layout_engine=ImageFont.Layout.BASIC)


REGULAR = "LiberationSans-Regular.ttf"
BOLD = "LiberationSans-Bold.ttf"
NARROW = "LiberationSansNarrow-Regular.ttf"
NARROW_BOLD = "LiberationSansNarrow-Bold.ttf"


def text_mask(text, fnt, spacing=0.0):
    """Mask of a text line and the offset of its baseline origin inside the mask."""
    ascent, descent = fnt.getmetrics()
    width = int(math.ceil(text_width(text, fnt, spacing))) + 4
    img = Image.new("L", (width, ascent + descent + 2), 0)
    d = ImageDraw.Draw(img)
    if spacing == 0.0:
        d.text((1, ascent + 1), text, font=fnt, fill=255, anchor="ls")
    else:
        x = 1.0
        for ch in text:
            d.text((int(round(x)), ascent + 1), ch, font=fnt, fill=255, anchor="ls")
            x += fnt.getlength(ch) + spacing
    return img, 1, ascent + 1


def text_width(text, fnt, spacing=0.0):
    if spacing == 0.0:
        return fnt.getlength(text)
    return sum(fnt.getlength(ch) for ch in text) + spacing * (len(text) - 1)


# ---------------------------------------------------------------------------
# The skin background.
# ---------------------------------------------------------------------------
PANEL_TOP_LEFT = (219, 221, 224)
PANEL_BOTTOM_RIGHT = (184, 186, 190)
CAPTION = (52, 54, 58)
CAPTION_SOFT = (88, 91, 96)
GRAPH_TOP = (44, 58, 78)
GRAPH_BOTTOM = (28, 37, 53)
HOUSING = (46, 47, 50)          # flat inner colour of the light housings

caption_boxes = []              # (label, x0, y0, x1, y1) of every caption, for the checks
art_boxes = []                  # other art that must not sit under controls


def panel_base(x, y):
    t = clamp01(0.52 * x / SKIN_W + 0.58 * y / SKIN_H)
    return lerp(PANEL_TOP_LEFT, PANEL_BOTTOM_RIGHT, t)


def make_panel():
    rng = random.Random(5103)
    c = Canvas(SKIN_W, SKIN_H)
    # Brushed texture: streaks that run along x, a little fine grain on top.
    # The streaks come from one grid of the 100 % size at every size.
    cols = 506 // 20 + 3
    streak_src = Image.new("L", (cols, 314))
    streak_src.putdata([rng.randint(0, 255) for _ in range(cols * 314)])
    streaks = streak_src.resize((SKIN_W, SKIN_H), Image.BICUBIC).tobytes()
    for y in range(SKIN_H):
        fade = clamp01((PLAIN_ROWS_FROM - 1 - y) / F(8.0))
        for x in range(SKIN_W):
            base = panel_base(x, min(y, PLAIN_ROWS_FROM))
            n = ((streaks[y * SKIN_W + x] - 128) / 128.0 * 2.6 + rng.uniform(-1.0, 1.0)) * fade
            c.set(x, y, (base[0] + n, base[1] + n, base[2] + n * 1.1))
    # Plain bottom rows: exact copies of one row.
    for y in range(PLAIN_ROWS_FROM + 1, SKIN_H):
        for x in range(SKIN_W):
            i, j = y * SKIN_W + x, PLAIN_ROWS_FROM * SKIN_W + x
            c.r[i], c.g[i], c.b[i] = c.r[j], c.g[j], c.b[j]
    # Panel edges: light top row and left column, darker right column.
    e = P(1)
    c.rect_shade(0, 0, SKIN_W, e, 0.55)
    c.rect_shade(0, e, e, SKIN_H, 0.45)
    c.rect_shade(SKIN_W - e, e, SKIN_W, SKIN_H, -0.22)
    return c


def engraved_h(c, x0, x1, y):
    """Engraved horizontal line: a dark row with a light row under it, ends softened."""
    t, soft = P(1), P(4)
    for x in range(x0, x1):
        e = min(x - x0 + 1, x1 - x, soft) / float(soft) if SC != 100 else min(x - x0 + 1, x1 - x, 4) / 4.0
        for k in range(t):
            c.shade(Image.new("L", (1, 1), int(255 * e)), x, y + k, -0.17)
            c.shade(Image.new("L", (1, 1), int(255 * e)), x, y + t + k, 0.55)


def engraved_v(c, x, y0, y1):
    t, soft = P(1), P(4)
    for y in range(y0, y1):
        e = min(y - y0 + 1, y1 - y, soft) / float(soft) if SC != 100 else min(y - y0 + 1, y1 - y, 4) / 4.0
        for k in range(t):
            c.shade(Image.new("L", (1, 1), int(255 * e)), x + k, y, -0.17)
            c.shade(Image.new("L", (1, 1), int(255 * e)), x + t + k, y, 0.55)


def recess(c, x, y, w, h, r=1.5, depth=1.0):
    """Bevel of a recess around the rectangle x, y, w, h: shadowed top-left rim, lit bottom-right rim.
    r is the radius at the current size; the rim is one pixel at 100 % and scales with the size."""
    pad, one = P(3), P(1)
    rim = F(1.0)
    mw, mh = w + 2 * pad, h + 2 * pad
    ring = ring_mask(mw, mh, pad - one, pad - one, pad + w + one, pad + h + one, r, rim)
    top_left = Image.new("L", (mw, mh), 0)
    d = ImageDraw.Draw(top_left)
    d.polygon([(0, 0), (mw, 0), (mw - pad - one, pad + one), (pad + one, mh - pad - one), (0, mh)], fill=255)
    tl = ImageChops.multiply(ring, top_left)
    br = ImageChops.subtract(ring, tl)
    c.shade(tl, x - pad, y - pad, -0.42 * depth)
    c.shade(br, x - pad, y - pad, 0.75 * depth)
    two = P(2)
    soft = ring_mask(mw, mh, pad - two, pad - two, pad + w + two, pad + h + two, r + F(1), rim)
    c.shade(ImageChops.multiply(soft, top_left), x - pad, y - pad, -0.10 * depth)


def caption(c, label, text, fnt, x, baseline, align="left", colour=CAPTION, spacing=0.0,
            emboss=0.50):
    """Draws a caption; x is its left edge, centre or right edge by align. Records its box."""
    mask, ox, oy = text_mask(text, fnt, spacing)
    width = text_width(text, fnt, spacing)
    if align == "center":
        left = int(round(x - width / 2.0))
    elif align == "right":
        left = int(round(x - width))
    else:
        left = int(x)
    px, py = left - ox, baseline - oy
    if emboss:
        c.shade(mask, px, py + P(1), emboss)
    c.paint(mask, px, py, colour)
    bbox = mask.getbbox()
    if bbox:
        caption_boxes.append((label, px + bbox[0], py + bbox[1], px + bbox[2],
                              py + bbox[3] + (P(1) if emboss else 0)))


def draw_rail(c):
    """Recessed strip behind the row of command buttons."""
    x0, y0, x1, y1 = P(10), P(10), P(493), P(43)
    inner = rrect_mask(x1 - x0, y1 - y0, 0, 0, x1 - x0, y1 - y0, F(4))
    c.shade(inner, x0, y0, -0.045)
    recess(c, x0, y0, x1 - x0, y1 - y0, r=F(4), depth=0.55)


def slider_track(name):
    """Where the kit draws a slider's track line (controls/slider.cpp): for a horizontal slider
    its first row and thickness and the columns it runs over, for a vertical one its first
    column and thickness and the rows; all relative to the slider."""
    x, y, w, h = CONTROLS[name]
    inset, thick = P(4), P(2)
    if name in V_SLIDERS:
        mid = (w - inset) // 2
        return mid, thick, inset, h - inset
    mid = (h - inset) // 2
    return mid - thick, thick, inset, w - inset


def draw_slider_grooves(c):
    dark = (96, 98, 102)
    one = P(1)
    for name in H_SLIDERS:
        x, y, w, h = CONTROLS[name]
        # A groove one pixel (at 100 %) wider than the kit's track on every side.
        row, thick, start, end = slider_track(name)
        gx0, gx1, gy = x + start - one, x + end + one, y + row - one
        gh = thick + 2 * one
        m = rrect_mask(gx1 - gx0, gh, 0, 0, gx1 - gx0, gh, F(1.5))
        c.paint(m, gx0, gy, dark)
        rh = gh + 2 * one
        c.shade(ring_mask(gx1 - gx0 + 2 * one, rh, 0, 0, gx1 - gx0 + 2 * one, rh, F(2.5), F(1.0))
                .crop((0, rh // 2, gx1 - gx0 + 2 * one, rh)), gx0 - one, gy + gh // 2, 0.6)
        c.shade(Image.new("L", (gx1 - gx0 - 2 * one, one), 255), gx0 + one, gy, -0.35)
    for name in V_SLIDERS:
        x, y, w, h = CONTROLS[name]
        column, thick, start, end = slider_track(name)
        gx, gy0, gy1 = x + column - one, y + P(3), y + h - P(3)
        gw = thick + 2 * one
        m = rrect_mask(gw, gy1 - gy0, 0, 0, gw, gy1 - gy0, F(1.5))
        c.paint(m, gx, gy0, dark)
        c.shade(Image.new("L", (one, gy1 - gy0 - 2 * one), 255), gx, gy0 + one, -0.35)
        c.shade(Image.new("L", (one, gy1 - gy0 - 2 * one), 255), gx + gw, gy0 + one, 0.6)
    # The threshold slider draws no track: the skin carries its slot between the input meters,
    # centred under the thumb (which the kit draws across the slider from x 0).
    x, y, w, h = CONTROLS["threshold_slider"]
    sw = P(4)
    gx, gy0, gy1 = x + (P(18) - sw) // 2, int(meter_row_y(0)) - P(2), int(meter_row_y(-60)) + P(3)
    m = rrect_mask(sw, gy1 - gy0, 0, 0, sw, gy1 - gy0, F(2))
    c.paint(m, gx, gy0, (70, 72, 76))
    recess(c, gx, gy0, sw, gy1 - gy0, r=F(2), depth=0.6)


def draw_meter_wells(c):
    for name in METERS:
        x, y, w, h = CONTROLS[name]
        c.rect_paint(x, y, x + w, y + h, (30, 31, 33))
        recess(c, x, y, w, h, r=F(1.0), depth=1.0)


def draw_scales(c):
    fnt = font(REGULAR, P(8))
    small = font(NARROW, P(8))
    one = P(1)

    def ticks(x0, x1, major_only=False, alpha=1.0):
        for k in range(11):
            yy = int(round(meter_row_y(-6 * k)))
            c.rect_paint(x0, yy, x1, yy + one, (70, 72, 76), 0.85 * alpha)
            c.rect_shade(x0, yy + one, x1, yy + 2 * one, 0.35 * alpha)

    def numbers(x, align):
        for k in range(11):
            yy = int(round(meter_row_y(-6 * k)))
            caption(c, "scale", "%d" % (6 * k), fnt, x, yy + P(3), align, colour=CAPTION_SOFT, emboss=0.4)

    mw = CONTROLS["meter_in_l"][2]
    lx = CONTROLS["meter_in_l"][0]
    rx = CONTROLS["meter_in_r"][0] + mw
    ticks(lx - P(4), lx - one)
    numbers(lx - P(6), "right")
    ticks(rx + one, rx + P(4))
    numbers(rx + P(6), "left")
    # Fine marks inside the threshold slider, between the two input meters.
    tx = CONTROLS["threshold_slider"][0]
    ticks(tx + one, tx + P(4), alpha=0.55)
    ticks(tx + P(14), tx + P(17), alpha=0.55)

    ox = CONTROLS["meter_out_l"][0]
    orx = CONTROLS["meter_out_r"][0] + mw
    ticks(ox - P(4), ox - one)
    numbers(ox - P(6), "right")
    ticks(orx + one, orx + P(4))
    numbers(orx + P(6), "left")
    # Between the output meters: short marks on both inner sides.
    ticks(ox + P(13), ox + P(16), alpha=0.7)
    ticks(orx - P(16), orx - P(13), alpha=0.7)

    # Channel letters under the meters, pair names below them.
    for name, letter in (("meter_in_l", "L"), ("meter_in_r", "R"), ("meter_out_l", "L"), ("meter_out_r", "R")):
        x, y, w, h = CONTROLS[name]
        caption(c, "channel", letter, small, x + w / 2.0, y + h + P(10), "center", colour=CAPTION_SOFT)
    title = font(BOLD, P(8))
    caption(c, "title", "SIDECHAIN", title, P(42), P(278), "center", colour=CAPTION_SOFT, spacing=F(1.0))
    caption(c, "title", "OUTPUT", title, P(461), P(278), "center", colour=CAPTION_SOFT, spacing=F(1.0))


def draw_light_housings(c):
    one = P(1)
    for name in LIGHTS:
        x, y, w, h = CONTROLS[name]
        c.rect_paint(x - one, y - one, x + w + one, y + h + one, HOUSING)
        recess(c, x - one, y - one, w + 2 * one, h + 2 * one, r=F(1.5), depth=0.8)


def draw_graph_panel(c):
    x, y, w, h = CONTROLS["graph"]
    for yy in range(h):
        t = yy / (h - 1.0)
        col = lerp(GRAPH_TOP, GRAPH_BOTTOM, t)
        c.rect_paint(x, y + yy, x + w, y + yy + 1, col)
    # Soft inner shadow along the top and left walls.
    rows = P(3)
    for k in range(rows):
        a = (-0.45, -0.25, -0.12)[k * 3 // rows]
        c.rect_shade(x, y + k, x + w, y + k + 1, a)
        c.rect_shade(x + k, y + k + 1, x + k + 1, y + h, a)
    # Faint grid on the drawing area (client shrunk 14 left and right, 8 top and bottom at 100 %,
    # the kit's margins in controls/gate_graph.cpp).
    one = P(1)
    ax0, ax1, ay0, ay1 = x + P(14), x + w - P(14), y + P(8), y + h - P(8)
    for k in range(5):
        yy = ay0 + int(round((ay1 - ay0) * k / 4.0))
        c.rect_paint(ax0, yy, ax1 + one, yy + one, (120, 150, 190), 0.16 if k in (0, 4) else 0.09)
    for k in range(5):
        xx = ax0 + int(round((ax1 - ax0) * k / 4.0))
        c.rect_paint(xx, ay0 + one, xx + one, ay1, (120, 150, 190), 0.09)
    # A faint sheen falling off from the upper left.
    for yy in range(P(2), h):
        for xx in range(P(2), w):
            d = math.hypot(xx / float(w), yy / float(h) * 0.8)
            glow = 0.07 * clamp01(1.0 - d / 0.9) ** 2
            if glow > 0.0:
                c.shade(Image.new("L", (1, 1), 255), x + xx, y + yy, glow)
    recess(c, x, y, w, h, r=F(2), depth=1.0)


def draw_readout_plates(c):
    for name in ("readout_in", "readout_out"):
        x, y, w, h = CONTROLS[name]
        m = rrect_mask(w, h, 0, 0, w, h, F(2.5))
        c.shade(m, x, y, 0.35)
        c.shade(ring_mask(w, h, 0, 0, w, h, F(2.5), F(1.0)), x, y, -0.10)


def draw_captions(c):
    f = font(REGULAR, P(10))
    unit = font(REGULAR, P(9))
    for name, text in (("threshold", "Threshold"), ("depth", "Depth"), ("output", "Output"),
                       ("listen", "Listen")):
        x, y, w, h = CONTROLS[name]
        caption(c, name, text, f, x + w / 2.0, y - P(4), "center")
    for name, text, u in (("lowcut", "Lowcut", "Hz"), ("highcut", "Highcut", "Hz"),
                          ("attack", "Attack", "ms"), ("hold", "Hold", "ms"),
                          ("release", "Release", "ms"), ("lookahead", "Lookahead", "ms"),
                          ("punch_level", "Punch", "dB"), ("punch_tune", "Tune", "Hz")):
        x, y, w, h = CONTROLS[name]
        base = y + h // 2 + P(4)
        caption(c, name, text, f, x - P(5), base, "right")
        caption(c, name + "_unit", u, unit, x + w + P(4), base, "left", colour=CAPTION_SOFT)
    # Gate-state lights: a small word under each, kept clear of the graph's bezel.
    lf = font(NARROW, P(8))
    for name, text in (("light_open", "Open"), ("light_moving", "Moving"), ("light_closed", "Closed")):
        x, y, w, h = CONTROLS[name]
        centre = min(x + w / 2.0, CONTROLS["graph"][0] - P(3) - text_width(text, lf) / 2.0)
        caption(c, name, text, lf, centre, y + h + P(8), "center", colour=CAPTION_SOFT, emboss=0.4)
    # Clip lights: one word between them, in pixel letters (too small for a font to stay crisp)
    # up to 125 %, in a narrow bold font from 150 %.
    left = CONTROLS["clip_l"][0] + CONTROLS["clip_l"][2]
    gap = CONTROLS["clip_r"][0] - left
    if SC < 150:
        width = pixel_caption_width("CLIP")
        pixel_caption(c, "clip", "CLIP", left + (gap - width) // 2, CONTROLS["clip_l"][1] + P(2), CAPTION_SOFT)
    else:
        x, y, w, h = CONTROLS["clip_l"]
        caption(c, "clip", "CLIP", font(NARROW_BOLD, P(6)), left + gap / 2.0, y + h - P(2), "center",
                colour=CAPTION_SOFT, emboss=0.45)


PIXEL_LETTERS = {
    "C": [".##", "#..", "#..", "#..", ".##"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "I": ["#", "#", "#", "#", "#"],
    "P": ["##.", "#.#", "##.", "#..", "#.."],
}


def pixel_caption_width(text):
    return sum(len(PIXEL_LETTERS[ch][0]) for ch in text) + len(text) - 1


def pixel_caption(c, label, text, x, y, colour):
    """5-pixel-high letters with one blank column between, a light row under each stroke."""
    width = pixel_caption_width(text)
    mask = Image.new("L", (width, 5), 0)
    left = 0
    for ch in text:
        for row, bits in enumerate(PIXEL_LETTERS[ch]):
            for col, b in enumerate(bits):
                if b == "#":
                    mask.putpixel((left + col, row), 255)
        left += len(PIXEL_LETTERS[ch][0]) + 1
    c.shade(mask, x, y + 1, 0.45)
    c.paint(mask, x, y, colour)
    caption_boxes.append((label, x, y, x + width - 1, y + 6))


def draw_logo(c):
    big = font(BOLD, P(17))
    light = font(REGULAR, P(17))
    right, base = P(494), P(300)
    w1 = text_width("Corvane", big)
    w2 = text_width(":qv", big)
    w3 = text_width(" Gate", light)
    x = right - (w1 + w2 + w3)
    caption(c, "logo", "Corvane", big, x, base, "left", colour=(58, 61, 67), emboss=0.65)
    caption(c, "logo", ":qv", big, x + w1, base, "left", colour=(178, 104, 32), emboss=0.65)
    caption(c, "logo", " Gate", light, x + w1 + w2, base, "left", colour=(44, 72, 112), emboss=0.65)
    tag = font(BOLD, P(8))
    caption(c, "tagline", "STEREO NOISE GATE", tag, P(16), P(297), "left", colour=(120, 123, 128),
            spacing=F(1.6), emboss=0.5)


def make_skin():
    c = make_panel()
    draw_rail(c)
    # Section lines: filters | graph and punch | timing in the middle, the output section at the right.
    engraved_v(c, P(122), P(48), P(96))
    engraved_h(c, P(122), P(388), P(96))
    engraved_h(c, P(149), P(388), P(172))
    engraved_v(c, P(387), P(48), P(280))
    engraved_h(c, P(8), P(498), P(281))
    draw_slider_grooves(c)
    draw_meter_wells(c)
    draw_scales(c)
    draw_light_housings(c)
    draw_graph_panel(c)
    draw_readout_plates(c)
    draw_captions(c)
    draw_logo(c)
    return c


# ---------------------------------------------------------------------------
# Skin images (RCDATA): faces, thumbs and meter columns.
# ---------------------------------------------------------------------------
def vgrad(top, bottom):
    def f(x, y, h):
        return lerp(top, bottom, y / max(1.0, h - 1.0))
    return f


def button_face(w, h, pressed, left_round=True, right_round=True, divider=False):
    """A light neutral-grey push-button face; lit state is the kit's warm tint over it."""
    c = Canvas(w, h, (0, 0, 0), 0.0)
    r = F(3.0)
    one, rim = P(1), F(1.0)
    # Shape: rounded where the button has its own end, square where it joins its neighbour.
    ext_l = 0 if left_round else -P(4)
    ext_r = 0 if right_round else P(4)
    body = rrect_mask(w, h, ext_l, 0, w + ext_r, h, r)
    if pressed:
        top, bottom = (196, 197, 199), (222, 223, 224)
    else:
        top, bottom = (241, 241, 242), (205, 206, 208)
    c.paint(body, 0, 0, lambda x, y: lerp(top, bottom, y / (h - 1.0)))
    outline = ring_mask(w, h, ext_l, 0, w + ext_r, h, r, rim)
    c.paint(outline, 0, 0, (92, 94, 98))
    inner = ring_mask(w, h, ext_l + one, one, w + ext_r - one, h - one, r - rim, rim)
    half = Image.new("L", (w, h), 0)
    k = P(6)
    ImageDraw.Draw(half).polygon([(0, 0), (w, 0), (w - k, k), (k, h - k), (0, h)], fill=255)
    tl = ImageChops.multiply(inner, half)
    br = ImageChops.subtract(inner, tl)
    if pressed:
        c.shade(tl, 0, 0, -0.22)
        c.shade(br, 0, 0, 0.25)
    else:
        c.shade(tl, 0, 0, 0.75)
        c.shade(br, 0, 0, -0.12)
        # Gloss: a soft lighter upper half.
        gloss = rrect_mask(w, h, ext_l + P(2), P(2), w + ext_r - P(2), h * 0.5, F(2))
        c.shade(gloss, 0, 0, 0.22)
    if divider:
        # Left column joins the face to its left: a groove with a highlight beside it.
        for y in range(one, h - one):
            for x in range(one):
                c.set(x, y, lerp((118, 120, 124), (92, 94, 98), y / (h - 1.0)), 1.0)
            for x in range(one, 2 * one):
                ri, gi, bi, ai = c.get(x, y)
                c.set(x, y, lerp((ri, gi, bi), (255, 255, 255), 0.45 if not pressed else 0.1), ai)
    return c


def edit_face(w, h):
    c = Canvas(w, h, (0, 0, 0), 0.0)
    r = F(2.5)
    one = P(1)
    c.paint(rrect_mask(w, h, 0, 0, w, h, r), 0, 0,
            lambda x, y: lerp((172, 174, 178), (186, 188, 192), y / (h - 1.0)))
    outline = ring_mask(w, h, 0, 0, w, h, r, F(1.0))
    half = Image.new("L", (w, h), 0)
    k = P(8)
    ImageDraw.Draw(half).polygon([(0, 0), (w, 0), (w - k, k), (k, h - k), (0, h)], fill=255)
    tl = ImageChops.multiply(outline, half)
    br = ImageChops.subtract(outline, tl)
    c.paint(tl, 0, 0, (104, 106, 110))
    c.paint(br, 0, 0, (236, 237, 239))
    # Inner shadow under the top and left walls.
    c.shade(Image.new("L", (w - P(3), one), 255), P(2), one, -0.16)
    c.shade(Image.new("L", (one, h - P(3)), 255), one, P(2), -0.10)
    c.shade(Image.new("L", (w - P(4), one), 255), P(2), P(2), -0.06)
    return c


def metal_cap(c, mask, ox, oy, horizontal_light=True):
    pass


def thumb_horizontal():
    """29 x 16 (at 100 %) fader cap seen from above, with a drop shadow to the bottom right."""
    w, h = P(29), P(16)
    one = P(1)
    c = Canvas(w, h, (0, 0, 0), 0.0)
    shadow = rrect_mask(w, h, F(1.5), F(1.5), w, h, F(3))
    c.paint(shadow, 0, 0, (0, 0, 0), 0.30)
    body = rrect_mask(w, h, 0, 0, w - one, h - one, F(2.5))
    c.paint(body, 0, 0, lambda x, y: lerp((238, 239, 241), (176, 178, 182), y / (h - 1.0 - one)))
    c.paint(ring_mask(w, h, 0, 0, w - one, h - one, F(2.5), F(1.0)), 0, 0, (84, 86, 90))
    # Highlight along the top and left inner edge.
    c.shade(Image.new("L", (w - P(5), one), 255), P(2), one, 0.7)
    c.shade(Image.new("L", (one, h - P(5)), 255), one, P(2), 0.5)
    # Grip ridges either side of the centre line.
    for gx in (6, 9, 18, 21):
        c.shade(Image.new("L", (one, h - P(7)), 255), P(gx), P(3), -0.22)
        c.shade(Image.new("L", (one, h - P(7)), 255), P(gx) + one, P(3), 0.55)
    # Centre indicator.
    c.paint(Image.new("L", (P(2), h - P(5)), 255), P(13), P(2), (52, 54, 58))
    c.shade(Image.new("L", (one, h - P(5)), 255), P(13) + P(2), P(2), 0.6)
    return c


def thumb_tall():
    """16 x 29 (at 100 %) cap of the vertical faders."""
    w, h = P(16), P(29)
    one = P(1)
    c = Canvas(w, h, (0, 0, 0), 0.0)
    shadow = rrect_mask(w, h, F(1.5), F(1.5), w, h, F(3))
    c.paint(shadow, 0, 0, (0, 0, 0), 0.30)
    body = rrect_mask(w, h, 0, 0, w - one, h - one, F(2.5))
    c.paint(body, 0, 0, lambda x, y: lerp((238, 239, 241), (180, 182, 186), (x + y * 0.35) / (w + h * 0.35)))
    c.paint(ring_mask(w, h, 0, 0, w - one, h - one, F(2.5), F(1.0)), 0, 0, (84, 86, 90))
    c.shade(Image.new("L", (w - P(5), one), 255), P(2), one, 0.7)
    c.shade(Image.new("L", (one, h - P(5)), 255), one, P(2), 0.5)
    for gy in (5, 8, 19, 22):
        c.shade(Image.new("L", (w - P(7), one), 255), P(3), P(gy), -0.22)
        c.shade(Image.new("L", (w - P(7), one), 255), P(3), P(gy) + one, 0.55)
    c.paint(Image.new("L", (w - P(5), P(2)), 255), P(2), P(13), (52, 54, 58))
    c.shade(Image.new("L", (w - P(5), one), 255), P(2), P(13) + P(2), 0.6)
    return c


def thumb_short():
    """18 x 13 (at 100 %) threshold pointer between the input meters; its centre row marks the level."""
    w, h = P(18), P(13)
    one = P(1)
    c = Canvas(w, h, (0, 0, 0), 0.0)
    mid = F(6.5)
    pts = [(0, mid), (F(4), F(1.5)), (F(14), F(1.5)), (w, mid), (F(14), F(11.5)), (F(4), F(11.5))]
    shadow = polygon_mask(w, h, [(x + F(1), y + F(1)) for x, y in pts])
    c.paint(shadow, 0, 0, (0, 0, 0), 0.28)
    body = polygon_mask(w, h, pts)
    c.paint(body, 0, 0, lambda x, y: lerp((240, 241, 243), (172, 174, 178), y / (h - 1.0)))
    edge = ImageChops.subtract(body, polygon_mask(w, h, [(F(1.6), mid), (F(4.7), F(2.5)), (F(13.3), F(2.5)),
                                                         (w - F(1.6), mid), (F(13.3), F(10.5)),
                                                         (F(4.7), F(10.5))]))
    c.paint(edge, 0, 0, (80, 82, 86))
    c.shade(Image.new("L", (P(8), one), 255), P(5), P(3), 0.7)
    # The marker line across the middle, red like a threshold: it covers the rows that the
    # kit's thumb centre falls on (row 6 at 100 %).
    c.paint(Image.new("L", (P(14), one), 255), P(2), (h - one) // 2, (184, 40, 32))
    c.shade(Image.new("L", (P(12), one), 255), P(3), (h - one) // 2 + one, 0.35)
    return c


def meter_colours(y, h=152):
    """Lit colour of a meter row: green at the bottom, yellow around -12 dB, orange at the top."""
    inset = meter_inset()
    db = -(y - inset) * 60.0 / (h - 2 * inset)
    green, yellow, orange = (58, 214, 76), (238, 220, 46), (255, 128, 28)
    if db <= -18.0:
        return green
    if db <= -10.0:
        return lerp(green, yellow, (db + 18.0) / 8.0)
    if db <= -3.0:
        return lerp(yellow, orange, (db + 10.0) / 7.0)
    return orange


def meter_segment_gap(y):
    """The dark row between two LED segments: every third row at 100 %; at other sizes one
    (scaled) row at the end of each segment, segments as close to three rows long as whole
    pixels allow."""
    inset = meter_inset()
    if SC == 100:
        return (y - 2) % 3 == 2
    period = 3 * SC / 100.0
    k = int((y - inset) // period)
    end = inset + int(math.floor((k + 1) * period + 0.5))
    return end - P(1) <= y < end


def meter_image(lit):
    w, h = P(12), P(152)
    inset, one = meter_inset(), P(1)
    c = Canvas(w, h, (20, 21, 22), 1.0)
    centre, half = (w - 1) / 2.0, (w - 2) / 2.0
    for y in range(h):
        base = meter_colours(min(max(y, inset), h - inset - 1), h)
        for x in range(w):
            if x < one or x >= w - one or y < inset or y >= h - inset:
                # Frame of the column, the same in both images.
                c.set(x, y, (24, 25, 27))
                continue
            # Rounded lens across the width: bright in the middle, darker at the sides.
            u = (x - centre) / half
            shade = 1.0 - 0.38 * u * u
            col = base
            if lit:
                col = tuple(v * shade for v in col)
                if P(3) <= x < P(5):
                    col = lerp(col, (255, 255, 255), 0.25)
            else:
                grey = sum(base) / 3.0
                off = lerp(base, (grey, grey, grey), 0.45)
                col = tuple(v * 0.20 * shade + 14 for v in off)
            # Segments: one dark row every three rows.
            if meter_segment_gap(y):
                col = tuple(v * (0.42 if lit else 0.62) for v in col)
            c.set(x, y, col)
    return c


# ---------------------------------------------------------------------------
# Indicator lights (12 x 9 at 100 %, 24 bits) and the side glyph (7 x 11, 4 bits).
# ---------------------------------------------------------------------------
def light_image(colour, glow):
    w, h = P(12), P(9)
    c = Canvas(w, h, HOUSING, 1.0)
    lens = ellipse_mask(w, h, F(0.6), F(0.6), w - F(0.6), h - F(0.6))
    rim = ImageChops.subtract(lens, ellipse_mask(w, h, F(1.5), F(1.5), w - F(1.5), h - F(1.5)))
    c.paint(lens, 0, 0, lambda x, y: lerp(lerp(colour, (255, 255, 255), 0.18 * glow),
                                          tuple(v * 0.55 for v in colour), (x + y) / (w + h - 2.0)))
    c.paint(rim, 0, 0, (18, 18, 20), 0.65)
    specular = ellipse_mask(w, h, F(2.6), F(1.6), F(7.2), F(4.4))
    c.paint(specular, 0, 0, (255, 255, 255), 0.35 + 0.35 * glow)
    if glow > 0.5:
        core = ellipse_mask(w, h, F(3.0), F(2.5), F(9.0), F(6.5))
        c.paint(core, 0, 0, lerp(colour, (255, 255, 255), 0.35), 0.45)
    return c


LIGHT_STYLES = {
    111: ((66, 68, 72), 0.0),       # off: dark grey lens, still a lens
    112: ((112, 22, 18), 0.0),      # dark red
    113: ((255, 48, 36), 1.0),      # bright red
    141: ((70, 236, 80), 1.0),      # bright green
    142: ((255, 222, 40), 1.0),     # bright yellow
}


def glyph_pixels():
    """7 x 11 side glyph: up and down triangles in caption grey on magenta (transparent key)."""
    rows = [
        ".......",
        "...#...",
        "..###..",
        ".#####.",
        ".......",
        ".......",
        ".......",
        ".#####.",
        "..###..",
        "...#...",
        ".......",
    ]
    return [[1 if ch == "#" else 0 for ch in row] for row in rows]


# ---------------------------------------------------------------------------
# Icons: 16 x 16 and 32 x 32, 32 bits with alpha plus 4-bit versions.
# ---------------------------------------------------------------------------
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon_rgba(kind, size):
    s = 8
    n = size * s
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = n / 16.0

    def R(x0, y0, x1, y1):
        return [x0 * u, y0 * u, x1 * u - 1, y1 * u - 1]

    outline = (60, 62, 66, 255)

    def lw(k):
        """Stroke width: k icon pixels at 16 x 16, never thinner than one pixel."""
        return max(int(k * u), s)

    if kind == "plugin":
        # A mains plug: two prongs, an amber body and a cable.
        for px in (4.6, 9.4):
            d.rectangle(R(px, 0.5, px + 2.0, 5.5), fill=(168, 170, 174, 255), outline=outline, width=lw(0.5))
        d.rounded_rectangle(R(2.0, 4.5, 14.0, 11.5), radius=2.4 * u, fill=(222, 144, 44, 255), outline=outline,
                            width=lw(0.8))
        d.rounded_rectangle(R(3.3, 5.6, 12.7, 7.4), radius=0.9 * u, fill=(246, 200, 126, 255))
        d.rectangle(R(6.8, 11.0, 9.2, 13.0), fill=(70, 72, 76, 255))
        d.line([(8 * u, 12.5 * u), (8 * u, 14.2 * u), (13 * u, 15.2 * u)], fill=(70, 72, 76, 255), width=lw(1.6))
    elif kind == "preset":
        # A sheet with two fader rows.
        sheet = [(2.5 * u, 0.8 * u), (10 * u, 0.8 * u), (13.5 * u, 4.3 * u), (13.5 * u, 15.2 * u),
                 (2.5 * u, 15.2 * u)]
        d.polygon(sheet, fill=(250, 250, 252, 255))
        d.line(sheet + [sheet[0]], fill=outline, width=lw(0.8))
        d.polygon([(10 * u, 0.8 * u), (10 * u, 4.3 * u), (13.5 * u, 4.3 * u)], fill=(200, 202, 206, 255),
                  outline=outline)
        for yy, xx in ((6.8, 9.3), (11.0, 6.3)):
            d.line([(4.5 * u, yy * u), (11.5 * u, yy * u)], fill=(110, 112, 118, 255), width=lw(1.0))
            d.rounded_rectangle(R(xx - 1.3, yy - 1.7, xx + 1.3, yy + 1.7), radius=0.5 * u,
                                fill=(44, 80, 132, 255))
    elif kind in ("folder_closed", "folder_open"):
        back = (206, 150, 50, 255)
        front = (244, 196, 88, 255)
        edge = (120, 82, 20, 255)
        d.polygon([(1 * u, 2.5 * u), (6 * u, 2.5 * u), (7.5 * u, 4.2 * u), (15 * u, 4.2 * u), (15 * u, 13.5 * u),
                   (1 * u, 13.5 * u)], fill=back, outline=edge)
        if kind == "folder_closed":
            d.rectangle(R(1.0, 6.0, 15.0, 13.5), fill=front, outline=edge, width=lw(0.7))
            d.line([(2 * u, 7.2 * u), (14 * u, 7.2 * u)], fill=(255, 232, 170, 255), width=lw(0.6))
        else:
            d.rectangle(R(3.0, 5.2, 13.5, 9.5), fill=(252, 252, 250, 255), outline=(150, 150, 150, 255))
            d.polygon([(4.0 * u, 7.5 * u), (16 * u, 7.5 * u), (13.2 * u, 13.5 * u), (0.6 * u, 13.5 * u)],
                      fill=front, outline=edge)
    return img.resize((size, size), Image.LANCZOS)


def nearest_vga(rgb):
    best, bi = None, 0
    for i, p in enumerate(VGA16):
        dd = sum((rgb[k] - p[k]) ** 2 for k in range(3))
        if best is None or dd < best:
            best, bi = dd, i
    return bi


def and_mask_rows(img, size):
    row_bytes = ((size + 31) // 32) * 4
    out = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(row_bytes)
        for x in range(size):
            if img.getpixel((x, y))[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def icon_entry_32(img, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    px = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = img.getpixel((x, y))
            px += bytes((b, g, r, a))
    return header + bytes(px) + and_mask_rows(img, size)


def icon_entry_4(img, size):
    row_bytes = ((size * 4 + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, row_bytes * size, 0, 0, 16, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA16)
    px = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(size):
            r, g, b, a = img.getpixel((x, y))
            idx = nearest_vga((r, g, b)) if a >= 128 else 0
            row[x // 2] |= idx << (4 if x % 2 == 0 else 0)
        px += row
    return header + pal + bytes(px) + and_mask_rows(img, size)


def write_icon(path, kind):
    images = []
    for size in (16, 32):
        rgba = icon_rgba(kind, size)
        images.append((size, 32, icon_entry_32(rgba, size)))
        images.append((size, 4, icon_entry_4(rgba, size)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, bpp, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16 if bpp == 4 else 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    write_file(path, bytes(out))
    return [icon_rgba(kind, 32), icon_rgba(kind, 16)]


# ---------------------------------------------------------------------------
# File writers.
# ---------------------------------------------------------------------------
def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def bmp24_bytes(canvas):
    """A 24-bit BMP file of the canvas."""
    w, h = canvas.w, canvas.h
    row_bytes = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, _ = canvas.get(x, y)
            row += bytes((q(b), q(g), q(r)))
        row += bytes(row_bytes - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + bytes(pixels)


def write_bmp24(path, canvas):
    write_file(path, bmp24_bytes(canvas))


def write_bmp4(path, pixels, palette):
    h, w = len(pixels), len(pixels[0])
    row_bytes = ((w * 4 + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(w):
            row[x // 2] |= pixels[y][x] << (4 if x % 2 == 0 else 0)
        data += row
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    off = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    write_file(path, head + info + pal + bytes(data))


def raw_bytes(canvas):
    out = bytearray()
    for i in range(canvas.w * canvas.h):
        t = 255 - q(canvas.a[i] * 255.0)
        out += bytes((q(canvas.r[i]), q(canvas.g[i]), q(canvas.b[i]), t))
    return bytes(out)


def write_raw(path, canvas):
    write_file(path, raw_bytes(canvas))


def write_packed(path, data):
    """A packed resource (controls/inflate.h): "qvZ1", the size, raw DEFLATE data. The art of the
    larger sizes is mostly smooth gradients with a little grain, and packs to about a fifth."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    write_file(path, b"qvZ1" + struct.pack("<I", len(data)) + packer.compress(data) + packer.flush())


# ---------------------------------------------------------------------------
# Previews: the kit's compositing arithmetic, to mock up the editor.
# ---------------------------------------------------------------------------
LIT_TINT = (255, 248, 120, 235)


def composite(dst, x, y, img, fade=255, tint=False, region=1, src_x=0, src_y=0, w=None, h=None):
    """The kit's blend of a skin image over an RGB PIL image (tint region as the kit defines it)."""
    w = img.w if w is None else w
    h = img.h if h is None else h
    for yy in range(h):
        for xx in range(w):
            sx, sy = src_x + xx, src_y + yy
            r, g, b, a = img.get(sx, sy)
            sr, sg, sb = q(r), q(g), q(b)
            T = 255 - q(a * 255.0)
            if tint:
                if region == 0:
                    inside = True
                elif region == 2:
                    inside = 1 <= xx <= w - 3 and 1 <= yy <= h - 3
                else:
                    inside = 2 <= xx <= w - 2 and 2 <= yy <= h - 2
                if inside:
                    sr = min(255, sr * LIT_TINT[0] // LIT_TINT[3])
                    sg = min(255, sg * LIT_TINT[1] // LIT_TINT[3])
                    sb = min(255, sb * LIT_TINT[2] // LIT_TINT[3])
            t = T if fade == 255 else fade + (255 - fade) * T // 255
            f = t + 1 if t else 0
            dr, dg, db = dst.getpixel((x + xx, y + yy))
            out = tuple((s + (((d - s) * f) >> 8)) & 255 for s, d in ((sr, dr), (sg, dg), (sb, db)))
            dst.putpixel((x + xx, y + yy), out)


def mock_editor(skin, images, lights):
    """The editor as it would look: every control drawn the way the kit draws it."""
    img = skin.to_image()
    full = Image.new("RGB", (SKIN_W, 316))
    full.paste(img, (0, 0))
    full.paste(img.crop((0, SKIN_H - 2, SKIN_W, SKIN_H)), (0, SKIN_H))
    img = full
    d = ImageDraw.Draw(img)
    kit_font = font(REGULAR, 11)
    readout_font = font(REGULAR, 12)

    def text_in(rect, text, colour=(0x40, 0x40, 0x40), align="center", engraved=False, fnt=kit_font, dy=0):
        x, y, w, h = rect
        tw = fnt.getlength(text)
        tx = x + (w - tw) / 2.0 if align == "center" else (x + 5 if align == "left" else x + w - 5 - tw)
        ty = y + h / 2.0 + 4 + dy
        if engraved:
            d.text((int(tx) + 1, int(ty) + 1), text, font=fnt, fill=(0xC5, 0xC7, 0xCB), anchor="ls")
        d.text((int(tx), int(ty)), text, font=fnt, fill=colour, anchor="ls")

    buttons = [("bypass", "Bypass", 124, True), ("undo", "Undo", 120, False), ("setup", "Setup A", 122, False),
               ("setup_arrow", "", 125, False), ("reset", "Reset", 124, False),
               ("presets", "Presets", 124, False), ("help", "Help", 124, False),
               ("duck", "Normal", 130, False), ("punch_mode", "Tuned", 130, True),
               ("listen", "Sidech.", 137, True)]
    for name, text, face, lit in buttons:
        x, y, w, h = CONTROLS[name]
        pressed = face in (120, 137)
        composite(img, x, y, images[face], tint=lit, region=1)
        text_in((x + (1 if pressed else 0), y + (1 if pressed else 0), w, h), text,
                align="left" if name == "presets" else "center")
        if name in ("presets", "setup_arrow"):
            r = x + w - 2 + (1 if pressed else 0)
            t = y + 3
            for k in range(4):
                d.line([(r - 7 - k, t + 8 - k), (r - 7 + k, t + 8 - k)], fill=(0x40, 0x40, 0x40))
    for name, text in (("threshold", "-32.5"), ("depth", "-Inf."), ("lowcut", "OFF"), ("highcut", "12345"),
                       ("punch_level", "6.0"), ("punch_tune", "1000"), ("attack", "1.0"),
                       ("hold", "10"), ("release", "200"), ("lookahead", "0.0"), ("output", "0.0")):
        x, y, w, h = CONTROLS[name]
        composite(img, x, y, images[118])
        text_in((x + 3, y + 3, w - 8, h - 6), text, colour=(0x40, 0x41, 0x45), align="left", engraved=True)
    # Horizontal sliders: track line, ticks, thumb.
    for name, span, step, frac, active in (("lowcut_slider", 301, 25, 0.0, False),
                                           ("highcut_slider", 300, 25, 0.9, False),
                                           ("attack_slider", 9999, 500, 0.1, True),
                                           ("hold_slider", 2500, 250, 0.3, False),
                                           ("release_slider", 3995, 500, 0.5, False),
                                           ("lookahead_slider", 400, 20, 0.0, False)):
        x, y, w, h = CONTROLS[name]
        tl = w - 29
        mid = (0 + 16) // 2
        d.line([(x + 4, y + mid - 2), (x + w - 5, y + mid - 2)], fill=(0x20, 0x20, 0x20))
        d.line([(x + 4, y + mid - 1), (x + w - 5, y + mid - 1)], fill=(0x20, 0x20, 0x20))
        v = 0
        while True:
            p = (span // 2 + v * tl) // span
            long_tick = v in (0, span)
            d.line([(x + 12 + p, y + h - (10 if long_tick else 8)), (x + 12 + p, y + h - 5)],
                   fill=(0x50, 0x50, 0x50) if long_tick else (0x88, 0x88, 0x88))
            if v >= span:
                break
            v = min(v + step, span)
        f = int(frac * tl)
        composite(img, x + f, y, images[119], tint=active, region=0)
    for name, span, step, frac in (("depth_slider", 401, 30, 0.4), ("output_slider", 300, 20, 1.0)):
        x, y, w, h = CONTROLS[name]
        tl = h - 29
        mid = (0 + w - 4) // 2
        d.line([(x + mid, y + 4), (x + mid, y + h - 5)], fill=(0x20, 0x20, 0x20))
        d.line([(x + mid + 1, y + 4), (x + mid + 1, y + h - 5)], fill=(0x20, 0x20, 0x20))
        v = 0
        while True:
            p = (span // 2 + v * tl) // span
            long_tick = v in (0, span)
            d.line([(x + w - (8 if long_tick else 6), y + 12 + p), (x + w - 3, y + 12 + p)],
                   fill=(0x50, 0x50, 0x50) if long_tick else (0x88, 0x88, 0x88))
            if v >= span:
                break
            v = min(v + step, span)
        f = int(frac * tl)
        composite(img, x + 2, y + h - 29 - f, images[139])
    x, y, w, h = CONTROLS["threshold_slider"]
    f = int(0.55 * 147)
    composite(img, x, y + h - 13 - f, images[140])
    # Meters at a few levels with hold markers.
    for name, level, hold in (("meter_in_l", -9.0, -4.0), ("meter_in_r", -14.0, -6.0),
                              ("meter_out_l", -2.0, -0.5), ("meter_out_r", -30.0, -20.0)):
        x, y, w, h = CONTROLS[name]
        composite(img, x, y, images[129])
        c = h - 4
        fpx = int(math.floor((level + 60) * c / 60.0 + 0.5))
        g = c - fpx
        if g < c:
            composite(img, x, y + g + 2, images[128], src_x=0, src_y=g + 2, w=w, h=c - g)
        gh = c - int(math.floor((hold + 60) * c / 60.0 + 0.5))
        composite(img, x, y + gh + 2, images[128], src_x=0, src_y=gh + 2, w=w, h=2)
    # Lights.
    for name, lid in (("light_open", 141), ("light_moving", 111), ("light_closed", 111), ("clip_l", 113),
                      ("clip_r", 112)):
        x, y, w, h = CONTROLS[name]
        img.paste(lights[lid].to_image(), (x, y))
    # Readouts.
    text_in(CONTROLS["readout_in"], "-9.0    -14.0", colour=(0, 0, 0), fnt=readout_font, dy=-1)
    text_in(CONTROLS["readout_out"], "-0.5    -20.0", colour=(0, 0, 0), fnt=readout_font, dy=-1)
    # Gate graph with the default timing.
    gx, gy, gw, gh = CONTROLS["graph"]
    L, W = 14, gw - 28
    top, bottom = 8, gh - 8
    attack, hold_, release, look = 10, 10, 100, 0
    T = attack + 10 * hold_ + 10 * release
    xa, xh, xe = L + W * attack // T, L + W * (attack + 10 * hold_) // T, L + W * (attack + 10 * hold_ + 10 * release) // T
    dd = W * look // T
    pulse = [(1, bottom), (L + dd, bottom), (L + dd, top), (xh + dd, top), (xh + dd, bottom), (xe + dd, bottom)]
    env = [(1, bottom), (L, bottom), (xa, top), (xh, top), (xe, bottom), (gw - 2, bottom)]
    d.line([(gx + px, gy + py) for px, py in pulse], fill=(157, 183, 202))
    d.line([(gx + px, gy + py) for px, py in env], fill=(255, 255, 255))
    return img


def states_sheet(skin, images):
    """Faces in every state over a piece of the panel: normal, pressed, lit, lit and pressed, disabled."""
    base = skin.to_image().crop((100, 176, 500, 296))
    img = Image.new("RGB", (400, 120))
    img.paste(base, (0, 0))
    d = ImageDraw.Draw(img)
    f = font(REGULAR, 11)
    row = [(124, False, 255, "Normal"), (120, False, 255, "Pressed"), (124, True, 255, "Lit"),
           (120, True, 255, "Lit+Pr"), (124, False, 160, "Disabled")]
    for k, (face, lit, fade, text) in enumerate(row):
        x, y = 4 + k * 78, 4
        composite(img, x, y, images[face], fade=fade, tint=lit, region=1)
        d.text((x + 38 - f.getlength(text) / 2 + (1 if face == 120 else 0), y + 15 + (1 if face == 120 else 0)),
               text, font=f, fill=(0x40, 0x40, 0x40) if fade == 255 else (0x80, 0x80, 0x80), anchor="ls")
    for k, (fade, text, focus) in enumerate(((255, "12.5", False), (255, "12.5", True), (160, "0.0", False))):
        x, y = 4 + k * 48, 34
        composite(img, x, y, images[118], fade=fade)
        col = (0x40, 0x41, 0x45) if fade == 255 else (0x90, 0x90, 0x90)
        d.text((x + 6, y + 15), text, font=f, fill=(0xC5, 0xC7, 0xCB), anchor="ls")
        d.text((x + 5, y + 14), text, font=f, fill=col, anchor="ls")
        if focus:
            d.line([(x + 2, y + 2), (x + 37, y + 2)], fill=(225, 0, 0))
            d.line([(x + 2, y + 2), (x + 2, y + 18)], fill=(225, 0, 0))
            d.line([(x + 2, y + 18), (x + 37, y + 18)], fill=(200, 0, 0))
            d.line([(x + 37, y + 2), (x + 37, y + 18)], fill=(200, 0, 0))
    for k, (fade, lit) in enumerate(((255, False), (255, True), (192, False))):
        x, y = 160 + k * 36, 36
        composite(img, x, y, images[119], fade=fade, tint=lit, region=0)
        composite(img, x + 4, y + 22, images[140], fade=fade, tint=lit, region=0)
        composite(img, 270 + k * 22, 34, images[139], fade=fade, tint=lit, region=0)
    for k, (face, lit) in enumerate(((130, False), (130, True), (135, False), (137, False), (135, True))):
        x = 4 + k * 56
        composite(img, x, 72, images[face], tint=lit, region=1)
    composite(img, 4, 96, images[122])
    composite(img, 65, 96, images[125])
    composite(img, 90, 96, images[123])
    composite(img, 151, 96, images[121])
    return img


def debug_overlay(skin):
    img = skin.to_image().convert("RGB")
    d = ImageDraw.Draw(img)
    for name, (x, y, w, h) in CONTROLS.items():
        d.rectangle([x, y, x + w - 1, y + h - 1], outline=(255, 0, 0))
    for label, x0, y0, x1, y1 in caption_boxes:
        d.rectangle([x0, y0, x1 - 1, y1 - 1], outline=(0, 90, 255))
    return img


def check_captions():
    """Every caption must lie outside every control and inside the skin."""
    problems = []
    for label, x0, y0, x1, y1 in caption_boxes:
        if x0 < 0 or y0 < 0 or x1 > SKIN_W or y1 > PLAIN_ROWS_FROM:
            problems.append("%s outside the panel (%d,%d)-(%d,%d)" % (label, x0, y0, x1, y1))
        for name, (x, y, w, h) in CONTROLS.items():
            if x0 < x + w and x < x1 and y0 < y + h and y < y1:
                problems.append("caption %s (%d,%d)-(%d,%d) under control %s" % (label, x0, y0, x1, y1, name))
    return problems


def enlarge(image, factor, background=(200, 202, 206)):
    bg = Image.new("RGBA", image.size, background + (255,))
    if image.mode != "RGBA":
        image = image.convert("RGBA")
    return Image.alpha_composite(bg, image).convert("RGB").resize(
        (image.size[0] * factor, image.size[1] * factor), Image.NEAREST)


IMAGE_NAMES = {118: "edit_face", 119: "thumb_horizontal", 120: "button_pressed", 121: "arrow_pressed",
               122: "setup_normal", 123: "setup_pressed", 124: "button_normal", 125: "arrow_normal",
               128: "meter_lit", 129: "meter_unlit", 130: "small_button", 135: "wide_button_normal",
               137: "wide_button_pressed", 139: "thumb_tall", 140: "thumb_short"}
LIGHT_NAMES = {111: "light_off", 112: "light_dark_red", 113: "light_red", 141: "light_green",
               142: "light_yellow"}


def draw_size():
    """The skin, the skin images and the lights at the current size (set_size)."""
    skin = make_skin()
    images = {
        118: edit_face(P(40), P(21)),
        119: thumb_horizontal(),
        124: button_face(P(76), P(21), False),
        120: button_face(P(76), P(21), True),
        122: button_face(P(61), P(21), False, right_round=False),
        123: button_face(P(61), P(21), True, right_round=False),
        125: button_face(P(15), P(21), False, left_round=False, divider=True),
        121: button_face(P(15), P(21), True, left_round=False, divider=True),
        128: meter_image(True),
        129: meter_image(False),
        130: button_face(P(40), P(21), False),
        135: button_face(P(50), P(21), False),
        137: button_face(P(50), P(21), True),
        139: thumb_tall(),
        140: thumb_short(),
    }
    lights = {rid: light_image(colour, glow) for rid, (colour, glow) in LIGHT_STYLES.items()}
    return skin, images, lights


# ---------------------------------------------------------------------------
def main():
    parser = argparse.ArgumentParser(description="Generates the editor's artwork.")
    parser.add_argument("--out", default=HERE,
                        help="folder that receives art/ and preview/ (default: the folder of this script)")
    args = parser.parse_args()
    art_dir = os.path.join(args.out, "art")
    preview_dir = os.path.join(args.out, "preview")
    os.makedirs(art_dir, exist_ok=True)
    os.makedirs(preview_dir, exist_ok=True)

    problems = []
    scaled_rc = ["// Written by resources/make_skin.py: the artwork of the editor's larger sizes, numbered",
                 "// size x 100 + the id at 100 % (15103 is the skin at 150 %), each packed (controls/inflate.h):",
                 "// a bitmap as its packed DIB (the BMP file less its 14-byte file header), an image as its",
                 "// raw pixels.", ""]
    layout_lines = ["# Control rectangles (x, y, width, height) of the editor at each size, as",
                    "# resources/make_skin.py places its art beside them; the editor computes the same."]
    for scale in SIZES[1:]:
        set_size(scale)
        skin_s, images_s, lights_s = draw_size()
        problems += ["at %d %%: %s" % (scale, p) for p in check_captions()]
        name = "skin_103_x%d.z" % scale
        write_packed(os.path.join(art_dir, name), bmp24_bytes(skin_s)[14:])
        scaled_rc.append("%d RCDATA \"art/%s\"" % (scale * 100 + 103, name))
        for rid, img in sorted(images_s.items()):
            name = "%s_%d_x%d.z" % (IMAGE_NAMES[rid], rid, scale)
            write_packed(os.path.join(art_dir, name), raw_bytes(img))
            scaled_rc.append("%d RCDATA \"art/%s\"" % (scale * 100 + rid, name))
        for rid, img in sorted(lights_s.items()):
            name = "%s_%d_x%d.z" % (LIGHT_NAMES[rid], rid, scale)
            write_packed(os.path.join(art_dir, name), bmp24_bytes(img)[14:])
            scaled_rc.append("%d RCDATA \"art/%s\"" % (scale * 100 + rid, name))
        scaled_rc.append("")
    for scale in SIZES:
        set_size(scale)
        layout_lines.append("size %d: window %d x %d" % (scale, P(506), P(316)))
        for name in sorted(CONTROLS):
            layout_lines.append("  %-17s %4d %4d %4d %4d" % ((name,) + tuple(CONTROLS[name])))
    write_file(os.path.join(art_dir, "scaled_art.rc"), ("\n".join(scaled_rc)).encode("ascii"))
    write_file(os.path.join(preview_dir, "layout.txt"), ("\n".join(layout_lines) + "\n").encode("ascii"))

    set_size(100)
    skin, images, lights = draw_size()
    problems += check_captions()
    write_bmp24(os.path.join(art_dir, "skin_103.bmp"), skin)
    for rid, img in images.items():
        write_raw(os.path.join(art_dir, "%s_%d.raw" % (IMAGE_NAMES[rid], rid)), img)
    for rid in LIGHT_STYLES:
        write_bmp24(os.path.join(art_dir, "%s_%d.bmp" % (LIGHT_NAMES[rid], rid)), lights[rid])

    glyph_palette = [(255, 0, 255), (0x40, 0x40, 0x40)] + [(0, 0, 0)] * 14
    write_bmp4(os.path.join(art_dir, "side_glyph_7500.bmp"), glyph_pixels(), glyph_palette)

    icon_previews = {}
    for rid, kind in ((506, "plugin"), (231, "preset"), (235, "folder_open"), (236, "folder_closed")):
        icon_previews[rid] = write_icon(os.path.join(art_dir, "%s_%d.ico" % (kind, rid)), kind)

    # Previews.
    skin.to_image().save(os.path.join(preview_dir, "skin.png"))
    debug_overlay(skin).save(os.path.join(preview_dir, "skin_debug.png"))
    states_sheet(skin, images).save(os.path.join(preview_dir, "states.png"))
    mock_editor(skin, images, lights).save(os.path.join(preview_dir, "editor_mock.png"))
    sheet = Image.new("RGB", (900, 700), (200, 202, 206))
    x, y, row_h = 8, 8, 0
    for rid in sorted(images):
        factor = 2 if rid in (128, 129) else 4
        im = enlarge(images[rid].to_image(True), factor)
        if x + im.size[0] > 892:
            x, y, row_h = 8, y + row_h + 8, 0
        sheet.paste(im, (x, y))
        x += im.size[0] + 8
        row_h = max(row_h, im.size[1])
    x = 150
    y = sheet.size[1] - 80
    for rid in sorted(lights):
        im = enlarge(lights[rid].to_image(), 6)
        sheet.paste(im, (x, y))
        x += im.size[0] + 8
    glyph = Image.new("RGB", (7, 11))
    for gy, row in enumerate(glyph_pixels()):
        for gx, v in enumerate(row):
            glyph.putpixel((gx, gy), (0x40, 0x40, 0x40) if v else (255, 0, 255))
    sheet.paste(glyph.resize((42, 66), Image.NEAREST), (x, y))
    x += 50
    for rid in sorted(icon_previews):
        big, small = icon_previews[rid]
        sheet.paste(enlarge(big, 2, (255, 255, 255)), (x, y))
        sheet.paste(enlarge(small, 2, (255, 255, 255)), (x + 68, y))
        x += 110
    sheet.save(os.path.join(preview_dir, "images.png"))
    icons = Image.new("RGB", (4 * 140 + 8, 140), (255, 255, 255))
    for k, rid in enumerate((506, 231, 236, 235)):
        big, small = icon_previews[rid]
        icons.paste(enlarge(big, 3, (255, 255, 255)), (8 + k * 140, 8))
        icons.paste(enlarge(small, 2, (255, 255, 255)), (8 + k * 140 + 100, 8))
    icons.save(os.path.join(preview_dir, "icons.png"))

    if problems:
        for p in problems:
            print("make_skin: " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
