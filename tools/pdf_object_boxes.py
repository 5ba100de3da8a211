#!/usr/bin/env python3
"""The boxes of what a PDF page draws, for comparing two programs' exports.

    tools/pdf_object_boxes.py FILE.pdf [PAGE]
    tools/pdf_object_boxes.py --compare OURS.pdf THEIRS.pdf [PAGE]

The page is turned into SVG by `pdftocairo -svg` (poppler-utils) and read
here: every filled or stroked path and every picture gives a box in points
from the page's top-left corner, named by its kind and colour
("fill #4472c4", "stroke #000000", "picture"); every word `pdftotext -bbox`
finds gives a box named "word TEXT", flat on its baseline (the glyphs'
origins), since each PDF writer gives the font its own ascent and descent.
Prints one JSON object: a list of {"key", "box": [x0, y0, x1, y1]} in
drawing order. Glyphs are not paths here (they are read as words).

With --compare, the boxes of one key on the two pages are paired, nearest
centres first, and each pair is printed with the largest difference of its
four sides in points; boxes left over on one side are printed alone. Boxes
nearly as large as the page are left out.
"""
import json
import math
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}href"


def mul(a, b):
    """The matrix a then b (SVG order: b applied first when written a·b)."""
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def parse_transform(text):
    m = IDENTITY
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(x) for x in re.split(r"[\s,]+", args.strip()) if x]
        if name == "matrix" and len(v) == 6:
            t = tuple(v)
        elif name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            a = math.radians(v[0])
            t = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), 0, 0)
        else:
            continue
        m = mul(m, t)
    return m


def apply(m, x, y):
    return m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]


def path_points(d):
    """The end and control points of a path of M, L, C, Z, H, V (absolute)."""
    pts = []
    tokens = re.findall(r"[MLCZHVmlczhv]|-?[\d.]+(?:e-?\d+)?", d or "")
    cmd, nums, x, y = None, [], 0.0, 0.0
    for t in tokens + ["Z"]:
        if t.isalpha():
            if cmd in ("M", "L", "C"):
                for i in range(0, len(nums) - 1, 2):
                    x, y = nums[i], nums[i + 1]
                    pts.append((x, y))
            elif cmd == "H":
                for v in nums:
                    x = v
                    pts.append((x, y))
            elif cmd == "V":
                for v in nums:
                    y = v
                    pts.append((x, y))
            cmd, nums = t, []
        else:
            nums.append(float(t))
    return pts


def style_of(el):
    style = {}
    for part in (el.get("style") or "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            style[k.strip()] = v.strip()
    for k in ("fill", "stroke", "stroke-width"):
        if el.get(k) is not None:
            style[k] = el.get(k)
    return style


def colour(text):
    m = re.match(r"rgb\(([\d.]+)%,\s*([\d.]+)%,\s*([\d.]+)%\)", text or "")
    if m:
        return "#%02x%02x%02x" % tuple(round(float(c) * 2.55) for c in m.groups())
    return text


def boxes_of_page(pdf, page):
    out = []
    with tempfile.TemporaryDirectory() as tmp:
        svg = Path(tmp) / "page.svg"
        subprocess.run(["pdftocairo", "-svg", "-f", str(page), "-l", str(page), pdf, str(svg)], check=True)
        root = ET.parse(svg).getroot()
        defs = {el.get("id"): el for el in root.iter() if el.get("id")}
        glyphs = []

        def walk(el, m, inherited, in_defs):
            tag = el.tag.replace(SVG, "")
            if tag in ("defs", "clipPath", "mask", "symbol", "pattern") and not in_defs:
                return
            m = mul(m, parse_transform(el.get("transform")))
            st = dict(inherited)
            st.update(style_of(el))
            if tag == "path":
                pts = [apply(m, x, y) for x, y in path_points(el.get("d"))]
                if pts:
                    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
                    box = [min(xs), min(ys), max(xs), max(ys)]
                    if st.get("fill", "none") != "none":
                        out.append({"key": "fill " + colour(st["fill"]), "box": box})
                    if st.get("stroke", "none") != "none":
                        out.append({"key": "stroke " + colour(st["stroke"]), "box": box,
                                    "width": float(st.get("stroke-width", "1")) * math.hypot(m[0], m[1])})
                return
            if tag == "image":
                w, h = float(el.get("width", 0)), float(el.get("height", 0))
                x0, y0 = float(el.get("x", 0)), float(el.get("y", 0))
                pts = [apply(m, x, y) for x, y in ((x0, y0), (x0 + w, y0), (x0, y0 + h), (x0 + w, y0 + h))]
                xs, ys = [p[0] for p in pts], [p[1] for p in pts]
                out.append({"key": "picture", "box": [min(xs), min(ys), max(xs), max(ys)]})
                return
            if tag == "use":
                ref = (el.get(XLINK) or "").lstrip("#")
                target = defs.get(ref)
                if target is None:
                    return
                if target.tag.replace(SVG, "") == "symbol":
                    # A glyph: its origin on the baseline, for the words below.
                    glyphs.append(apply(m, float(el.get("x", 0)), float(el.get("y", 0))))
                    return
                mm = mul(m, (1, 0, 0, 1, float(el.get("x", 0)), float(el.get("y", 0))))
                walk(target, mm, st, True)
                return
            if tag == "rect" and st.get("fill", "none") != "none":
                x0, y0 = float(el.get("x", 0)), float(el.get("y", 0))
                w, h = float(el.get("width", 0)), float(el.get("height", 0))
                pts = [apply(m, x, y) for x, y in ((x0, y0), (x0 + w, y0 + h))]
                out.append({"key": "fill " + colour(st["fill"]),
                            "box": [min(p[0] for p in pts), min(p[1] for p in pts),
                                    max(p[0] for p in pts), max(p[1] for p in pts)]})
                return
            for child in el:
                walk(child, m, st, in_defs)

        walk(root, IDENTITY, {}, False)

        html = Path(tmp) / "words.html"
        subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, str(html)], check=True)
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                             html.read_text(encoding="utf-8")):
            x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
            # The font's ascent and descent differ between PDF writers, so a
            # word's height says little: it is given as its baseline.
            on = sorted(gy for gx, gy in glyphs if x0 - 0.5 <= gx <= x1 and y0 - 0.5 <= gy <= y1 + 0.5)
            base = on[len(on) // 2] if on else y1
            out.append({"key": "word " + m.group(5), "box": [x0, base, x1, base]})
    return out


def kept(items):
    out = []
    for it in items:
        x0, y0, x1, y1 = it["box"]
        if x1 - x0 > 500 and y1 - y0 > 700:
            continue
        out.append(it)
    return out


def compare(ours, theirs, page):
    a, b = kept(boxes_of_page(ours, page)), kept(boxes_of_page(theirs, page))
    keys = sorted({it["key"] for it in a} | {it["key"] for it in b})
    worst = 0.0
    fmt = lambda box: "[" + ", ".join("%.2f" % v for v in box) + "]"
    for key in keys:
        left = [it["box"] for it in a if it["key"] == key]
        right = [it["box"] for it in b if it["key"] == key]
        pairs = []
        for la in left:
            cx, cy = (la[0] + la[2]) / 2, (la[1] + la[3]) / 2
            pairs += [(math.hypot(cx - (rb[0] + rb[2]) / 2, cy - (rb[1] + rb[3]) / 2), i, j)
                      for j, rb in enumerate(right) for i in [left.index(la)]]
        used_l, used_r = set(), set()
        for _, i, j in sorted(pairs):
            if i in used_l or j in used_r:
                continue
            used_l.add(i)
            used_r.add(j)
            d = max(abs(u - v) for u, v in zip(left[i], right[j]))
            worst = max(worst, d)
            print("%-6s %-24s ours %s theirs %s" % ("%.2f" % d, key, fmt(left[i]), fmt(right[j])))
        for i, la in enumerate(left):
            if i not in used_l:
                print("%-6s %-24s ours %s" % ("only", key, fmt(la)))
        for j, rb in enumerate(right):
            if j not in used_r:
                print("%-6s %-24s theirs %s" % ("only", key, fmt(rb)))
    return worst


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "--compare":
        compare(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 1)
        sys.exit(0)
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    print(json.dumps(boxes_of_page(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)))
