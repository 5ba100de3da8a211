#!/usr/bin/env python3
"""Seed corpus of fuzz_xlsx_worksheet_elements from the tests' raw literals.

Usage: worksheet_seeds.py OUT_DIR FILE...

Each raw string literal R"(...)" (or with a delimiter) becomes three seeds:
the literal inside a worksheet root; the literal as the related parts of a
worksheet that names them all; and the literal as it is.
"""
import hashlib
import os
import re
import sys

RAW = re.compile(r'R"([^()\s\\]{0,16})\((.*?)\)\1"', re.S)
NAMES_ALL = (b'<worksheet><tableParts><tablePart r:id="rId1"/></tableParts>'
             b'<hyperlinks><hyperlink ref="A1:B2" r:id="rId5" location="x"/></hyperlinks></worksheet>')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for m in RAW.finditer(text):
            body = m.group(2).encode('utf-8')
            for seed in (b'<worksheet>' + body + b'</worksheet>', NAMES_ALL + b'\0' + body, body):
                name = hashlib.sha1(seed).hexdigest()
                with open(os.path.join(out, name), 'wb') as f:
                    f.write(seed)


if __name__ == '__main__':
    main()
