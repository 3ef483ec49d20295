"""The test BIOS's font: capitals, digits, the hyphen and the space, five
pixels wide and seven high, and the words of its family name drawn with
it, a rectangle per lit pixel, one word a line, in the box the modules
leave free right of the mesh and below the MDEC frame. mkscene.py writes
them into the scene's header."""

GLYPH_W, GLYPH_H = 5, 7
# each glyph's rows, top first; '#' lit
GLYPHS = {
    ' ': ('.....',) * 7,
    '-': ('.....', '.....', '.....', '#####', '.....', '.....', '.....'),
    '0': ('.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'),
    '1': ('..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'),
    '2': ('.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'),
    '3': ('#####', '...#.', '..#..', '...#.', '....#', '#...#', '.###.'),
    '4': ('...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'),
    '5': ('#####', '#....', '####.', '....#', '....#', '#...#', '.###.'),
    '6': ('..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'),
    '7': ('#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'),
    '8': ('.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'),
    '9': ('.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'),
    'A': ('.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'),
    'B': ('####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'),
    'C': ('.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'),
    'D': ('###..', '#..#.', '#...#', '#...#', '#...#', '#..#.', '###..'),
    'E': ('#####', '#....', '#....', '####.', '#....', '#....', '#####'),
    'F': ('#####', '#....', '#....', '####.', '#....', '#....', '#....'),
    'G': ('.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.####'),
    'H': ('#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'),
    'I': ('.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'),
    'J': ('..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..'),
    'K': ('#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'),
    'L': ('#....', '#....', '#....', '#....', '#....', '#....', '#####'),
    'M': ('#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'),
    'N': ('#...#', '#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#'),
    'O': ('.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'),
    'P': ('####.', '#...#', '#...#', '####.', '#....', '#....', '#....'),
    'Q': ('.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#'),
    'R': ('####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'),
    'S': ('.####', '#....', '#....', '.###.', '....#', '....#', '####.'),
    'T': ('#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'),
    'U': ('#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'),
    'V': ('#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'),
    'W': ('#...#', '#...#', '#...#', '#.#.#', '#.#.#', '#.#.#', '.#.#.'),
    'X': ('#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#'),
    'Y': ('#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'),
    'Z': ('#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'),
}
FIRST = ' '
LAST = 'Z'

# the box: x, y, width, height; each lit pixel a SCALE x SCALE square
BOX = (512, 140, 128, 58)
SCALE = 2
INSET = 4
ADVANCE_X = (GLYPH_W + 1) * SCALE
ADVANCE_Y = (GLYPH_H + 2) * SCALE
BACKGROUND, INK = 0x000000, 0x40e0ff  # 0xBBGGRR


def rows(char):
    """the glyph's rows as bit masks, bit 0 the leftmost pixel; a character
    outside the font draws as a space"""
    glyph = GLYPHS.get(char, GLYPHS[' '])
    return [sum(1 << i for i, c in enumerate(row) if c == '#') for row in glyph]


def table():
    """every glyph from FIRST to LAST, its rows, a space where none is drawn"""
    return [rows(chr(c)) for c in range(ord(FIRST), ord(LAST) + 1)]


def commands(name):
    """the GP0 words the BIOS sends for the name: the box's drawing area and
    fill, then a rectangle per lit pixel, a word a line"""
    x, y, w, h = BOX
    words = [0xe3000000 | (y << 10) | x, 0xe4000000 | ((y + h - 1) << 10) | (x + w - 1), 0xe5000000, 0xe6000000,
             0x02000000 | BACKGROUND, (y << 16) | x, (h << 16) | w]
    for line, word in enumerate(name.split()):
        for column, char in enumerate(word):
            for row, bits in enumerate(rows(char)):
                for bit in range(GLYPH_W):
                    if bits >> bit & 1:
                        words += [0x60000000 | INK,
                                  ((y + INSET + ADVANCE_Y * line + SCALE * row) << 16) | (x + INSET + ADVANCE_X * column + SCALE * bit),
                                  (SCALE << 16) | SCALE]
    return words


def draw(gpu, name):
    for word in commands(name):
        gpu.write(word)


def header_lines():
    """the font and the box as the C the BIOS draws them from"""
    x, y, w, h = BOX
    lines = ['#define FONT_%s %du' % (name, value) for name, value in (
        ('BOX_X', x), ('BOX_Y', y), ('BOX_W', w), ('BOX_H', h), ('SCALE', SCALE), ('INSET', INSET),
        ('ADVANCE_X', ADVANCE_X), ('ADVANCE_Y', ADVANCE_Y), ('GLYPH_W', GLYPH_W), ('GLYPH_H', GLYPH_H),
        ('FIRST', ord(FIRST)), ('LAST', ord(LAST)))]
    lines += ['#define FONT_BACKGROUND 0x%06xu' % BACKGROUND, '#define FONT_INK 0x%06xu' % INK,
              '/* each glyph\'s rows, top first, bit 0 the leftmost pixel */',
              'static const u8 font_glyphs[][FONT_GLYPH_H] = {']
    lines += ['\t{ %s }, /* %r */' % (', '.join('0x%02x' % r for r in glyph), chr(c))
              for c, glyph in zip(range(ord(FIRST), ord(LAST) + 1), table())]
    return lines + ['};']
