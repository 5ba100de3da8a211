#!/usr/bin/env python3
"""Seeds for fuzz_sheet_tables from the committed workbook fixtures and the
XML literals of the sheet-table tests.

Usage: sheet_table_seeds.py KIND OUT_DIR LITERALS_DIR FILE...
KIND (xlsx, ods or xls) names the target; only its modes are written.
Every file whole behind a 0 byte; of an .ods its content.xml behind a 1
byte; of an .xlsx each worksheet behind 2, its shared strings behind 3 and
its styles behind 4; of an .xls its Workbook stream behind 5. Each literal
extracted into LITERALS_DIR (by extract_seeds.py) that holds markup is
offered as an ODS content part (ods) or an XLSX worksheet (xlsx).
"""
import hashlib
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xls_seeds import stream  # noqa: E402


def put(out, data):
    with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
        f.write(data)


def rec(t, data):
    return struct.pack('<HH', t, len(data)) + data


def small_streams():
    """Small BIFF8 workbook streams of the records the reader takes: an SST
    continued in mid-string with a switch to two-byte characters, formula
    results (numbers, strings through STRING, booleans, errors), BOOLERR,
    RK, MULRK, LABEL, LABELSST, dates through XF and FORMAT, DATEMODE."""
    bof = rec(0x0809, struct.pack('<HH', 0x0600, 5) + b'\0' * 12)
    sheet_bof = rec(0x0809, struct.pack('<HH', 0x0600, 0x10) + b'\0' * 12)
    eof = rec(0x000A, b'')
    sst = rec(0x00FC, struct.pack('<II', 3, 3) + struct.pack('<HB', 3, 0) + b'abc' + struct.pack('<HB', 4, 0) + b'ab')
    cont = rec(0x003C, b'\x01c\0d\0' + struct.pack('<HBH', 2, 8, 1) + b'xyRRRR')
    fmt = rec(0x041E, struct.pack('<H', 164) + struct.pack('<HB', 10, 0) + b'dd/mm/yyyy')
    xfs = b''.join(rec(0x00E0, struct.pack('<HH', 0, f) + b'\0' * 16) for f in (0, 14, 164, 20))
    globals_ = rec(0x0022, struct.pack('<H', 0)) + fmt + xfs + sst + cont

    def cell(r, c, xf=0):
        return struct.pack('<HHH', r, c, xf)
    cells = b''.join([
        rec(0x00FD, cell(0, 0) + struct.pack('<I', 0)),
        rec(0x00FD, cell(0, 1) + struct.pack('<I', 1)),
        rec(0x00FD, cell(0, 2) + struct.pack('<I', 2)),
        rec(0x0203, cell(1, 0, 1) + struct.pack('<d', 45366)),
        rec(0x0203, cell(1, 1, 2) + struct.pack('<d', 45366.5)),
        rec(0x027E, cell(1, 2, 3) + struct.pack('<I', 0x3FF00001)),
        rec(0x00BD, cell(2, 0) + struct.pack('<HI', 0, 6) + struct.pack('<HI', 0, 7) + struct.pack('<H', 1)),
        rec(0x0006, cell(3, 0) + b'\0\0\0\0\0\0' + struct.pack('<H', 0xFFFF) + b'\0' * 6),
        rec(0x04BC, b'\0' * 10),
        rec(0x0207, struct.pack('<HB', 3, 0) + b'res'),
        rec(0x0006, cell(3, 1) + b'\x01\0\x01\0\0\0' + struct.pack('<H', 0xFFFF) + b'\0' * 6),
        rec(0x0006, cell(3, 2) + b'\x02\0\x07\0\0\0' + struct.pack('<H', 0xFFFF) + b'\0' * 6),
        rec(0x0006, cell(3, 3) + struct.pack('<d', 2.5) + b'\0' * 6),
        rec(0x0205, cell(4, 0) + b'\x01\0'),
        rec(0x0205, cell(4, 1) + b'\x2A\x01'),
        rec(0x0204, cell(5, 3) + struct.pack('<HB', 2, 1) + 'è€'.encode('utf-16le')),
        rec(0x00D6, cell(5, 4) + struct.pack('<HB', 1, 0) + b'r' + b'\0\0'),
    ])
    names = [b'Dati', b'Chart']
    size = len(bof) + len(globals_) + len(eof) + sum(4 + 8 + len(n) for n in names)
    bound = rec(0x0085, struct.pack('<IBBBB', size, 0, 0, len(names[0]), 0) + names[0])
    bound += rec(0x0085, struct.pack('<IBBBB', size, 0, 2, len(names[1]), 0) + names[1])
    yield bof + globals_ + bound + eof + sheet_bof + cells + eof


def main():
    kind, out, literals, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(out, exist_ok=True)
    for path in files:
        with open(path, 'rb') as f:
            whole = f.read()
        if len(whole) > (1 << 20) - 1:
            continue
        put(out, b'\x00' + whole)
        if path.endswith('.xls'):
            put(out, b'\x05' + stream(whole, 'workbook'))
            continue
        try:
            z = zipfile.ZipFile(path)
        except zipfile.BadZipFile:
            continue
        for name in z.namelist():
            if name == 'content.xml':
                put(out, b'\x01' + z.read(name))
            elif name.startswith('xl/worksheets/') and name.endswith('.xml'):
                put(out, b'\x02' + z.read(name))
            elif name == 'xl/sharedStrings.xml':
                put(out, b'\x03' + z.read(name))
            elif name == 'xl/styles.xml':
                put(out, b'\x04' + z.read(name))
    if kind == 'xls':
        for data in small_streams():
            put(out, b'\x05' + data)
    if os.path.isdir(literals):
        for name in os.listdir(literals):
            with open(os.path.join(literals, name), 'rb') as f:
                data = f.read()
            if b'<' in data and kind in ('ods', 'xlsx'):
                put(out, (b'\x01' if kind == 'ods' else b'\x02') + data)


if __name__ == '__main__':
    main()
