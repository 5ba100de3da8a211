#!/usr/bin/env python3
"""Seeds for fuzz_ods_reader from the committed .ods fixtures and the XML
literals of the ODS tests.

Usage: ods_seeds.py OUT_DIR LITERALS_DIR FILE...
Each file gives its content part behind a 0 byte, its manifest behind a 1
byte and the whole file behind a 2 byte; each literal extracted into
LITERALS_DIR (by extract_seeds.py) is offered as a content part.
"""
import hashlib
import os
import sys
import zipfile


def put(out, data):
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)


def main():
    out, literals, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    for path in files:
        with open(path, 'rb') as f:
            whole = f.read()
        with zipfile.ZipFile(path) as z:
            put(out, b'\x00' + z.read('content.xml'))
            if 'META-INF/manifest.xml' in z.namelist():
                put(out, b'\x01' + z.read('META-INF/manifest.xml'))
        put(out, b'\x02' + whole)
    if os.path.isdir(literals):
        for name in os.listdir(literals):
            with open(os.path.join(literals, name), 'rb') as f:
                put(out, b'\x00' + f.read())


if __name__ == '__main__':
    main()
