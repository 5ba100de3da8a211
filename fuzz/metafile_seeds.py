#!/usr/bin/env python3
"""Seeds for fuzz_metafile: the small WMF and EMF pictures of the metafile
tests (a rectangle, a polyline, objects, a path bracket, bitmaps).

Usage: metafile_seeds.py OUT_DIR
"""
import hashlib
import os
import struct
import sys


def dib_2x2():
    head = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0)
    rows = bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0])
    return head + rows


def wmf(records, placeable=None):
    out = b''
    if placeable:
        out += struct.pack('<IHhhhhHIH', 0x9AC6CDD7, 0, *placeable, 1440, 0, 0)
    out += struct.pack('<HHHIHIH', 1, 9, 0x0300, 0, 0, 0, 0)
    for fn, params in records + [(0, b'')]:
        out += struct.pack('<IH', 3 + len(params) // 2, fn) + params
    return out


def words(*v):
    return struct.pack('<%dh' % len(v), *v)


def emf(records):
    head = struct.pack('<II4i4iI', 1, 88, 0, 0, 100, 100, 0, 0, 2540, 2540, 0x464D4520)
    head += bytes(72 - len(head)) + struct.pack('<4i', 1000, 1000, 250, 250)
    for t, params in records + [(14, bytes(12))]:
        head += struct.pack('<II', t, 8 + len(params)) + params
    return head


def ints(*v):
    return struct.pack('<%di' % len(v), *v)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    dib = dib_2x2()
    seeds = [
        wmf([(0x02FC, words(0, 0xFF, 0, 0)), (0x012D, words(0)), (0x041B, words(720, 1440, 0, 0))],
            (0, 0, 1440, 720)),
        wmf([(0x020C, words(50, 100)), (0x012D, struct.pack('<H', 0x8005)),
             (0x0325, words(3, 0, 0, 100, 0, 100, 50))]),
        wmf([(0x0538, words(2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30)),
             (0x061C, words(5, 5, 40, 40, 0, 0)), (0x0817, words(5, 20, 5, 10, 10, 10, 0, 0)),
             (0x0F43, struct.pack('<I', 0xCC0020) + words(0, 2, 2, 0, 0, 20, 20, 5, 5) + dib)]),
        emf([(59, b''), (43, ints(0, 0, 10, 10)), (60, b''), (62, bytes(16)), (33, b''),
             (35, struct.pack('<6f', 2, 0, 0, 2, 5, 0)), (42, ints(0, 0, 10, 10)), (34, ints(-1))]),
        emf([(95, ints(1, 0, 0, 0, 0, 0x10000, 5, 0, 0xFF)), (37, ints(1)), (4, ints(0, 0, 0, 0, 2, 0, 0, 10, 10)),
             (85, ints(0, 0, 0, 0, 4) + words(0, 0, 5, 5, 10, 5, 15, 0))]),
        emf([(80, ints(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 72, 40, 112, 16, 0, 0) + dib),
             (114, ints(0, 0, 0, 0, 0, 0, 10, 10) + bytes([0, 0, 128, 0]) + bytes(40) + ints(108, 40, 148, 16) +
              bytes(8) + dib)]),
    ]
    for data in seeds:
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
