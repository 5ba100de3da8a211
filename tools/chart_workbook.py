"""The chart workbook of the chart tools: a sheet "Data" with five months of
two series and one chart of each classic kind (minimal chart parts written
here), either all on the data sheet, one below the other, or each on a
sheet of its own ("C1", "C2", ...) that shows only its chart.

    python3 tools/chart_workbook.py OUT.xlsx [--sheet-per-chart]
"""
import sys, zipfile

# The chart kinds: name, plot-group element, its settings.
KINDS = [
    ("column", "barChart", '<c:barDir val="col"/><c:grouping val="clustered"/>', True),
    ("bar_stacked", "barChart", '<c:barDir val="bar"/><c:grouping val="stacked"/><c:overlap val="100"/>', True),
    ("line_markers", "lineChart", '<c:grouping val="standard"/>', True),
    ("area_stacked", "areaChart", '<c:grouping val="stacked"/>', True),
    ("pie", "pieChart", '<c:varyColors val="1"/>', False),
    ("doughnut", "doughnutChart", '<c:varyColors val="1"/>', False),
    ("radar", "radarChart", '<c:radarStyle val="marker"/>', True),
    ("scatter_lines", "scatterChart", '<c:scatterStyle val="lineMarker"/>', True),
    ("bubble", "bubbleChart", '', True),
]
NS = ('xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

def series(kind, group, i):
    col = "BC"[i]
    name = f'<c:tx><c:strRef><c:f>Data!${col}$1</c:f></c:strRef></c:tx>'
    if group in ("scatterChart", "bubbleChart"):
        data = (f'<c:xVal><c:numRef><c:f>Data!$D$2:$D$6</c:f></c:numRef></c:xVal>'
                f'<c:yVal><c:numRef><c:f>Data!${col}$2:${col}$6</c:f></c:numRef></c:yVal>')
        if group == "bubbleChart":
            data += '<c:bubbleSize><c:numRef><c:f>Data!$D$2:$D$6</c:f></c:numRef></c:bubbleSize>'
    else:
        data = (f'<c:cat><c:strRef><c:f>Data!$A$2:$A$6</c:f></c:strRef></c:cat>'
                f'<c:val><c:numRef><c:f>Data!${col}$2:${col}$6</c:f></c:numRef></c:val>')
    trend = ''
    if kind == "column" and i == 0:
        trend = '<c:trendline><c:name>Fit</c:name><c:trendlineType val="poly"/><c:order val="3"/><c:dispEq val="1"/></c:trendline>'
    color = '<c:spPr><a:solidFill><a:srgbClr val="1F77B4"/></a:solidFill></c:spPr>' if i == 0 else ''
    return f'<c:ser><c:idx val="{i}"/><c:order val="{i}"/>{name}{color}{trend}{data}</c:ser>'

def chart_part(kind, group, settings, axes):
    count = 1 if group in ("pieChart", "doughnutChart") else 2
    body = f'<c:{group}>{settings}' + ''.join(series(kind, group, i) for i in range(count))
    if group == "doughnutChart":
        body += '<c:holeSize val="50"/>'
    if axes:
        body += '<c:axId val="1"/><c:axId val="2"/>'
    body += f'</c:{group}>'
    if axes:
        x = ('<c:valAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
             '<c:axPos val="b"/><c:crossAx val="2"/></c:valAx>') if group in ("scatterChart", "bubbleChart") else (
             '<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
             '<c:axPos val="b"/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Month</a:t></a:r></a:p></c:rich>'
             '</c:tx></c:title><c:crossAx val="2"/></c:catAx>')
        body += x + ('<c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
                     '<c:axPos val="l"/><c:majorGridlines/><c:crossAx val="1"/></c:valAx>')
    title = (f'<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>{kind}</a:t></a:r></a:p></c:rich></c:tx></c:title>'
             '<c:autoTitleDeleted val="0"/>')
    return (HEAD + f'<c:chartSpace {NS}><c:chart>{title}<c:plotArea><c:layout/>{body}</c:plotArea>'
            '<c:legend><c:legendPos val="b"/></c:legend><c:plotVisOnly val="1"/></c:chart></c:chartSpace>')

rows = [("Month", "North", "South", "Size"), ("Jan", 10, 7, 1), ("Feb", 12, 9, 2), ("Mar", 9, 11, 3),
        ("Apr", 14, 8, 4), ("May", 16, 12, 5)]
def cell(r, c, v):
    ref = "ABCD"[c] + str(r + 1)
    if isinstance(v, str):
        return f'<c r="{ref}" t="inlineStr"><is><t>{v}</t></is></c>'
    return f'<c r="{ref}"><v>{v}</v></c>'
sheet_data = ''.join(f'<row r="{r + 1}">' + ''.join(cell(r, c, v) for c, v in enumerate(row)) + '</row>'
                     for r, row in enumerate(rows))
MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def anchor(n, top_row):
    return (f'<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{top_row}</xdr:row>'
            f'<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>'
            f'<xdr:row>{top_row + 14}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro="">'
            f'<xdr:nvGraphicFramePr><xdr:cNvPr id="{n + 1}" name="Chart {n}"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>'
            '<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData '
            'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart '
            f'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId{n}"/></a:graphicData></a:graphic>'
            '</xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>')


def drawing_xml(frames):
    return (HEAD + '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
            f'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="{REL}">' + ''.join(frames) +
            '</xdr:wsDr>')


def write_workbook(path, sheet_per_chart=False):
    # Sheets: (name, cells, [(chart number, top row)]).
    if sheet_per_chart:
        sheets = [("Data", sheet_data, [])] + [(f"C{n}", "", [(n, 0)]) for n in range(1, len(KINDS) + 1)]
    else:
        sheets = [("Data", sheet_data, [(n, (n - 1) * 16 + 8) for n in range(1, len(KINDS) + 1)])]
    overrides = []
    for s, (name, cells, charts) in enumerate(sheets, start=1):
        overrides.append(f'<Override PartName="/xl/worksheets/sheet{s}.xml" '
                         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
        if charts:
            overrides.append(f'<Override PartName="/xl/drawings/drawing{s}.xml" '
                             'ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>')
    for n in range(1, len(KINDS) + 1):
        overrides.append(f'<Override PartName="/xl/charts/chart{n}.xml" '
                         'ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", HEAD +
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
            ''.join(overrides) + '</Types>')
        z.writestr("_rels/.rels", HEAD + f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                   f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", HEAD + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>' +
                   ''.join(f'<sheet name="{name}" sheetId="{s}" r:id="rId{s}"/>'
                           for s, (name, _, _) in enumerate(sheets, start=1)) + '</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", HEAD + f'<Relationships xmlns="{PKG}">' +
                   ''.join(f'<Relationship Id="rId{s}" Type="{REL}/worksheet" Target="worksheets/sheet{s}.xml"/>'
                           for s in range(1, len(sheets) + 1)) + '</Relationships>')
        for s, (name, cells, charts) in enumerate(sheets, start=1):
            drawing = '<drawing r:id="rId1"/>' if charts else ''
            z.writestr(f"xl/worksheets/sheet{s}.xml", HEAD + f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetData>'
                       f'{cells}</sheetData>{drawing}</worksheet>')
            if not charts:
                continue
            z.writestr(f"xl/worksheets/_rels/sheet{s}.xml.rels", HEAD + f'<Relationships xmlns="{PKG}"><Relationship '
                       f'Id="rId1" Type="{REL}/drawing" Target="../drawings/drawing{s}.xml"/></Relationships>')
            z.writestr(f"xl/drawings/drawing{s}.xml", drawing_xml([anchor(n, top) for n, top in charts]))
            z.writestr(f"xl/drawings/_rels/drawing{s}.xml.rels", HEAD + f'<Relationships xmlns="{PKG}">' +
                       ''.join(f'<Relationship Id="rId{n}" Type="{REL}/chart" Target="../charts/chart{n}.xml"/>'
                               for n, _ in charts) + '</Relationships>')
        for n, (kind, group, settings, axes) in enumerate(KINDS, start=1):
            z.writestr(f"xl/charts/chart{n}.xml", chart_part(kind, group, settings, axes))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--sheet-per-chart"):
        sys.exit(__doc__)
    write_workbook(sys.argv[1], len(sys.argv) == 3)
