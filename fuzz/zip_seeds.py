#!/usr/bin/env python3
"""Seed packages for the ZIP package target, made from XML seeds.

Usage: zip_seeds.py XML_SEED_DIR OUT_DIR

Each XML seed becomes a small package holding it as the package
relationships (pointing at xl/workbook.xml), as xl/workbook.xml and as the
workbook's relationships, stored and deflated.
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seed_files import write_seed, zip_bytes  # noqa: E402

RELS = (b'<Relationships><Relationship Id="rId1" Type="x/officeDocument" Target="xl/workbook.xml"/>'
        b'<Relationship Id="rId2" Type="x/styles" Target="../../xl/styles.xml"/></Relationships>')


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(src)):
        with open(os.path.join(src, name), 'rb') as f:
            xml = f.read()
        for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
            data = zip_bytes([('_rels/.rels', RELS), ('xl/workbook.xml', xml), ('xl/_rels/workbook.xml.rels', xml)],
                             method)
            if len(data) > 1024:
                continue
            write_seed(out, data)


if __name__ == '__main__':
    main()
