#!/usr/bin/env python3
"""Builds TMS57002 program words from their fields, for the tests.

A word: bits 23-18 the primary opcode (0x3F for a category 3 word), bits
17-11 the secondary or category 3 opcode, bit 10 which operand bits 8-7
address (1 coefficient, 0 data), bit 9 post-increment of the other operand,
bit 8 direct, bit 7 post-increment of an indirect addressed operand, bits 7-0
a direct address or an immediate.

Usage: tms_encode.py FIELD=VALUE ...  with the fields cat1, cat2, cat3,
coef (addressed operand is the coefficient), direct, inc, other_inc, adr;
prints the word in hex. tms_encode.py all prints "category code word" for
every category 1 code (0-0x3E, data operand through id with
post-increment), every category 2 code (0-0x7F, beside no category 1
operation) and every category 3 code (0-0x7F, immediate 0x5A).
tms_encode.py texts reads one instruction a line in the listing's syntax
("mac d(10),c*+ ; smhd d(10)", "rptk 03", "unk c1 3b") and prints each
word in hex, or "error: ..." for a line it cannot encode.
"""
import re
import sys

# the listing's texts by code, with the kinds of their operands
CAT1_TEXTS = {
    0x01: ('abs', ''), 0x02: ('neg', ''), 0x03: ('add %s,a', 'd'), 0x04: ('add %s,a', 'c'),
    0x05: ('add %s,m', 'd'), 0x06: ('add %s,m', 'c'), 0x07: ('add %s,%s', 'dc'), 0x08: ('adds %s', 'd'),
    0x09: ('sub %s,a', 'd'), 0x0A: ('sub %s,a', 'c'), 0x0B: ('sub %s,m', 'd'), 0x0C: ('sub %s,m', 'c'),
    0x0D: ('sub %s,%s', 'dc'), 0x10: ('zacc', ''), 0x11: ('lacd %s', 'd'), 0x12: ('lacc %s', 'c'),
    0x13: ('cmpl', ''), 0x14: ('and %s,a', 'd'), 0x15: ('and %s,a', 'c'), 0x16: ('and %s,%s', 'dc'),
    0x17: ('or %s,a', 'd'), 0x18: ('or %s,a', 'c'), 0x19: ('or %s,%s', 'dc'), 0x1A: ('xor %s,a', 'd'),
    0x1B: ('xor %s,a', 'c'), 0x1C: ('xor %s,%s', 'dc'), 0x21: ('mpy %s,%s', 'dc'), 0x22: ('mpy %s,a', 'c'),
    0x23: ('mpy creg,%s', 'd'), 0x24: ('mac %s,%s', 'dc'), 0x25: ('mac a,%s', 'd'), 0x26: ('mac %s,a', 'c'),
    0x28: ('mpyu %s,%s', 'dc'), 0x29: ('macu %s,%s', 'dc'), 0x2A: ('macu a,%s', 'd'),
    0x2C: ('ampy %s,%s,a', 'dc'), 0x2D: ('amac %s,%s,a', 'dc'), 0x2E: ('macs %s,a', 'c'), 0x30: ('zmac', ''),
    0x31: ('lmhd %s', 'd'), 0x32: ('lmld %s', 'd'), 0x33: ('lmhc %s', 'c'), 0x34: ('sfml', ''),
    0x35: ('sfmr', ''), 0x38: ('wre %s,%s', 'dc'), 0x39: ('rde %s', 'c'),
}
CAT2_TEXTS = {
    0x01: ('sacc %s', 'c'), 0x02: ('sacd %s', 'd'), 0x03: ('smhd %s', 'd'), 0x04: ('smld %s', 'd'),
    0x05: ('smhc %s', 'c'), 0x06: ('slmh %s', 'd'), 0x07: ('slml %s', 'd'), 0x08: ('lcaa', ''),
    0x09: ('lira', ''), 0x0C: ('ld0t %s', 'd'), 0x0D: ('std1 %s', 'd'), 0x0E: ('ref', ''),
    0x0F: ('srbd %s', 'd'), 0x30: ('lpd %s', 'd'), 0x31: ('lpc %s', 'c'), 0x38: ('raov', ''),
    0x3A: ('rmov', ''), 0x3C: ('raom', ''), 0x3D: ('saom', ''), 0x40: ('rmom', ''), 0x41: ('smom', ''),
    0x42: ('incd', ''), 0x44: ('ldpk 0', ''), 0x45: ('ldpk 1', ''), 0x48: ('scrm 32', ''),
    0x49: ('scrm 16h', ''), 0x4A: ('scrm 16l', ''), 0x4B: ('scrm <3>', ''), 0x50: ('sfao 0', ''),
    0x51: ('sfao 7', ''), 0x54: ('sfai 0', ''), 0x55: ('sfai -1', ''), 0x58: ('sfma 0', ''),
    0x59: ('sfma 2', ''), 0x5A: ('sfma 4', ''), 0x5B: ('sfma -16', ''), 0x60: ('sfmo 0', ''),
    0x61: ('sfmo 2', ''), 0x62: ('sfmo 4', ''), 0x63: ('sfmo -8', ''),
}
for k, reg in enumerate(['si0_l', 'si0_r', 'si1_l', 'si1_r']):
    CAT2_TEXTS[0x10 + k] = ('dis %s,%%s' % reg, 'd')
    CAT2_TEXTS[0x14 + k] = ('dimh %s' % reg, '')
    CAT2_TEXTS[0x18 + k] = ('diml %s' % reg, '')
for k, reg in enumerate(['so0_l', 'so0_r', 'so1_l', 'so1_r']):
    CAT2_TEXTS[0x1C + k] = ('dos %s,%%s' % reg, 'd')
    CAT2_TEXTS[0x20 + k] = ('domh %s' % reg, '')
    CAT2_TEXTS[0x24 + k] = ('doml %s' % reg, '')
for k, n in enumerate(['48', '32', '24', '20', '16', '<5>', '<6>', '<7>']):
    CAT2_TEXTS[0x68 + k] = ('rnd ' + n, '')
CAT3_TEXTS = {0x10: 'rptk', 0x18: 'lcak', 0x20: 'lirk', 0x28: 'lbrk', 0x40: 'lcac', 0x48: 'b',
              0x50: 'bgz', 0x58: 'blz', 0x60: 'bnz', 0x70: 'bioz', 0x78: 'bv'}

OPERAND = r'([dc])(?:\(([0-9a-f]{2})\)|(\*\+)|(\*))'


def pattern(fmt):
    return re.compile('^' + re.escape(fmt).replace('%s', OPERAND) + '$')


PATTERNS = [(cat, code, pattern(fmt), kinds) for cat, table in (('c1', CAT1_TEXTS), ('c2', CAT2_TEXTS))
            for code, (fmt, kinds) in table.items()]


def parse_part(part):
    """(category, code, operands) of one text part; operands are (kind, form, address)"""
    m = re.match(r'^unk (c[123]) ([0-9a-f]{2})$', part)
    if m:
        return m.group(1), int(m.group(2), 16), []
    for cat, code, pat, kinds in PATTERNS:
        m = pat.match(part)
        if not m:
            continue
        groups = m.groups()
        ops = []
        for k in range(len(kinds)):
            letter, adr, inc, _ = groups[4 * k:4 * k + 4]
            form = 'direct' if adr else 'inc' if inc else 'plain'
            ops.append((letter, form, int(adr, 16) if adr else 0))
        if ''.join(o[0] for o in ops) == kinds:
            return cat, code, ops
    raise ValueError('no instruction "%s"' % part)


def assemble(text):
    """the word of one listing line"""
    if text == 'nop':
        return 0
    if text == 'idle':
        return cat3(0x08)
    m = re.match(r'^(\w+) ([0-9a-f]{2})$', text)
    if m and m.group(1) in CAT3_TEXTS.values():
        code = next(c for c, name in CAT3_TEXTS.items() if name == m.group(1))
        return cat3(code, int(m.group(2), 16))
    parts = text.split(' ; ')
    if len(parts) > 2:
        raise ValueError('more than two parts in "%s"' % text)
    c1 = c2 = 0
    ops = []
    for part in parts:
        cat, code, o = parse_part(part)
        if cat == 'c3':
            if len(parts) != 1:
                raise ValueError('a category 3 word stands alone: "%s"' % text)
            return 0x3F << 18 | (code & 0x7F) << 11
        if cat == 'c1':
            if part is not parts[0]:
                raise ValueError('category 1 comes first: "%s"' % text)
            c1 = code
        else:
            if len(parts) == 2 and part is parts[0]:
                raise ValueError('category 2 comes second: "%s"' % text)
            c2 = code
        ops += o
    w = (c1 & 0xFF) << 18 | (c2 & 0x7F) << 11
    direct = [o for o in ops if o[1] == 'direct']
    if direct:
        owner = direct[0][0]
        if any(o[0] == owner and o != direct[0] for o in ops):
            raise ValueError('one direct field, two uses: "%s"' % text)
        w |= 1 << 8 | direct[0][2]
    else:
        owner = 'c' if ops and all(o[0] == 'c' for o in ops) else 'd'
    if owner == 'c':
        w |= 1 << 10
    for letter, form, _ in ops:
        if form == 'inc':
            w |= 1 << 7 if letter == owner else 1 << 9
    # each operand kind must print one way in the whole word
    for letter in 'dc':
        forms = set(o[1] for o in ops if o[0] == letter)
        if len(forms) > 1:
            raise ValueError('%s printed two ways in "%s"' % (letter, text))
    return w


def word(cat1=0, cat2=0, coef=False, direct=False, inc=False, other_inc=False, adr=0):
    w = (cat1 & 0x3F) << 18 | (cat2 & 0x7F) << 11
    if coef:
        w |= 1 << 10
    if other_inc:
        w |= 1 << 9
    if direct:
        w |= 1 << 8 | (adr & 0xFF)
    elif inc:
        w |= 1 << 7
    return w


def cat3(code, imm=0):
    return 0x3F << 18 | (code & 0x7F) << 11 | (imm & 0xFF)


def main(args):
    if args == ['all']:
        for code in range(0x3F):
            print('cat1 %02x %06x' % (code, word(cat1=code, inc=True)))
        for code in range(0x80):
            print('cat2 %02x %06x' % (code, word(cat2=code, coef=True, inc=True)))
        for code in range(0x80):
            print('cat3 %02x %06x' % (code, cat3(code, 0x5A)))
        return
    if args == ['texts']:
        for line in sys.stdin:
            try:
                print('%06x' % assemble(line.rstrip('\n')))
            except ValueError as e:
                print('error: %s' % e)
        return
    fields = {}
    for a in args:
        k, v = a.split('=')
        fields[k] = int(v, 0)
    if 'cat3' in fields:
        print('%06x' % cat3(fields['cat3'], fields.get('adr', 0)))
        return
    print('%06x' % word(fields.get('cat1', 0), fields.get('cat2', 0), bool(fields.get('coef', 0)),
                        bool(fields.get('direct', 0)), bool(fields.get('inc', 0)),
                        bool(fields.get('other_inc', 0)), fields.get('adr', 0)))


if __name__ == '__main__':
    main(sys.argv[1:])
