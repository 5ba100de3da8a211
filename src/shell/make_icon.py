#!/usr/bin/env python3
"""Draws the program's pictures and writes them as PNG files into pictures/.

pictures/ holds the logo at every size the interface draws it (16 to
64 pixels, and 256; the 32-pixel one is also the window icon) and the
maker's mark (20 to 64 pixels). Each size is drawn from the vector artwork,
not scaled from another bitmap.

Run once by hand when the artwork changes (python3 make_icon.py) and commit
the PNG files; the build turns them into byte arrays (pictures.cmake), so it
needs neither Python nor an image tool. The logo is a page over a teal tile: a bold T on top for the text
pages, a small grid below for the spreadsheets. The maker's mark is a blue
disc holding a white square turned on its corner.
"""
import os
import struct
import zlib

SIZE = 32
SUB = 4  # samples per pixel side, for smooth edges


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def sample(x, y):
    """Colour (r, g, b, a) of the continuous picture at (x, y), 0..32."""
    if not inside_rounded(x, y, 1.0, 1.0, 31.0, 31.0, 6.5):
        return (0, 0, 0, 0)
    t = (y - 1.0) / 30.0
    tile = (int(22 + 8 * t), int(150 - 50 * t), int(140 - 45 * t), 255)
    # Page with its top right corner folded.
    px0, py0, px1, py1, fold = 7.0, 4.5, 25.0, 27.5, 5.0
    if in_rect(x, y, px0, py0, px1, py1) and (x - (px1 - fold)) + (py0 + fold - y) <= fold:
        if x >= px1 - fold and y <= py0 + fold and x - (px1 - fold) <= y - py0:
            return (175, 210, 205, 255)  # the folded flap
        ink = (15, 100, 92, 255)
        if in_rect(x, y, 10.0, 8.0, 20.5, 11.0) or in_rect(x, y, 13.75, 8.0, 16.75, 17.0):
            return ink
        grid = (60, 160, 150, 255)
        gx0, gy0, gx1, gy1 = 10.0, 19.5, 22.0, 25.0
        if in_rect(x, y, gx0, gy0, gx1, gy1):
            on_line = (abs(y - gy0) < 0.6 or abs(y - 22.25) < 0.5 or abs(y - gy1) < 0.6
                       or abs(x - gx0) < 0.6 or abs(x - 14.0) < 0.5 or abs(x - 18.0) < 0.5
                       or abs(x - gx1) < 0.6)
            if on_line:
                return grid
            if y < 22.25:
                return (200, 235, 230, 255)  # header row
        return (255, 255, 255, 255)
    return tile


def maker_sample(x, y):
    """Colour of the maker's mark at (x, y), 0..32."""
    cx, cy = x - 16.0, y - 16.0
    if cx * cx + cy * cy > 15.0 * 15.0:
        return (0, 0, 0, 0)
    if abs(cx) + abs(cy) <= 7.5:
        return (255, 255, 255, 255)
    return (43, 87, 154, 255)


def render(size=SIZE, picture=sample):
    scale = 32.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SUB):
                for sx in range(SUB):
                    r, g, b, a = picture((px + (sx + 0.5) / SUB) * scale, (py + (sy + 0.5) / SUB) * scale)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUB * SUB
            alpha = acc[3] / n
            if acc[3] == 0:
                row += bytes((0, 0, 0, 0))
            else:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]),
                              round(acc[2] / acc[3]), round(alpha)))
        rows.append(bytes(row))
    return rows


def png(rows, size=SIZE):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


LOGO_SIZES = (16, 20, 24, 28, 32, 40, 48, 56, 64, 256)
MAKER_SIZES = (20, 24, 28, 32, 40, 48, 64)


def write_pictures(here):
    folder = os.path.join(here, "pictures")
    os.makedirs(folder, exist_ok=True)
    for set_name, sizes, picture in (("logo", LOGO_SIZES, sample), ("maker", MAKER_SIZES, maker_sample)):
        for size in sizes:
            with open(os.path.join(folder, "%s_%d.png" % (set_name, size)), "wb") as f:
                f.write(png(render(size, picture), size))


def main():
    write_pictures(os.path.dirname(os.path.abspath(__file__)))


if __name__ == "__main__":
    main()
