"""What the seed scripts share: the raw string literals of test sources,
the ZIP packages they build part by part, and seeds written under their
SHA-1."""
import hashlib
import io
import os
import re
import zipfile

# R"(...)" or R"x(...)x": a delimiter of up to 16 characters, none of them a
# parenthesis, a backslash or white space.
RAW = re.compile(r'R"([^()\s\\]{0,16})\((.*?)\)\1"', re.S)


def raw_literals(paths):
    """The bytes (UTF-8) of every raw string literal in the files `paths`,
    file by file in order."""
    for path in paths:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for m in RAW.finditer(text):
            yield m.group(2).encode('utf-8')


def write_seed(out, data):
    """Writes `data` into the directory `out` under its SHA-1."""
    with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
        f.write(data)


def zip_bytes(parts, method=zipfile.ZIP_DEFLATED):
    """The bytes of a package holding `parts`, (name, data) pairs in order,
    each compressed by `method`."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', method) as z:
        for name, data in parts:
            z.writestr(name, data)
    return buf.getvalue()
