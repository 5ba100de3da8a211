#!/usr/bin/env python3
"""Seeds from the raw string literals (R"(...)", R"x(...)x") of test sources.

Usage: raw_seeds.py OUT_DIR FILE...
Each literal's bytes are written to OUT_DIR under their SHA-1; the directory
may already hold seeds of another extractor.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seed_files import raw_literals, write_seed  # noqa: E402


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for data in raw_literals(sys.argv[2:]):
        write_seed(out, data)


if __name__ == '__main__':
    main()
