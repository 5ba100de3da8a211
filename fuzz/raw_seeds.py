#!/usr/bin/env python3
"""Seeds from the raw string literals (R"(...)", R"x(...)x") of test sources.

Usage: raw_seeds.py OUT_DIR FILE...
Each literal's bytes are written to OUT_DIR under their SHA-1; the directory
may already hold seeds of another extractor.
"""
import hashlib
import os
import re
import sys

RAW = re.compile(r'R"([^()\\ \n]{0,16})\((.*?)\)\1"', re.S)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for m in RAW.finditer(text):
            data = m.group(2).encode('utf-8')
            with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
