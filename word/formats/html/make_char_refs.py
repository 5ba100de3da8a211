#!/usr/bin/env python3
"""Writes the named character references of char_refs.cpp.

The names are the set the readers know; their code points come from
Python's own table of HTML5 named references (html.entities), except for
six all-capital forms that table lacks. Run from this folder and paste the
output between the table's braces.
"""
import html.entities

NAMES = """
QUOT quot AMP amp APOS apos LT lt GT gt NBSP nbsp iexcl CENT cent POUND pound curren YEN yen sect
COPY copy laquo shy REG reg deg plusmn sup2 sup3 micro para middot sup1 raquo frac14 frac12 frac34
iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc
Iuml Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute szlig agrave
aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml ntilde
ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute yuml Gamma Delta Theta
Lambda Xi Pi Sigma Upsilon Phi Psi Omega alpha beta gamma delta epsilon zeta eta theta iota kappa
lambda mu nu xi pi rho sigma tau upsilon phi chi psi omega ensp emsp thinsp zwnj zwj ndash mdash
lsquo rsquo sbquo ldquo rdquo bdquo dagger Dagger bull hellip permil prime Prime oline frasl EURO euro
TRADE trade frac13 frac23 frac18 frac38 frac58 frac78 larr uarr rarr darr harr crarr lArr uArr rArr
dArr hArr forall part exist empty nabla isin notin ni prod sum minus radic prop infin ang and or cap
cup int there4 sim cong approx asymp ne equiv le ge sub sup nsub sube supe oplus otimes perp sdot loz
spades clubs hearts diams check
""".split()

CAPITALS = {"APOS": 0x27, "NBSP": 0xA0, "CENT": 0xA2, "POUND": 0xA3, "YEN": 0xA5, "EURO": 0x20AC}

rows = []
for name in NAMES:
    if name in CAPITALS:
        code = CAPITALS[name]
    else:
        value = html.entities.html5[name + ";"]
        assert len(value) == 1, name
        code = ord(value)
    rows.append((name, code))
assert len(rows) == 221 and len(set(NAMES)) == 221
for name, code in sorted(rows):
    print('    {"%s", 0x%04X},' % (name, code))
