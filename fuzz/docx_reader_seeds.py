#!/usr/bin/env python3
"""Seeds of fuzz_docx_reader: every committed Word fixture as a whole file
(form 0) and as its XML parts joined for the packing form (form 1), and a
packed document showing a chart and a SmartArt diagram."""
import hashlib
import os
import sys
import zipfile

PARTS = ["word/document.xml", "word/styles.xml", "word/numbering.xml", "word/footnotes.xml",
         "word/endnotes.xml", "word/comments.xml", "word/header1.xml", "word/settings.xml",
         "word/charts/chart1.xml", "word/diagrams/data1.xml", "word/diagrams/drawing1.xml"]

NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
      'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
      'xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def inline(graphic_data, uri):
    return ('<w:r><w:drawing><wp:inline><wp:extent cx="3810000" cy="2540000"/><wp:docPr id="1" name="g"/>'
            '<a:graphic><a:graphicData uri="' + uri + '">' + graphic_data +
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>')


def points(kind, values):
    pts = "".join('<c:pt idx="%d"><c:v>%s</c:v></c:pt>' % (i, v) for i, v in enumerate(values))
    return '<c:%s><c:ptCount val="%d"/>%s</c:%s>' % (kind, len(values), pts, kind)


CHART_SEED = [
    '<w:document ' + NS + '><w:body><w:p>' +
    inline('<c:chart r:id="rId9"/>', "http://schemas.openxmlformats.org/drawingml/2006/chart") +
    inline('<dgm:relIds r:dm="rId10"/>', "http://schemas.openxmlformats.org/drawingml/2006/diagram") +
    inline('<c:chart r:id="rId9"/>', "http://schemas.openxmlformats.org/drawingml/2006/chart") +
    '</w:p></w:body></w:document>',
    "", "", "", "", "", "", "",
    '<c:chartSpace ' + NS + '><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>Vendite</a:t></a:r></a:p></c:rich>'
    '</c:tx></c:title><c:plotArea><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:ser>'
    '<c:idx val="0"/><c:order val="0"/><c:tx><c:v>Nord</c:v></c:tx><c:cat>' + points("strLit", ["Q1", "Q2", "Q3"]) +
    '</c:cat><c:val>' + points("numLit", ["4", "7.5", "-2"]) + '</c:val></c:ser></c:barChart><c:catAx/><c:valAx/>'
    '</c:plotArea><c:legend><c:legendPos val="r"/></c:legend></c:chart></c:chartSpace>',
    '<dgm:dataModel ' + NS + '><dgm:ptLst><dgm:pt modelId="{1}" type="doc"/><dgm:pt modelId="{2}"><dgm:t>'
    '<a:bodyPr/><a:p><a:r><a:t>Uno</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst><dgm:cxnLst>'
    '<dgm:cxn modelId="{3}" srcId="{1}" destId="{2}" srcOrd="0" destOrd="0"/></dgm:cxnLst><dgm:extLst>'
    '<a:ext uri="http://schemas.microsoft.com/office/drawing/2008/diagram"><dsp:dataModelExt relId="rId11"/>'
    '</a:ext></dgm:extLst></dgm:dataModel>',
    '<dsp:drawing ' + NS + '><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/>'
    '</dsp:nvGrpSpPr><dsp:grpSpPr/><dsp:sp modelId="{4}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/>'
    '</dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="914400"/></a:xfrm>'
    '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>'
    '</dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:r><a:t>Uno</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree>'
    '</dsp:drawing>',
]


def write(out, data):
    with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(out, b"\x01" + "\n--part--\n".join(CHART_SEED).encode())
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
