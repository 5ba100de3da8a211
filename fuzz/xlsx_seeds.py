#!/usr/bin/env python3
"""Seed packages for the XLSX reader target, made from XML seeds.

Usage: xlsx_seeds.py XML_SEED_DIR OUT_DIR

Each XML seed becomes a small workbook package: a seed holding rows is the
sheet data of the one worksheet, any other seed is the whole worksheet part
and, in a second package, the styles part.
"""
import hashlib
import io
import os
import sys
import zipfile

MAIN = b'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = b'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG_RELS = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/officeDocument" '
            b'Target="xl/workbook.xml"/></Relationships>')
BOOK = (b'<workbook xmlns="' + MAIN + b'" xmlns:r="' + REL + b'"><workbookPr date1904="0"/><sheets>'
        b'<sheet name="S" sheetId="1" r:id="rId1"/></sheets><definedNames><definedName name="N">S!$A$1'
        b'</definedName></definedNames></workbook>')
BOOK_RELS = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/worksheet" Target="worksheets/s.xml"/>'
             b'<Relationship Id="rId2" Type="' + REL + b'/styles" Target="styles.xml"/>'
             b'<Relationship Id="rId3" Type="' + REL + b'/sharedStrings" Target="sst.xml"/></Relationships>')
STYLES = (b'<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.0"/></numFmts><fonts><font/></fonts>'
          b'<cellXfs><xf/><xf numFmtId="14"/></cellXfs></styleSheet>')
SST = b'<sst><si><t>a</t></si><si><t>b</t></si></sst>'


def package(sheet, styles):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('_rels/.rels', PKG_RELS)
        z.writestr('xl/workbook.xml', BOOK)
        z.writestr('xl/_rels/workbook.xml.rels', BOOK_RELS)
        z.writestr('xl/worksheets/s.xml', sheet)
        z.writestr('xl/styles.xml', styles)
        z.writestr('xl/sst.xml', SST)
    return buf.getvalue()


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(src)):
        with open(os.path.join(src, name), 'rb') as f:
            xml = f.read()
        if b'<row' in xml and b'<sheetData' not in xml:
            seeds = [package(b'<worksheet><sheetData>' + xml + b'</sheetData></worksheet>', STYLES)]
        else:
            seeds = [package(xml, STYLES), package(b'<worksheet/>', xml)]
        for data in seeds:
            with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
