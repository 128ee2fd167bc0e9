#!/usr/bin/env python3
"""Writes a 32-pixel true-colour icon of one colour, for the test satellites.

    make_plain_icon.py OUT.ico
"""
import struct
import sys

SIZE = 32
COLOUR = (255, 0, 255)  # red, green, blue: magenta, which the program's icon does not use


def main():
    red, green, blue = COLOUR
    pixels = bytes((blue, green, red)) * (SIZE * SIZE)
    mask = bytes(SIZE * SIZE // 8)  # opaque everywhere
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 24, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 22)
    with open(sys.argv[1], "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    main()
