#!/usr/bin/env python3
"""Reads a BDF file and prints what the font tests compare against: a line
"height y_offset", then one line per stored glyph, in code order:
"code advance x y width height row row ..." with the rows as hex text.
Glyphs without an encoding or with a negative advance are not stored; a later
glyph replaces an earlier one of the same code."""

import sys


def main(path):
    height = yoffs = None
    glyphs = {}
    glyph = None
    with open(path, 'rb') as f:
        lines = [l.decode('latin-1').strip() for l in f]
    in_bitmap = False
    for line in lines:
        if not line:
            continue
        words = line.split()
        key = words[0]
        if key == 'FONTBOUNDINGBOX' and height is None:
            height, yoffs = int(words[2]), int(words[4])
        elif key == 'STARTCHAR':
            glyph = {'code': -1, 'advance': -1, 'box': None, 'rows': []}
            in_bitmap = False
        elif glyph is None:
            continue
        elif key == 'ENDCHAR':
            code = glyph['code']
            if glyph['advance'] >= 0 and 0 <= code <= 0x10FFFF:
                glyphs[code] = glyph
            glyph = None
        elif in_bitmap:
            glyph['rows'].append(key)
        elif key == 'ENCODING':
            values = [int(v) for v in words[1:]]
            glyph['code'] = values[1] if values[0] == -1 and len(values) > 1 else values[0]
        elif key == 'DWIDTH':
            glyph['advance'] = int(words[1])
        elif key == 'BBX':
            glyph['box'] = [int(v) for v in words[1:5]]
        elif key == 'BITMAP':
            in_bitmap = True
    print(height, yoffs)
    for code in sorted(glyphs):
        g = glyphs[code]
        print(code, g['advance'], g['box'][2], g['box'][3], g['box'][0], g['box'][1], ' '.join(g['rows']))


if __name__ == '__main__':
    main(sys.argv[1])
