#!/usr/bin/env python3
"""Draws the program's icons into resources/.

frame181.ico .. frame201.ico: the 21 tray animation frames, 32x32. A coin-like
disc turns a full turn about its vertical axis; one face carries a wheel, the
other a globe. Frame 181 shows the wheel face-on, because the animation stops
there once a client is connected.

about204.ico: the wheel face-on at 64x64 for the About box.

Each .ico holds one 24-bit image with a 1-bit transparency mask (the format
the tray and the dialog icon control accept everywhere). Standard library
only, and deterministic: running it again gives the same bytes.

Usage: tools/gen_icons.py [OUTPUT_DIR]   (default: resources/ of this tree)
"""

import math
import os
import struct
import sys

FRAME_COUNT = 21
FIRST_FRAME_ID = 181
ABOUT_ID = 204
SUPERSAMPLE = 4  # samples per pixel side, for smooth edges inside the disc

# Colours (r, g, b).
WHEEL_FACE = (236, 200, 96)
WHEEL_WOOD = (120, 66, 24)
WHEEL_HUB = (80, 40, 12)
GLOBE_SEA = (40, 96, 216)
GLOBE_GRID = (64, 200, 72)
GLOBE_RIM = (16, 40, 120)
DISC_EDGE = (150, 150, 160)


def wheel_colour(u, v):
    """Wheel face at (u, v) in the unit disc: rim, six spokes, hub."""
    r = math.hypot(u, v)
    if r > 0.80:
        return WHEEL_WOOD
    if r < 0.20:
        return WHEEL_HUB if r > 0.10 else WHEEL_WOOD
    angle = math.atan2(v, u)
    for k in range(6):
        spoke = math.pi / 2 + k * math.pi / 3
        # Distance from the spoke's centre line.
        if abs(math.sin(angle - spoke)) * r < 0.075 and math.cos(angle - spoke) > 0:
            return WHEEL_WOOD
    return WHEEL_FACE


def globe_colour(u, v):
    """Globe face at (u, v): sea with meridians and parallels, dark rim."""
    r = math.hypot(u, v)
    if r > 0.90:
        return GLOBE_RIM
    width = 0.055
    for lat_deg in (-60, -30, 0, 30, 60):
        if abs(v - math.sin(math.radians(lat_deg))) < width:
            return GLOBE_GRID
    half_chord = math.sqrt(max(0.0, 1.0 - v * v)) * 0.90
    for lon_deg in (-60, -30, 0, 30, 60):
        if abs(u - math.sin(math.radians(lon_deg)) * half_chord) < width:
            return GLOBE_GRID
    return GLOBE_SEA


def shade(colour, factor):
    return tuple(min(255, max(0, int(round(c * factor)))) for c in colour)


def render_disc(size, turn):
    """Renders the disc turned by `turn` radians about its vertical axis.

    Returns rows top-down of (r, g, b) or None for transparent pixels.
    """
    centre = (size - 1) / 2.0
    radius = size * 0.45
    c = math.cos(turn)
    s = math.sin(turn)
    # Projected half-width of the face; never quite zero so the edge-on
    # frames still show a thin coin instead of nothing.
    half_width = max(abs(c) * radius, 0.6)
    # The coin's thickness shows as a band beside the face.
    shift = 0.9 * s * (size / 32.0)
    face_cx = centre + shift / 2
    edge_cx = centre - shift / 2
    wheel_side = c >= 0
    light = 0.55 + 0.45 * abs(c)

    rows = []
    step = 1.0 / SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SUPERSAMPLE):
                y = py + (sy + 0.5) * step - 0.5
                v = (y - centre) / radius
                if abs(v) > 1.0:
                    continue
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) * step - 0.5
                    u = (x - face_cx) / half_width
                    if u * u + v * v <= 1.0:
                        # Seen from behind, the face is mirrored.
                        fu = u if wheel_side else -u
                        colour = (wheel_colour(fu, v) if wheel_side
                                  else globe_colour(fu, v))
                        colour = shade(colour, light)
                    else:
                        ue = (x - edge_cx) / half_width
                        in_band = min(face_cx, edge_cx) <= x <= max(face_cx, edge_cx)
                        if ue * ue + v * v > 1.0 and not in_band:
                            continue
                        colour = DISC_EDGE
                    hits += 1
                    for i in range(3):
                        total[i] += colour[i]
            if hits * 2 >= SUPERSAMPLE * SUPERSAMPLE:
                row.append(tuple(int(round(t / hits)) for t in total))
            else:
                row.append(None)
        rows.append(row)
    return rows


def ico_bytes(rows):
    """One-image .ico: 24-bit XOR bitmap plus 1-bit AND mask, bottom-up."""
    size = len(rows)
    xor_stride = (size * 3 + 3) & ~3
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray()
        bits = bytearray(and_stride)
        for x, px in enumerate(row):
            if px is None:
                line += b"\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = px
                line += bytes((b, g, r))
        line += b"\0" * (xor_stride - len(line))
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    dim = size if size < 256 else 0
    entry = struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 24, len(image), 6 + 16)
    return icondir + entry + image


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    os.makedirs(out, exist_ok=True)
    for i in range(FRAME_COUNT):
        turn = 2 * math.pi * i / FRAME_COUNT
        write(os.path.join(out, "frame%d.ico" % (FIRST_FRAME_ID + i)),
              ico_bytes(render_disc(32, turn)))
    write(os.path.join(out, "about%d.ico" % ABOUT_ID),
          ico_bytes(render_disc(64, 0.0)))


if __name__ == "__main__":
    main()
