#!/usr/bin/env python3
"""Seed corpus for a fuzz target: the string literals of test sources.

Usage: extract_seeds.py OUT_DIR KIND FILE...

KIND chooses which literals become seeds:
  all      every literal
  formula  literals that look like formulas (start with "=" or hold "(")
  json     literals that read as JSON, each behind every command byte
Each seed is written to OUT_DIR under the SHA-1 of its bytes.
"""
import hashlib
import json
import os
import re
import sys

LITERAL = re.compile(r'(?<![A-Za-z0-9_])(u8)?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'", '?': '?'}


def unescape(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode('utf-8')
            i += 1
            continue
        n = body[i + 1] if i + 1 < len(body) else ''
        if n == 'x':
            m = re.match(r'[0-9A-Fa-f]{1,2}', body[i + 2:])
            out.append(int(m.group(0), 16) if m else 0)
            i += 2 + (len(m.group(0)) if m else 0)
        elif n == 'u':
            out += chr(int(body[i + 2:i + 6], 16)).encode('utf-8', 'surrogatepass')
            i += 6
        else:
            out += ESCAPES.get(n, n).encode('utf-8')
            i += 2
    return bytes(out)


def literals(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    # Raw string literals are left out; ordinary ones are read one by one.
    for m in LITERAL.finditer(text):
        yield unescape(m.group(2))


def main():
    out_dir, kind, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out_dir, exist_ok=True)
    seeds = set()
    for path in files:
        for lit in literals(path):
            if kind == 'formula' and not (lit.startswith(b'=') or b'(' in lit):
                continue
            if kind == 'json':
                try:
                    json.loads(lit.decode('utf-8'))
                except (ValueError, UnicodeDecodeError):
                    continue
                for b in range(40):
                    seeds.add(bytes([b]) + lit)
                continue
            seeds.add(lit)
    for s in seeds:
        with open(os.path.join(out_dir, hashlib.sha1(s).hexdigest()), 'wb') as f:
            f.write(s)
    print(f'{out_dir}: {len(seeds)} seeds')


if __name__ == '__main__':
    main()
