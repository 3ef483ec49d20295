#!/usr/bin/env python3
"""Renders the built-in UI fonts from DejaVu Sans and writes each as BDF text
and as BDC bytes, the C++ source that embeds the BDC, and a gallery picture.

usage: mkuifonts.py [--report] OUTDIR REGULAR.ttf BOLD.ttf

With --report it prints the glyphs per page beside the reference counts and
each font's size; a build prints nothing.
"""

import math
import struct
import sys
import zlib

from PIL import Image, ImageDraw, ImageFont

# --- which codes the UI font covers ------------------------------------------

# page: the ranges of it taken, or None for the whole page
UISMALL_PAGES = {
    0x00: None, 0x01: None, 0x02: None,
    0x03: [(0x0370, 0x03FF)],                       # Greek; the combining marks have no advance
    0x04: None,
    0x05: [(0x0500, 0x052F)],                       # Cyrillic Supplement alone
    0x1D: [(0x1D00, 0x1DBF)],                       # phonetic extensions
    0x1E: None, 0x1F: None,
    0x20: [(0x2000, 0x20CF)],                       # punctuation, super- and subscripts, currency
    0x21: [(0x2100, 0x214F), (0x2190, 0x21FF)],     # letter-like symbols and arrows
    0x22: None, 0x23: None, 0x25: None, 0x26: None, 0x29: None,
    0x2C: [(0x2C60, 0x2C7F)],                       # Latin Extended-C
    0x2E: None,
    0xA7: [(0xA720, 0xA7FF)],                       # Latin Extended-D
    0xFB: [(0xFB01, 0xFB04)],
    0xFF: [(0xFFFC, 0xFFFD)],
}
# the reference counts per page, printed beside ours
REFERENCE_COUNTS = {
    0x00: 192, 0x01: 256, 0x02: 255, 0x03: 161, 0x04: 255, 0x05: 40, 0x1D: 194, 0x1E: 247,
    0x1F: 233, 0x20: 85, 0x21: 23, 0x22: 17, 0x23: 4, 0x25: 64, 0x26: 12, 0x29: 1,
    0x2C: 21, 0x2E: 1, 0xA7: 10, 0xFB: 4, 0xFF: 2,
}

UISMALL_HEIGHT, UISMALL_YOFFS, UISMALL_DEFCHAR = 23, -5, 0xFFFD
UISMALL_MAX_ADVANCE, UISMALL_MAX_W, UISMALL_MAX_H = 24, 24, 20
CMD_HEIGHT, CMD_YOFFS, CMD_MAX_ADVANCE, CMD_W = 14, -2, 13, 13


def cmap_codes(path):
    """The code points a TrueType font maps to a glyph other than .notdef."""
    data = open(path, 'rb').read()
    num_tables = struct.unpack('>H', data[4:6])[0]
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    cmap = tables[b'cmap']
    count = struct.unpack('>H', data[cmap + 2:cmap + 4])[0]
    codes = set()
    for i in range(count):
        _, _, offset = struct.unpack('>HHI', data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + offset
        fmt = struct.unpack('>H', data[sub:sub + 2])[0]
        if fmt == 4:
            segx2 = struct.unpack('>H', data[sub + 6:sub + 8])[0]
            ends = sub + 14
            starts = ends + segx2 + 2
            deltas = starts + segx2
            ranges = deltas + segx2
            for s in range(segx2 // 2):
                end, = struct.unpack('>H', data[ends + 2 * s:ends + 2 * s + 2])
                start, = struct.unpack('>H', data[starts + 2 * s:starts + 2 * s + 2])
                delta, = struct.unpack('>h', data[deltas + 2 * s:deltas + 2 * s + 2])
                roff, = struct.unpack('>H', data[ranges + 2 * s:ranges + 2 * s + 2])
                for c in range(start, end + 1):
                    if c == 0xFFFF:
                        continue
                    if roff == 0:
                        g = (c + delta) & 0xFFFF
                    else:
                        at = ranges + 2 * s + roff + 2 * (c - start)
                        g, = struct.unpack('>H', data[at:at + 2])
                        if g:
                            g = (g + delta) & 0xFFFF
                    if g:
                        codes.add(c)
        elif fmt == 12:
            groups, = struct.unpack('>I', data[sub + 12:sub + 16])
            for gidx in range(groups):
                start, end, first = struct.unpack('>III', data[sub + 16 + 12 * gidx:sub + 28 + 12 * gidx])
                for c in range(start, end + 1):
                    if first + (c - start):
                        codes.add(c)
    return codes


# --- glyph records -------------------------------------------------------------

class Glyph:
    def __init__(self, code, advance, x, y, rows, width):
        self.code, self.advance, self.x, self.y = code, advance, x, y
        self.rows = rows        # list of lists of 0/1, top row first
        self.width = width

    @property
    def height(self):
        return len(self.rows)


def ink_box(image, threshold=128):
    """Rows of bits of an L image and the box they came from, or None."""
    w, h = image.size
    px = image.load()
    cols = [x for x in range(w) if any(px[x, y] >= threshold for y in range(h))]
    lines = [y for y in range(h) if any(px[x, y] >= threshold for x in range(w))]
    if not cols:
        return None
    x0, x1, y0, y1 = cols[0], cols[-1], lines[0], lines[-1]
    rows = [[1 if px[x, y] >= threshold else 0 for x in range(x0, x1 + 1)] for y in range(y0, y1 + 1)]
    return x0, y0, rows


def render_uismall(regular):
    covered = cmap_codes(regular)
    font = ImageFont.truetype(regular, 17)
    baseline = UISMALL_HEIGHT + UISMALL_YOFFS       # rows above the baseline
    pad = 8
    glyphs = []
    wanted = {0x0D}
    for page, ranges in UISMALL_PAGES.items():
        for lo, hi in ranges or [(page << 8, (page << 8) | 0xFF)]:
            wanted.update(range(lo, hi + 1))
    for code in sorted(wanted):
        if code == 0x0D:
            glyphs.append(Glyph(code, 1, 0, 0, [], 0))
            continue
        # the object replacement character is drawn here when the face has none
        drawn = code == 0xFFFC and (code not in covered or font.getlength(chr(code)) <= 0)
        if code < 0x20 or 0x7F <= code < 0xA0 or (code not in covered and not drawn):
            continue
        ch = chr(code)
        advance = 16 if drawn else min(UISMALL_MAX_ADVANCE, int(round(font.getlength(ch))))
        if advance <= 0:
            continue                                # a cache keeps no advance-0 glyph
        canvas = Image.new('L', (UISMALL_MAX_W + 2 * pad, UISMALL_HEIGHT + 2 * pad), 0)
        draw = ImageDraw.Draw(canvas)
        if drawn:
            for x in range(pad + 1, pad + 15, 2):
                draw.point([(x, pad + 4), (x, pad + baseline)], fill=255)
            for y in range(pad + 4, pad + baseline + 1, 2):
                draw.point([(pad + 1, y), (pad + 14, y)], fill=255)
        else:
            draw.text((pad, pad + baseline), ch, font=font, fill=255, anchor='ls')
        # the line box, so that no row falls outside it
        canvas = canvas.crop((0, pad, canvas.width, pad + UISMALL_HEIGHT))
        found = ink_box(canvas)
        if not found:
            glyphs.append(Glyph(code, advance, 0, 0, [], 0))
            continue
        x0, y0, rows = found
        # a box taller than the limit loses its top rows
        y0 += max(0, len(rows) - UISMALL_MAX_H)
        rows = [r[:UISMALL_MAX_W] for r in rows[-UISMALL_MAX_H:]]
        width = len(rows[0])
        bottom = y0 + len(rows)                     # row below the box
        glyphs.append(Glyph(code, advance, x0 - pad, baseline - bottom, rows, width))
    return glyphs


# --- the command glyphs ----------------------------------------------------------

# numpad directions: 1 down-left ... 9 up-right
DIRS = {1: (-1, 1), 2: (0, 1), 3: (1, 1), 4: (-1, 0), 6: (1, 0), 7: (-1, -1), 8: (0, -1), 9: (1, -1)}

# code: (kind, argument); kinds: ring (letters in a ring), disc (circled digits),
# box (text in a box), arrow (a direction), hollow (a held direction), motion
# (a path of directions), ball, text (a bare symbol)
COMMANDS = {}
for i, letter in enumerate('ABCDEFGHIJKLMNOPQRSTUVWXYZ'):
    COMMANDS[1 + i] = ('ring', letter)
for i, letter in enumerate('abcdefghij'):
    COMMANDS[27 + i] = ('box', letter)
COMMANDS.update({
    37: ('ring', '-'), 38: ('ring', '+'), 39: ('text', '+'), 40: ('text', '.'),
    41: ('arrow', 1), 42: ('arrow', 2), 43: ('arrow', 3), 44: ('arrow', 4), 45: ('ball', None),
    46: ('arrow', 6), 47: ('arrow', 7), 48: ('arrow', 8), 49: ('arrow', 9), 50: ('ring', 'N'),
    51: ('box', 'St'), 52: ('box', 'Se'), 53: ('ring', 'P'), 54: ('ring', 'K'), 55: ('ring', 'G'),
    57: ('box', 'LP'), 58: ('box', 'MP'), 59: ('box', 'SP'), 60: ('box', 'LK'), 61: ('box', 'MK'), 62: ('box', 'SK'),
    63: ('box', '3K'), 64: ('box', '3P'), 65: ('box', '2K'), 66: ('box', '2P'),
    75: ('arrow', 8), 76: ('arrow', 2), 77: ('arrow', 4), 78: ('arrow', 6), 79: ('lever', None),
    80: ('disc', 'n'), 90: ('text', '\u2192'), 91: ('text', '\u21d2'),
    92: ('hollow', 1), 93: ('hollow', 2), 94: ('hollow', 3), 95: ('hollow', 4),
    96: ('hollow', 6), 97: ('hollow', 7), 98: ('hollow', 8), 99: ('hollow', 9),
    100: ('motion', [6, 3, 2, 1, 4]), 101: ('motion', [4, 7, 8, 9, 6]), 102: ('motion', [4, 1, 2, 3, 6]),
    103: ('motion', [6, 9, 8, 7, 4]), 104: ('motion', [6, 3, 2]), 105: ('motion', [2, 1, 4]),
    106: ('motion', [4, 7, 8]), 107: ('motion', [8, 9, 6]), 108: ('motion', [4, 1, 2]),
    109: ('motion', [2, 3, 6]), 110: ('motion', [6, 9, 8]), 111: ('motion', [8, 7, 4]),
    112: ('motion', [6, 2, 3]), 113: ('motion', [4, 8, 7]), 114: ('motion', [6, 8, 9]),
    115: ('motion', [4, 2, 1]), 116: ('motion', [6, 6]), 117: ('motion', [4, 4]),
    118: ('motion', [4, 6]), 119: ('motion', [6, 4]),
    121: ('box', 'AI'), 122: ('box', 'DI'), 123: ('box', 'MX'), 124: ('box', 'TP'),
    125: ('box', 'J'), 126: ('box', 'H'), 127: ('box', 'a'), 128: ('box', 'S'), 129: ('box', 'C'),
    130: ('box', 'W'), 131: ('box', 'Ch'), 132: ('box', 'T'), 133: ('box', 'B'),
})
for i in range(8):
    COMMANDS[67 + i] = ('box', 'C%d' % (i + 1))
    COMMANDS[81 + i] = ('disc', str(i + 1))
for code, symbol in zip(range(135, 150), '`@)(*&%$#][{}<>'):
    COMMANDS[code] = ('text', symbol)
UNNAMED = (0, 56, 89, 120, 134)


def draw_command(kind, arg, bold, scale=4):
    """A 13 x 14 picture drawn at four times the size and reduced."""
    w, h = CMD_W * scale, CMD_HEIGHT * scale
    image = Image.new('L', (w, h), 0)
    d = ImageDraw.Draw(image)
    cx, cy = w / 2, h / 2 + scale * 0.5
    r = w / 2 - scale * 0.6
    stroke = max(1, int(scale * 1.2))

    def centred_text(text, size, fill):
        font = ImageFont.truetype(bold, size)
        while font.getlength(text) > w * 0.78 and size > 8:
            size -= 2
            font = ImageFont.truetype(bold, size)
        d.text((cx, cy), text, font=font, fill=fill, anchor='mm')

    def arrow(direction, hollow=False):
        dx, dy = DIRS[direction]
        length = math.hypot(dx, dy)
        ux, uy = dx / length, dy / length
        tail = (cx - ux * r * 0.85, cy - uy * r * 0.85)
        tip = (cx + ux * r * 0.9, cy + uy * r * 0.9)
        base = (tip[0] - ux * r * 0.8, tip[1] - uy * r * 0.8)
        px, py = -uy, ux
        head = [tip, (base[0] + px * r * 0.6, base[1] + py * r * 0.6), (base[0] - px * r * 0.6, base[1] - py * r * 0.6)]
        if hollow:
            d.line([tail, base], fill=255, width=stroke * 2)
            d.line([tail, base], fill=0, width=max(1, stroke // 2))
            d.polygon(head, outline=255, width=stroke)
        else:
            d.line([tail, base], fill=255, width=stroke)
            d.polygon(head, fill=255)

    if kind == 'plain':
        d.rectangle([scale, scale * 2, w - scale - 1, h - scale - 1], outline=255, width=stroke)
    elif kind == 'ring':
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=255, width=stroke)
        centred_text(arg, int(r * 1.3), 255)
    elif kind == 'disc':
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=255)
        centred_text(arg, int(r * 1.4), 0)
    elif kind == 'box':
        d.rounded_rectangle([scale * 0.5, cy - r, w - scale * 0.5, cy + r], radius=scale * 2, outline=255, width=stroke)
        centred_text(arg, int(r * (1.3 if len(arg) == 1 else 1.0)), 255)
    elif kind == 'text':
        centred_text(arg, int(h * 0.8), 255)
    elif kind == 'ball':
        d.ellipse([cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6], fill=255)
    elif kind == 'lever':
        d.line([(cx, cy + r * 0.9), (cx, cy - r * 0.1)], fill=255, width=stroke)
        d.ellipse([cx - r * 0.5, cy - r * 0.9, cx + r * 0.5, cy + r * 0.1], fill=255)
        d.line([(cx - r * 0.8, cy + r * 0.9), (cx + r * 0.8, cy + r * 0.9)], fill=255, width=stroke)
    elif kind == 'arrow':
        arrow(arg)
    elif kind == 'hollow':
        arrow(arg, hollow=True)
    elif kind == 'motion':
        # round the path: the directions as points on a circle, joined along its arcs
        angles = [math.atan2(DIRS[p][1], DIRS[p][0]) for p in arg]
        path = [angles[0]]
        for a, b in zip(angles, angles[1:]):
            step = (b - a + math.pi) % (2 * math.pi) - math.pi
            path += [a + step * k / 6 for k in range(1, 7)]
        points = [(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8) for a in path]
        if len(arg) == 2 and arg[0] == arg[1]:
            dx = DIRS[arg[0]][0]
            points = [(cx - dx * r * 0.9, cy - r * 0.3), (cx + dx * r * 0.1, cy - r * 0.3)], \
                [(cx - dx * r * 0.1, cy + r * 0.4), (cx + dx * r * 0.9, cy + r * 0.4)]
            for segment in points:
                d.line(segment, fill=255, width=stroke)
                tip = segment[1]
                d.polygon([tip, (tip[0] - dx * r * 0.45, tip[1] - r * 0.35), (tip[0] - dx * r * 0.45, tip[1] + r * 0.35)], fill=255)
        else:
            d.line(points, fill=255, width=stroke, joint='curve')
            if len(arg) == 2:
                points = [(cx + DIRS[p][0] * r * 0.8, cy + DIRS[p][1] * r * 0.8) for p in arg]
            d.line(points, fill=255, width=stroke, joint='curve')
            (x0, y0), (x1, y1) = points[-2], points[-1]
            length = math.hypot(x1 - x0, y1 - y0) or 1
            ux, uy = (x1 - x0) / length, (y1 - y0) / length
            px, py = -uy, ux
            base = (x1 - ux * r * 0.5, y1 - uy * r * 0.5)
            d.polygon([(x1 + ux * r * 0.2, y1 + uy * r * 0.2),
                       (base[0] + px * r * 0.4, base[1] + py * r * 0.4),
                       (base[0] - px * r * 0.4, base[1] - py * r * 0.4)], fill=255)
    small = image.resize((CMD_W, CMD_HEIGHT), Image.LANCZOS)
    px = small.load()
    return [[1 if px[x, y] >= 100 else 0 for x in range(CMD_W)] for y in range(CMD_HEIGHT)]


def render_uicmd14(bold):
    glyphs = []
    for n in range(150):
        kind, arg = ('plain', None) if n in UNNAMED else COMMANDS[n]
        rows = draw_command(kind, arg, bold)
        # every box spans the line, from the descent up
        glyphs.append(Glyph(0xE000 + n, CMD_MAX_ADVANCE, 0, CMD_YOFFS, rows, CMD_W))
    return glyphs


# --- writers -------------------------------------------------------------------

def bdf_text(name, glyphs, height, yoffs, defchar):
    maxw = max([g.width for g in glyphs] + [1])
    out = ['STARTFONT 2.1', 'FONT %s' % name, 'SIZE %d 75 75' % height,
           'FONTBOUNDINGBOX %d %d 0 %d' % (maxw, height, yoffs)]
    props = ['FONT_ASCENT %d' % (height + yoffs), 'FONT_DESCENT %d' % -yoffs]
    if defchar >= 0:
        props.append('DEFAULT_CHAR %d' % defchar)
    out.append('STARTPROPERTIES %d' % len(props))
    out += props
    out.append('ENDPROPERTIES')
    out.append('CHARS %d' % len(glyphs))
    for g in glyphs:
        out += ['STARTCHAR U+%04X' % g.code, 'ENCODING %d' % g.code, 'SWIDTH %d 0' % (g.advance * 1000 // height),
                'DWIDTH %d 0' % g.advance, 'BBX %d %d %d %d' % (g.width, g.height, g.x, g.y), 'BITMAP']
        digits = ((g.width + 7) // 8) * 2
        for row in g.rows:
            value = 0
            for bit in row:
                value = (value << 1) | bit
            value <<= digits * 4 - g.width
            out.append('%0*X' % (digits, value))
        out.append('ENDCHAR')
    out.append('ENDFONT')
    return '\n'.join(out) + '\n'


def bdc_bytes(glyphs, height, yoffs, defchar):
    header = b'bdcfnt' + bytes([1, 0]) + struct.pack('>QIIHhi', 0, 0, len(glyphs), height, yoffs, defchar)
    table, bits = [], []
    for g in sorted(glyphs, key=lambda g: g.code):
        table.append(struct.pack('>IHHhhHH', g.code, g.advance, 0, g.x, g.y, g.width, g.height))
        flat = [bit for row in g.rows for bit in row]
        packed = bytearray((len(flat) + 7) // 8)
        for i, bit in enumerate(flat):
            if bit:
                packed[i >> 3] |= 0x80 >> (i & 7)
        bits.append(bytes(packed))
    return header + b''.join(table) + b''.join(bits)


def c_array(name, data):
    lines = ['extern const u8 %s[];' % name, 'const u8 %s[] = {' % name]
    for i in range(0, len(data), 24):
        lines.append('\t' + ', '.join('0x%02x' % b for b in data[i:i + 24]) + ',')
    lines.append('};')
    lines.append('extern const u32 %s_size;' % name)
    lines.append('const u32 %s_size = %d;' % (name, len(data)))
    return '\n'.join(lines)


def gallery(path, fonts):
    """Every glyph of each font on a grid of 32 a row, for a look."""
    scale, cols, sheets = 2, 32, []
    for glyphs, height in fonts:
        cell_w, cell_h = 26, height + 2
        rows = (len(glyphs) + cols - 1) // cols
        sheet = Image.new('L', (cols * cell_w, rows * cell_h), 0)
        px = sheet.load()
        for i, g in enumerate(glyphs):
            ox, oy = (i % cols) * cell_w + 1, (i // cols) * cell_h + 1
            top = height + (-5 if height == UISMALL_HEIGHT else CMD_YOFFS) - g.y - g.height
            for y, row in enumerate(g.rows):
                for x, bit in enumerate(row):
                    tx, ty = ox + max(0, g.x) + x, oy + top + y
                    if bit and 0 <= tx < sheet.width and 0 <= ty < sheet.height:
                        px[tx, ty] = 255
        sheets.append(sheet)
    total = Image.new('L', (max(s.width for s in sheets), sum(s.height + 8 for s in sheets)), 40)
    y = 0
    for s in sheets:
        total.paste(s, (0, y))
        y += s.height + 8
    total.resize((total.width * scale, total.height * scale), Image.NEAREST).save(path)


def main():
    args = sys.argv[1:]
    report = args[:1] == ['--report']
    if report:
        args = args[1:]
    if len(args) != 3:
        sys.exit(__doc__)
    outdir, regular, bold = args
    small = render_uismall(regular)
    command = render_uicmd14(bold)

    if report:
        counts = {}
        for g in small:
            counts[g.code >> 8] = counts.get(g.code >> 8, 0) + 1
        print('font_uismall glyphs per page (ours / reference):')
        print('  ' + ', '.join('%02X: %d/%d' % (p, counts.get(p, 0), REFERENCE_COUNTS[p]) for p in sorted(REFERENCE_COUNTS)))
        print('  total %d/2077' % len(small))

    outputs = {}
    for name, glyphs, height, yoffs, defchar in (
            ('uismall', small, UISMALL_HEIGHT, UISMALL_YOFFS, UISMALL_DEFCHAR),
            ('uicmd14', command, CMD_HEIGHT, CMD_YOFFS, -1)):
        open('%s/%s.bdf' % (outdir, name), 'w', newline='\n').write(bdf_text(name, glyphs, height, yoffs, defchar))
        data = bdc_bytes(glyphs, height, yoffs, defchar)
        open('%s/%s.bdc' % (outdir, name), 'wb').write(data)
        outputs[name] = data
        if report:
            print('font_%s: %d glyphs, %d bytes (crc %08x)' % (name, len(glyphs), len(data), zlib.crc32(data)))

    source = ['// Made by mkuifonts.py from DejaVu Sans; do not edit.', '#include "render/uifontdata.h"', '']
    source.append(c_array('font_uismall', outputs['uismall']))
    source.append(c_array('font_uicmd14', outputs['uicmd14']))
    open('%s/uifontdata.cpp' % outdir, 'w').write('\n'.join(source) + '\n')
    gallery('%s/uifonts.png' % outdir, [(small, UISMALL_HEIGHT), (command, CMD_HEIGHT)])


if __name__ == '__main__':
    main()
