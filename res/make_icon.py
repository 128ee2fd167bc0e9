#!/usr/bin/env python3
"""Draws Pelquaro's icon, a camera shutter, and writes it as an .ico file.

    make_icon.py OUT.ico

Nine images: 48, 32 and 16 pixels square, each at 4, 8 and 24 bits per pixel
(16 standard colours, a 256-colour cube, true colour), each with its 1-bit
transparency mask.
"""
import math
import struct
import sys

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)

# The 16 colours of the standard VGA palette.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# A 6x6x6 colour cube and a ramp of 40 greys.
CUBE256 = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)] + \
          [(round(i * 255 / 39),) * 3 for i in range(40)]

BLADES = 6


def shutter(x, y):
    """Colour at (x, y) in [-1, 1]^2, or None outside the round body."""
    r = math.hypot(x, y)
    if r > 1.0:
        return None
    if r > 0.84:
        return (40, 44, 52)  # the ring of the lens body
    # Blades turn as they reach the middle; the opening is where none covers.
    phi = math.atan2(y, x) + 1.3 * r
    sector = (phi % (2 * math.pi)) / (2 * math.pi / BLADES)
    blade = int(sector)
    edge = sector - blade
    # The opening: a hexagon, its corners between the blades.
    hexagon = r * math.cos(((math.atan2(y, x) % (math.pi / 3)) - math.pi / 6))
    if hexagon < 0.30:
        return (20, 30, 70) if (x + 0.1) ** 2 + (y + 0.1) ** 2 > 0.01 else (230, 240, 255)
    if edge < 0.08:
        return (25, 25, 30)  # the seam between two blades
    shade = 120 + 20 * (blade % 3) + int(60 * edge)
    return (shade, shade + 8, min(255, shade + 25))


def render(size):
    """Rows top to bottom of (colour or None), 4x4 samples per pixel."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            samples = []
            for sy in range(4):
                for sx in range(4):
                    x = ((px + (sx + 0.5) / 4) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / 4) / size) * 2
                    samples.append(shutter(x, -y))
            inside = [s for s in samples if s is not None]
            if len(inside) * 2 < len(samples):
                row.append(None)
            else:
                row.append(tuple(sum(c[i] for c in inside) // len(inside) for i in range(3)))
        rows.append(row)
    return rows


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def image(rows, depth):
    size = len(rows)
    palette = VGA16 if depth == 4 else CUBE256 if depth == 8 else []
    colour_bits = b""
    mask_bits = b""
    for row in reversed(rows):  # bottom-up
        if depth == 24:
            line = b"".join(bytes((c[2], c[1], c[0])) if c else b"\0\0\0" for c in row)
        else:
            indices = [nearest(palette, c) if c else 0 for c in row]
            if depth == 8:
                line = bytes(indices)
            else:
                line = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        colour_bits += padded(line)
        mask = 0
        for c in row:
            mask = (mask << 1) | (1 if c is None else 0)
        mask_bits += padded(mask.to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, depth, 0, len(colour_bits) + len(mask_bits),
                         0, 0, len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + colour_bits + mask_bits


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = []
    for size in SIZES:
        rows = render(size)
        for depth in DEPTHS:
            images.append((size, depth, image(rows, depth)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, depth, data in images:
        colours = 16 if depth == 4 else 0
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, depth, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
