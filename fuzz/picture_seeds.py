#!/usr/bin/env python3
"""Seeds of fuzz_picture: one small picture per format the decoder reads,
as the tests of src/oggetti build them. Usage: picture_seeds.py OUT_DIR"""
import os
import struct
import sys
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def png(w, h):
    raw = b"".join(b"\0" + bytes([10, 20, 30, 255]) * w for _ in range(h))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


gif = bytes([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
             0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B])
bmp = bytearray(54 + 16)
bmp[0:2] = b"BM"
struct.pack_into("<IIIIiiHHI", bmp, 2, len(bmp), 0, 54, 40, 2, 2, 1, 24, 0)
bmp[54:70] = bytes([255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0])
# A baseline JPEG needs an encoder; its header alone still reaches the reader.
jpeg = bytes([0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9])

for name, data in {"png": png(3, 2), "gif": gif, "bmp": bytes(bmp), "jpeg": jpeg}.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
