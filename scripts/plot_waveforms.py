#!/usr/bin/env python3
"""Draws two WAV files as waveforms, one above the other on the same scale.

Usage: plot_waveforms.py INPUT.wav OUTPUT.wav PICTURE.png [--title TEXT]

Each panel shows, per pixel column, the range (min to max) over both channels
in dark and the RMS in a lighter band, with the same linear amplitude scale
(-1 to +1) and the same time axis in both. Reads 16/24-bit PCM and 32-bit
float WAV files (the standard library's wave module reads no float files).
"""
import argparse
import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH = 1200
PANEL = 230
MARGIN_LEFT = 70
MARGIN_RIGHT = 20
TOP = 40
GAP = 44
BOTTOM = 46

BACKGROUND = (250, 250, 248)
GRID = (222, 222, 216)
AXIS = (120, 120, 112)
TEXT = (40, 40, 36)
INPUT_PEAK = (70, 96, 140)
INPUT_RMS = (140, 168, 210)
OUTPUT_PEAK = (176, 84, 46)
OUTPUT_RMS = (226, 156, 120)


def read_wav(path):
    """Returns (rate, [channel lists of floats])."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"plot_waveforms: {path}: not a RIFF/WAVE file")
    pos = 12
    fmt = None
    samples = None
    while pos + 8 <= len(data):
        tag = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            code, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", body, 0)
            if code == 0xFFFE and len(body) >= 26:
                code = struct.unpack_from("<H", body, 24)[0]
            fmt = (code, channels, rate, align, bits)
        elif tag == b"data":
            if len(body) < size:
                sys.exit(f"plot_waveforms: {path}: truncated data chunk")
            samples = body
            break
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"plot_waveforms: {path}: no format or data chunk")
    code, channels, rate, align, bits = fmt
    frames = len(samples) // align
    if code == 3 and bits == 32:
        flat = struct.unpack_from(f"<{frames * channels}f", samples, 0)
    elif code == 1 and bits == 16:
        flat = [v / 32768.0 for v in struct.unpack_from(f"<{frames * channels}h", samples, 0)]
    elif code == 1 and bits == 24:
        flat = []
        for i in range(frames * channels):
            b = samples[3 * i:3 * i + 3]
            flat.append(int.from_bytes(b, "little", signed=True) / 8388608.0)
    else:
        sys.exit(f"plot_waveforms: {path}: unsupported format {code}/{bits} bits")
    return rate, [flat[c::channels] for c in range(channels)]


def load_font(size):
    for name in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"):
        if os.path.exists(name):
            return ImageFont.truetype(name, size)
    return ImageFont.load_default()


def columns(channels, frames, width):
    """Per pixel column: (min, max, rms) over all channels."""
    out = []
    for x in range(width):
        a = x * frames // width
        b = max(a + 1, (x + 1) * frames // width)
        lo, hi, acc, n = 0.0, 0.0, 0.0, 0
        for ch in channels:
            seg = ch[a:b]
            if not seg:
                continue
            lo = min(lo, min(seg))
            hi = max(hi, max(seg))
            acc += sum(v * v for v in seg)
            n += len(seg)
        out.append((lo, hi, math.sqrt(acc / n) if n else 0.0))
    return out


def draw_panel(draw, top, label, cols, scale, peak_colour, rms_colour, font, small):
    plot_w = WIDTH - MARGIN_LEFT - MARGIN_RIGHT
    mid = top + PANEL // 2
    half = PANEL // 2 - 4
    for level in (-1.0, -0.5, 0.0, 0.5, 1.0):
        y = mid - level / scale * half
        draw.line([(MARGIN_LEFT, y), (MARGIN_LEFT + plot_w, y)], fill=GRID if level else AXIS, width=1)
        draw.text((MARGIN_LEFT - 8, y), f"{level * scale:+.1f}" if level else "0", fill=TEXT, font=small,
                  anchor="rm")
    for x, (lo, hi, rms) in enumerate(cols):
        px = MARGIN_LEFT + x
        y0 = mid - max(-1.0, min(1.0, hi / scale)) * half
        y1 = mid - max(-1.0, min(1.0, lo / scale)) * half
        draw.line([(px, y0), (px, max(y1, y0 + 1))], fill=peak_colour)
        r = min(1.0, rms / scale) * half
        if r >= 1:
            draw.line([(px, mid - r), (px, mid + r)], fill=rms_colour)
    draw.rectangle([MARGIN_LEFT, top, MARGIN_LEFT + plot_w, top + PANEL], outline=AXIS)
    draw.text((MARGIN_LEFT, top - 6), label, fill=TEXT, font=font, anchor="ls")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("picture")
    parser.add_argument("--title", default="")
    args = parser.parse_args()

    rate_in, chans_in = read_wav(args.input)
    rate_out, chans_out = read_wav(args.output)
    if rate_in != rate_out:
        sys.exit("plot_waveforms: the two files have different sample rates")
    frames = max(len(chans_in[0]), len(chans_out[0]))
    plot_w = WIDTH - MARGIN_LEFT - MARGIN_RIGHT
    cols_in = columns(chans_in, frames, plot_w)
    cols_out = columns(chans_out, frames, plot_w)
    peak = max(max(max(abs(lo), abs(hi)) for lo, hi, _ in c) for c in (cols_in, cols_out))
    scale = 1.0 if peak <= 1.0 else math.ceil(peak * 2.0) / 2.0

    height = TOP + 2 * PANEL + GAP + BOTTOM
    image = Image.new("RGB", (WIDTH, height), BACKGROUND)
    draw = ImageDraw.Draw(image)
    font = load_font(15)
    small = load_font(12)
    seconds = frames / rate_in
    in_label = f"Input: {os.path.basename(args.input)}"
    out_label = f"Output: {os.path.basename(args.output)}" + (f"  ({args.title})" if args.title else "")
    draw_panel(draw, TOP, in_label, cols_in, scale, INPUT_PEAK, INPUT_RMS, font, small)
    draw_panel(draw, TOP + PANEL + GAP, out_label, cols_out, scale, OUTPUT_PEAK, OUTPUT_RMS, font, small)

    axis_y = TOP + 2 * PANEL + GAP
    step = 1.0 if seconds <= 20 else 5.0 if seconds <= 120 else 60.0
    t = 0.0
    while t <= seconds + 1e-9:
        x = MARGIN_LEFT + t / seconds * plot_w
        for top in (TOP, TOP + PANEL + GAP):
            draw.line([(x, top + PANEL), (x, top + PANEL + 4)], fill=AXIS)
        draw.text((x, axis_y + 8), f"{t:g} s", fill=TEXT, font=small, anchor="mt")
        t += step
    draw.text((WIDTH - MARGIN_RIGHT, height - 8),
              "range per column (dark) and RMS (light); both panels on the same linear scale",
              fill=AXIS, font=small, anchor="rs")
    image.save(args.picture)


if __name__ == "__main__":
    main()
