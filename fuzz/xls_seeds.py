#!/usr/bin/env python3
"""Seeds for the compound-file, .xls and BIFF8 formula fuzz targets, from
the committed .xls fixtures.

Usage: xls_seeds.py MODE OUT_DIR FILE...
MODE file: each file as it is; stream: each file's Workbook stream;
formula: every FORMULA, SHRFMLA and ARRAY token stream of each file, framed
as fuzz_biff_formula reads its input (a kind byte, the 16-bit token length,
the tokens, the extra bytes); encrypted: each file behind a 0 byte and its
EncryptionInfo stream behind a 1 byte, as fuzz_encrypted_package reads them.
"""
import hashlib
import os
import struct
import sys


def stream(b, wanted):
    ss = 1 << struct.unpack_from('<H', b, 30)[0]
    fat_sectors = [s for s in struct.unpack_from('<109I', b, 76) if s < 0xFFFFFFFA]
    fat = []
    for s in fat_sectors:
        fat += struct.unpack_from('<%dI' % (ss // 4), b, (s + 1) * ss)

    def chain(s):
        out = b''
        while s < 0xFFFFFFFA:
            out += b[(s + 1) * ss:(s + 2) * ss]
            s = fat[s]
        return out

    d = chain(struct.unpack_from('<I', b, 48)[0])
    entries = [d[i * 128:(i + 1) * 128] for i in range(len(d) // 128)]
    for e in entries:
        name = e[:struct.unpack_from('<H', e, 64)[0]].decode('utf-16le', 'replace').rstrip('\0')
        if name.lower() != wanted:
            continue
        start, size = struct.unpack_from('<II', e, 116)
        if size >= struct.unpack_from('<I', b, 56)[0]:
            return chain(start)[:size]
        # Below the cutoff: 64-byte sectors of the root's mini stream.
        mini = chain(struct.unpack_from('<I', entries[0], 116)[0])
        mini_fat_bytes = chain(struct.unpack_from('<I', b, 60)[0])
        mini_fat = struct.unpack_from('<%dI' % (len(mini_fat_bytes) // 4), mini_fat_bytes)
        out = b''
        while start < 0xFFFFFFFA and len(out) < size:
            out += mini[start * 64:(start + 1) * 64]
            start = mini_fat[start]
        return out[:size]
    return b''


def formulas(stream):
    p = 0
    while p + 4 <= len(stream):
        t, n = struct.unpack_from('<HH', stream, p)
        body = stream[p + 4:p + 4 + n]
        p += 4 + n
        skip = {0x0006: 20, 0x04BC: 8, 0x0221: 12}.get(t)
        if skip is None or len(body) < skip + 2:
            continue
        cce = struct.unpack_from('<H', body, skip)[0]
        yield b'\0' + struct.pack('<H', cce) + body[skip + 2:]


def main():
    mode, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[3:]:
        b = open(path, 'rb').read()
        if mode == 'file':
            items = [b]
        elif mode == 'stream':
            items = [stream(b, 'workbook')]
        elif mode == 'encrypted':
            items = [b'\0' + b, b'\1' + stream(b, 'encryptioninfo')]
        else:
            items = formulas(stream(b, 'workbook'))
        for data in items:
            with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
