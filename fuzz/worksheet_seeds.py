#!/usr/bin/env python3
"""Seed corpus of fuzz_xlsx_worksheet_elements from the tests' raw literals.

Usage: worksheet_seeds.py OUT_DIR FILE...

Each raw string literal R"(...)" (or with a delimiter) becomes three seeds:
the literal inside a worksheet root; the literal as the related parts of a
worksheet that names them all; and the literal as it is.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seed_files import raw_literals, write_seed  # noqa: E402

NAMES_ALL = (b'<worksheet><tableParts><tablePart r:id="rId1"/></tableParts>'
             b'<hyperlinks><hyperlink ref="A1:B2" r:id="rId5" location="x"/></hyperlinks></worksheet>')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for body in raw_literals(sys.argv[2:]):
        for seed in (b'<worksheet>' + body + b'</worksheet>', NAMES_ALL + b'\0' + body, body):
            write_seed(out, seed)


if __name__ == '__main__':
    main()
