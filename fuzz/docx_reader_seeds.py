#!/usr/bin/env python3
"""Seeds of fuzz_docx_reader: every committed Word fixture as a whole file
(form 0) and as its XML parts joined for the packing form (form 1)."""
import hashlib
import os
import sys
import zipfile

PARTS = ["word/document.xml", "word/styles.xml", "word/numbering.xml", "word/footnotes.xml",
         "word/endnotes.xml", "word/comments.xml", "word/header1.xml", "word/settings.xml"]


def write(out, data):
    with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        write(out, b"\x00" + data)
        if not zipfile.is_zipfile(path):
            continue
        with zipfile.ZipFile(path) as z:
            names = set(z.namelist())
            pieces = [z.read(n) if n in names else b"" for n in PARTS]
        write(out, b"\x01" + b"\n--part--\n".join(pieces))
        write(out, b"\x01" + pieces[0])


if __name__ == "__main__":
    main()
