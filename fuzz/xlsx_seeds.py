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


RICH = b'http://schemas.microsoft.com/office/2022/10/relationships'
PNG = (b'\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x03\x08\x06\x00\x00\x00'
       b'crc.pixels')


def picture_package():
    """A workbook whose cells show pictures: the metadata part, the rich-value
    parts and their relationships, one PNG."""
    rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/worksheet" Target="worksheets/s.xml"/>'
            b'<Relationship Id="rId2" Type="' + REL + b'/sheetMetadata" Target="metadata.xml"/>'
            b'<Relationship Id="rId3" Type="' + RICH + b'/rdRichValue" Target="richData/rdrichvalue.xml"/>'
            b'<Relationship Id="rId4" Type="' + RICH + b'/rdRichValueStructure" '
            b'Target="richData/rdrichvaluestructure.xml"/>'
            b'<Relationship Id="rId5" Type="' + RICH + b'/richValueRel" Target="richData/richValueRel.xml"/>'
            b'</Relationships>')
    metadata = (b'<metadata><metadataTypes count="1"><metadataType name="XLRICHVALUE"/></metadataTypes>'
                b'<futureMetadata name="XLRICHVALUE" count="1"><bk><extLst>'
                b'<ext uri="{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}"><xlrd:rvb i="0"/></ext></extLst></bk>'
                b'</futureMetadata><valueMetadata count="1"><bk><rc t="1" v="0"/></bk></valueMetadata></metadata>')
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('_rels/.rels', PKG_RELS)
        z.writestr('xl/workbook.xml', BOOK)
        z.writestr('xl/_rels/workbook.xml.rels', rels)
        z.writestr('xl/worksheets/s.xml', b'<worksheet><sheetData><row r="1"><c r="A1" t="e" vm="1"><v>#VALUE!</v>'
                                          b'</c><c r="B1" vm="1"/></row></sheetData></worksheet>')
        z.writestr('xl/metadata.xml', metadata)
        z.writestr('xl/richData/rdrichvalue.xml',
                   b'<rvData count="1"><rv s="0"><v>0</v><v>5</v><v>alt</v></rv></rvData>')
        z.writestr('xl/richData/rdrichvaluestructure.xml',
                   b'<rvStructures count="1"><s t="_localImage"><k n="_rvRel:LocalImageIdentifier" t="i"/>'
                   b'<k n="CalcOrigin" t="i"/><k n="Text" t="s"/></s></rvStructures>')
        z.writestr('xl/richData/richValueRel.xml', b'<richValueRels><rel r:id="rId1"/></richValueRels>')
        z.writestr('xl/richData/_rels/richValueRel.xml.rels',
                   b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/image" '
                   b'Target="../media/image1.png"/></Relationships>')
        z.writestr('xl/media/image1.png', PNG)
    return buf.getvalue()


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'cell_pictures'), 'wb') as f:
        f.write(picture_package())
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
