#!/usr/bin/env python3
"""Seeds for the XLSB reader target, mirroring the workbooks the tests build.

Usage: xlsb_seeds.py OUT_DIR

Writes, behind the target's first mode byte: whole packages (0), record
streams of the workbook, shared-strings and worksheet parts (1, 3) and
relationships parts (2).
"""
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seed_files import zip_bytes  # noqa: E402

SEP = b'\n--part--\n'


def rec(t, payload=b''):
    out = bytes([t]) if t < 128 else bytes([0x80 | (t & 0x7F), t >> 7])
    size = len(payload)
    while True:
        b = size & 0x7F
        size >>= 7
        out += bytes([b | (0x80 if size else 0)])
        if not size:
            break
    return out + payload


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v)
def f64(v): return struct.pack('<d', v)
def wstr(s): return u32(len(s.encode('utf-16-le')) // 2) + s.encode('utf-16-le')
def rich(s): return u8(0) + wstr(s)
def row(r, spans=0): return rec(0, u32(r) + bytes(9) + u32(spans) + bytes(8 * spans))
def cell(t, c, v): return rec(t, u32(c) + u32(0) + v)
def tail(n): return u16(0) + u32(n) + b'\x1e' * n + u32(0)
def merge(r1, r2, c1, c2): return rec(176, u32(r1) + u32(r2) + u32(c1) + u32(c2))


def sheet(data, after=b''):
    return rec(129) + rec(145) + data + rec(146) + after + rec(130)


def sst(texts):
    out = rec(159, u32(len(texts)) + u32(len(texts)))
    for t in texts:
        out += rec(19, rich(t))
    return out + rec(160)


def book(entries, extra=b''):
    out = rec(131) + extra + rec(143)
    for i, (name, rel, state) in enumerate(entries):
        out += rec(156, u32(state) + u32(i + 1) + (wstr(rel) if rel else u32(0xFFFFFFFF)) + wstr(name))
    return out + rec(144) + rec(132)


SHEETS = [
    sheet(row(0) + cell(7, 0, u32(1)) + cell(2, 1, u32(0x3FF00001)) + cell(3, 2, u8(0x2B)) + cell(4, 3, u8(1)) +
          cell(5, 4, f64(2.5)) + cell(6, 5, wstr('text')) + cell(62, 6, u8(1) + wstr('rich') + u32(1) + u32(0)) +
          row(4, 1) + cell(1, 0, b'') + cell(8, 1, wstr('saved') + tail(3)) + cell(9, 2, f64(42) + tail(1)) +
          cell(10, 3, u8(0) + tail(2)) + cell(11, 4, u8(7) + tail(1)), merge(0, 1, 4, 5) + merge(5, 4, 0, 0)),
    sheet(row(3) + cell(2, 5, u32(6)) + row(10) + cell(2, 0, u32(10)) + rec(35, u32(0)) + rec(5) + rec(36) +
          rec(37, u16(1) + u32(0)) + rec(38)),
    rec(129) + rec(145) + rec(146) + rec(130) + rec(35, u32(0)) + rec(36),
]
SST = sst(['zero', 'uno', ''])
SST_PHONETIC = (rec(159, u32(1) + u32(1)) +
                rec(19, u8(3) + wstr('two') + u32(1) + u32(0) + wstr('ni') + u32(1) + bytes(10)) + rec(160))
BOOK = book([('Dati', 'rId1', 1), ('Sheet2', 'rId2', 0), ('Module1', '', 2)],
            rec(153, u32(1) + u32(0) + wstr('ThisWorkbook')))

REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
RELS_NS = 'http://schemas.openxmlformats.org/package/2006/relationships'
TYPES = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Override PartName="/xl/workbook.bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>'
         '<Override PartName="/xl/sharedStrings.bin" ContentType="application/vnd.ms-excel.sharedStrings"/>'
         '<Default Extension="bin" ContentType="application/vnd.ms-excel.worksheet"/></Types>')


def rels(body): return '<Relationships xmlns="%s">%s</Relationships>' % (RELS_NS, body)
def rel(i, kind, target): return '<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (i, REL, kind, target)


ROOT_RELS = rels(rel('rId1', 'officeDocument', 'xl/workbook.bin'))
BOOK_RELS = rels(rel('rId1', 'worksheet', 'worksheets/sheet1.bin') + rel('rId2', 'worksheet', 'worksheets/sheet2.bin') +
                 rel('rId3', 'sharedStrings', 'sharedStrings.bin'))


def package(book_part, sst_part, sheet1, sheet2, method):
    return zip_bytes([
        ('[Content_Types].xml', TYPES),
        ('_rels/.rels', ROOT_RELS),
        ('xl/_rels/workbook.bin.rels', BOOK_RELS),
        ('xl/workbook.bin', book_part),
        ('xl/sharedStrings.bin', sst_part),
        ('xl/worksheets/sheet1.bin', sheet1),
        ('xl/worksheets/sheet2.bin', sheet2),
    ], method)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = []
    for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
        seeds.append(b'\x00' + package(BOOK, SST, SHEETS[0], SHEETS[1], method))
    for s1, s2 in ((SHEETS[0], SHEETS[1]), (SHEETS[2], SHEETS[0])):
        seeds.append(b'\x01' + SEP.join([BOOK, SST, s1, s2]))
    seeds.append(b'\x02' + ROOT_RELS.encode())
    seeds.append(b'\x02' + BOOK_RELS.encode())
    seeds.append(b'\x02' + ('<?xml version="1.0"?><!-- c --><r:Relationships xmlns:r="%s" xmlns:x="urn:x">'
                            '<r:Relationship Id="a&amp;b&#65;" x:Id="no" Type="t"/></r:Relationships>' % RELS_NS).encode())
    for s in SHEETS:
        seeds.append(b'\x03' + SST + SEP + s)
        seeds.append(b'\x03' + SST_PHONETIC + SEP + s)
    for i, seed in enumerate(seeds):
        with open(os.path.join(out, 'seed_%02d' % i), 'wb') as f:
            f.write(seed)


if __name__ == '__main__':
    main()
