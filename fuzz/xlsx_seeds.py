#!/usr/bin/env python3
"""Seed packages for the XLSX reader target, made from XML seeds.

Usage: xlsx_seeds.py XML_SEED_DIR OUT_DIR

Each XML seed becomes a small workbook package: a seed holding rows is the
sheet data of the one worksheet, any other seed is the whole worksheet part
and, in a second package, the styles part.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seed_files import write_seed, zip_bytes  # noqa: E402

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
    return zip_bytes([
        ('_rels/.rels', PKG_RELS),
        ('xl/workbook.xml', BOOK),
        ('xl/_rels/workbook.xml.rels', BOOK_RELS),
        ('xl/worksheets/s.xml', sheet),
        ('xl/styles.xml', styles),
        ('xl/sst.xml', SST),
    ])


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
    return zip_bytes([
        ('_rels/.rels', PKG_RELS),
        ('xl/workbook.xml', BOOK),
        ('xl/_rels/workbook.xml.rels', rels),
        ('xl/worksheets/s.xml', b'<worksheet><sheetData><row r="1"><c r="A1" t="e" vm="1"><v>#VALUE!</v>'
                                b'</c><c r="B1" vm="1"/></row></sheetData></worksheet>'),
        ('xl/metadata.xml', metadata),
        ('xl/richData/rdrichvalue.xml', b'<rvData count="1"><rv s="0"><v>0</v><v>5</v><v>alt</v></rv></rvData>'),
        ('xl/richData/rdrichvaluestructure.xml',
         b'<rvStructures count="1"><s t="_localImage"><k n="_rvRel:LocalImageIdentifier" t="i"/>'
         b'<k n="CalcOrigin" t="i"/><k n="Text" t="s"/></s></rvStructures>'),
        ('xl/richData/richValueRel.xml', b'<richValueRels><rel r:id="rId1"/></richValueRels>'),
        ('xl/richData/_rels/richValueRel.xml.rels',
         b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/image" '
         b'Target="../media/image1.png"/></Relationships>'),
        ('xl/media/image1.png', PNG),
    ])


XDR = (b'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
       b'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="' + REL + b'" '
       b'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')


def drawing_package():
    """A worksheet with a drawing: a picture, a chart frame, a chart-extension
    frame in alternate content, shapes with text and an ink stroke, in each
    kind of anchor."""
    rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/worksheet" Target="worksheets/s.xml"/>'
            b'</Relationships>')
    sheet = (b'<worksheet xmlns:r="' + REL + b'"><cols><col min="2" max="2" width="20" customWidth="1"/></cols>'
             b'<sheetData><row r="3" ht="30" customHeight="1"/></sheetData><drawing r:id="rId1"/></worksheet>')
    marker = lambda tag, c, co, r, ro: (b'<xdr:' + tag + b'><xdr:col>' + c + b'</xdr:col><xdr:colOff>' + co +
                                        b'</xdr:colOff><xdr:row>' + r + b'</xdr:row><xdr:rowOff>' + ro +
                                        b'</xdr:rowOff></xdr:' + tag + b'>')
    two = lambda body, edit=b'': (b'<xdr:twoCellAnchor' + edit + b'>' + marker(b'from', b'1', b'9525', b'2', b'0') +
                                  marker(b'to', b'4', b'0', b'9', b'19050') + body +
                                  b'<xdr:clientData/></xdr:twoCellAnchor>')
    ink = (b'<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="5" name="Ink 5"/><xdr:cNvSpPr/></xdr:nvSpPr>'
           b'<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="476250"/></a:xfrm><a:custGeom><a:avLst/>'
           b'<a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w="952500" h="476250" fill="none"><a:moveTo>'
           b'<a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="119063" y="28575"/></a:lnTo></a:path></a:pathLst>'
           b'</a:custGeom><a:noFill/><a:ln w="85725" cap="flat"><a:solidFill><a:srgbClr val="1F5FC9"><a:alpha '
           b'val="45000"/></a:srgbClr></a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>')
    shape = (b'<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="3" name="Shape"/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr><xdr:spPr>'
             b'<a:prstGeom prst="roundRect"/><a:solidFill><a:schemeClr val="accent2"/></a:solidFill><a:ln w="9525">'
             b'<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:tailEnd type="triangle"/></a:ln></xdr:spPr>'
             b'<xdr:txBody><a:bodyPr anchor="ctr"/><a:p><a:pPr algn="r"/><a:r><a:rPr sz="1100" b="1"><a:ln w="12700">'
             b'<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln><a:latin typeface="Arial"/></a:rPr>'
             b'<a:t>a &amp; b</a:t></a:r></a:p><a:p/></xdr:txBody></xdr:sp>')
    frame = lambda uri, el, rid: (b'<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="4" name="Chart"/>'
                                  b'</xdr:nvGraphicFramePr><a:graphic><a:graphicData uri="' + uri + b'"><' + el +
                                  b' r:id="' + rid + b'"/></a:graphicData></a:graphic></xdr:graphicFrame>')
    drawing = (b'<xdr:wsDr ' + XDR + b'>' +
               two(b'<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture" descr="alt"/></xdr:nvPicPr><xdr:blipFill>'
                   b'<a:blip r:embed="rId1"/></xdr:blipFill><xdr:spPr/></xdr:pic>', b' editAs="oneCell"') +
               two(frame(b'http://schemas.openxmlformats.org/drawingml/2006/chart', b'c:chart', b'rId2')) +
               two(b'<mc:AlternateContent><mc:Choice Requires="cx1">' +
                   frame(b'http://schemas.microsoft.com/office/drawing/2014/chartex', b'cx:chart', b'rId3') +
                   b'</mc:Choice><mc:Fallback>' + shape + b'</mc:Fallback></mc:AlternateContent>') +
               b'<xdr:oneCellAnchor>' + marker(b'from', b'0', b'0', b'0', b'0') + b'<xdr:ext cx="952500" cy="476250"/>' +
               ink + b'<xdr:clientData/></xdr:oneCellAnchor><xdr:absoluteAnchor><xdr:pos x="9525" y="19050"/>'
               b'<xdr:ext cx="95250" cy="95250"/>' + shape + b'<xdr:grpSp/><xdr:cxnSp><xdr:spPr><a:prstGeom '
               b'prst="straightConnector1"/></xdr:spPr></xdr:cxnSp><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>')
    drawing_rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/image" Target="../media/image1.png"/>'
                    b'<Relationship Id="rId2" Type="' + REL + b'/chart" Target="../charts/chart1.xml"/>'
                    b'<Relationship Id="rId3" Type="http://schemas.microsoft.com/office/2014/relationships/chartEx" '
                    b'Target="../charts/chartEx2.xml"/></Relationships>')
    parts = {
        '_rels/.rels': PKG_RELS,
        'xl/workbook.xml': BOOK,
        'xl/_rels/workbook.xml.rels': rels,
        'xl/worksheets/s.xml': sheet,
        'xl/worksheets/_rels/s.xml.rels': (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/drawing" '
                                           b'Target="../drawings/drawing1.xml"/></Relationships>'),
        'xl/drawings/drawing1.xml': drawing,
        'xl/drawings/_rels/drawing1.xml.rels': drawing_rels,
        'xl/media/image1.png': PNG,
        'xl/charts/chart1.xml': (b'<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart">'
                                 b'<c:chart><c:plotArea><c:barChart><c:barDir val="col"/><c:ser><c:idx val="0"/>'
                                 b'<c:tx><c:strRef><c:f>S!$B$1</c:f><c:strCache><c:ptCount val="1"/><c:pt idx="0">'
                                 b'<c:v>Name</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef>'
                                 b'<c:f>S!$B$1:$B$3</c:f><c:strCache><c:ptCount val="3"/><c:pt idx="1"><c:v>a</c:v>'
                                 b'</c:pt></c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>S!$A$1:$A$3</c:f>'
                                 b'<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="3"/><c:pt idx="0">'
                                 b'<c:v>1.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:barChart>'
                                 b'<c:lineChart><c:ser><c:idx val="1"/><c:val><c:numLit><c:ptCount val="1"/><c:pt '
                                 b'idx="0"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart>'
                                 b'</c:plotArea></c:chart></c:chartSpace>'),
        'xl/charts/chartEx2.xml': (b'<cx:chartSpace xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/'
                                   b'chartex"><cx:chartData><cx:data id="0"><cx:numDim type="val">'
                                   b'<cx:f>S!$A$1:$A$3</cx:f></cx:numDim></cx:data></cx:chartData></cx:chartSpace>'),
    }
    return zip_bytes(parts.items())


def pivot_package():
    """A sheet holding a pivot table over its own cells: the table part, its
    cache definition (a date field grouped by months under years, a
    calculated field) and records, found through both the relationships and
    the workbook's cache ids."""
    book = (b'<workbook xmlns="' + MAIN + b'" xmlns:r="' + REL + b'"><sheets>'
            b'<sheet name="S" sheetId="1" r:id="rId1"/></sheets>'
            b'<pivotCaches><pivotCache cacheId="1" r:id="rId2"/></pivotCaches></workbook>')
    rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/worksheet" Target="worksheets/s.xml"/>'
            b'<Relationship Id="rId2" Type="' + REL + b'/pivotCacheDefinition" '
            b'Target="pivotCache/pivotCacheDefinition1.xml"/></Relationships>')
    sheet = (b'<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Region</t></is></c>'
             b'<c r="B1" t="inlineStr"><is><t>Date</t></is></c><c r="C1" t="inlineStr"><is><t>Sales</t></is></c>'
             b'</row><row r="2"><c r="A2" t="inlineStr"><is><t>East</t></is></c><c r="B2"><v>43831</v></c>'
             b'<c r="C2"><v>5</v></c></row></sheetData></worksheet>')
    sheet_rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/pivotTable" '
                  b'Target="../pivotTables/pivotTable1.xml"/></Relationships>')
    cache = (b'<pivotCacheDefinition xmlns="' + MAIN + b'" xmlns:r="' + REL + b'" r:id="rId1" recordCount="1">'
             b'<cacheSource type="worksheet"><worksheetSource ref="$A$1:$C$2" sheet="S"/></cacheSource>'
             b'<cacheFields count="5"><cacheField name="Region" numFmtId="0"><sharedItems count="2">'
             b'<s v="East"/><m/></sharedItems></cacheField><cacheField name="Date" numFmtId="14">'
             b'<sharedItems containsDate="1" minDate="2020-01-01T00:00:00" maxDate="2020-01-01T00:00:00"/>'
             b'<fieldGroup par="4" base="1"><rangePr groupBy="months" startDate="2020-01-01T00:00:00" '
             b'endDate="2020-01-02T00:00:00"/><groupItems count="3"><s v="&lt;1/1/2020"/><s v="Jan"/>'
             b'<s v="&gt;1/2/2020"/></groupItems></fieldGroup></cacheField><cacheField name="Sales" numFmtId="0">'
             b'<sharedItems containsNumber="1"><n v="5"/><b v="1"/><d v="2020-01-01T00:00:00"/><e v="#N/A"/>'
             b'</sharedItems></cacheField><cacheField name="Twice" formula="Sales*2" databaseField="0"/>'
             b'<cacheField name="Years" databaseField="0"><fieldGroup base="1"><rangePr groupBy="years"/>'
             b'<groupItems count="1"><s v="2020"/></groupItems></fieldGroup></cacheField></cacheFields>'
             b'</pivotCacheDefinition>')
    cache_rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/pivotCacheRecords" '
                  b'Target="pivotCacheRecords1.xml"/></Relationships>')
    records = b'<pivotCacheRecords count="1"><r><x v="0"/><d v="2020-01-01T00:00:00"/><n v="5"/></r></pivotCacheRecords>'
    table = (b'<pivotTableDefinition xmlns="' + MAIN + b'" name="P" cacheId="1" dataOnRows="1" dataPosition="0">'
             b'<location ref="E3:G9" firstHeaderRow="1" firstDataRow="1" firstDataCol="1" rowPageCount="1" '
             b'colPageCount="1"/><pivotFields count="5"><pivotField axis="axisRow" sortType="ascending" '
             b'compact="0"><items count="3"><item x="0" sd="0"/><item x="1" h="1"/><item t="default"/></items>'
             b'</pivotField><pivotField axis="axisCol"><items count="2"><item x="1"/><item t="default"/></items>'
             b'</pivotField><pivotField axis="axisPage" dataField="1"><items><item x="0" h="1"/><item x="3"/>'
             b'</items></pivotField><pivotField/><pivotField axis="axisRow"/></pivotFields>'
             b'<rowFields count="3"><field x="0"/><field x="-2"/><field x="4"/></rowFields>'
             b'<colFields count="1"><field x="1"/></colFields><pageFields count="1"><pageField fld="2" hier="-1"/>'
             b'</pageFields><dataFields count="3"><dataField name="Sum of Sales" fld="2" numFmtId="164"/>'
             b'<dataField fld="3" subtotal="countNums" showDataAs="percentOfRow"/><dataField fld="2" subtotal="max">'
             b'<extLst><ext uri="{E15A36E0-9728-4e99-A89B-3F7291B0FE68}"><x14:dataField pivotShowAs="rankDescending"/>'
             b'</ext></extLst></dataField></dataFields><pivotTableStyleInfo name="PivotStyleLight16"/>'
             b'</pivotTableDefinition>')
    table_rels = (b'<Relationships><Relationship Id="rId1" Type="' + REL + b'/pivotCacheDefinition" '
                  b'Target="../pivotCache/pivotCacheDefinition1.xml"/></Relationships>')
    return zip_bytes([
        ('_rels/.rels', PKG_RELS),
        ('xl/workbook.xml', book),
        ('xl/_rels/workbook.xml.rels', rels),
        ('xl/worksheets/s.xml', sheet),
        ('xl/worksheets/_rels/s.xml.rels', sheet_rels),
        ('xl/pivotCache/pivotCacheDefinition1.xml', cache),
        ('xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels', cache_rels),
        ('xl/pivotCache/pivotCacheRecords1.xml', records),
        ('xl/pivotTables/pivotTable1.xml', table),
        ('xl/pivotTables/_rels/pivotTable1.xml.rels', table_rels),
    ])


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'cell_pictures'), 'wb') as f:
        f.write(picture_package())
    with open(os.path.join(out, 'drawing'), 'wb') as f:
        f.write(drawing_package())
    with open(os.path.join(out, 'pivot_table'), 'wb') as f:
        f.write(pivot_package())
    for name in sorted(os.listdir(src)):
        with open(os.path.join(src, name), 'rb') as f:
            xml = f.read()
        if b'<row' in xml and b'<sheetData' not in xml:
            seeds = [package(b'<worksheet><sheetData>' + xml + b'</sheetData></worksheet>', STYLES)]
        else:
            seeds = [package(xml, STYLES), package(b'<worksheet/>', xml)]
        for data in seeds:
            write_seed(out, data)


if __name__ == '__main__':
    main()
