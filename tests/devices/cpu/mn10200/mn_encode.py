#!/usr/bin/env python3
"""MN10200 assembler for test programs, in the disassembler's syntax.

    mn_encode.py SOURCE IMAGE      assemble SOURCE (origin 0x080000) to IMAGE
    mn_encode.py compare SOURCE    read "pc<TAB>text" lines of a listing of
                                   SOURCE's image and report where they differ
    mn_encode.py check             read "pc<TAB>hex bytes<TAB>text" lines and
                                   report every text whose encodings miss them

Lines hold one instruction, "label:" or both; ";" starts a comment; "dc.b"
takes byte values. Operands are "$hex", "-$hex", decimal or labels. Where a
text has several encodings (mov $5, d1 fits 1-, 2- and 3-byte immediates) the
shortest is written.
"""
import re
import sys

ORIGIN = 0x080000
REG = {'n': 0, 'm': 2, 'i': 4}
MNEMONIC_WORDS = {'d0', 'd1', 'd2', 'd3', 'a0', 'a1', 'a2', 'a3', 'mdr', 'psw'}

# (text with <n>/<m>/<i> register fields and <v> for the operand, fixed bytes,
# operand kind); register fields are added into the last fixed byte.
FORMS = []


def form(text, fixed, kind=None, same_nm=None):
    FORMS.append((text, fixed, kind, same_nm))


def forms_by_width(text, narrow, wide16, wide24, kinds):
    for fixed, kind in zip((narrow, wide16, wide24), kinds):
        if fixed is not None:
            form(text, fixed, kind)


form('mov d<n>, (a<m>)', [0x00])
form('movb d<n>, (a<m>)', [0x10])
form('mov (a<m>), d<n>', [0x20])
form('movbu (a<m>), d<n>', [0x30])
forms_by_width('mov d<n>, (<v>, a<m>)', [0x40], [0xf7, 0x80], [0xf4, 0x00], ('s8', 's16', 's24'))
forms_by_width('mov a<n>, (<v>, a<m>)', [0x50], [0xf7, 0xa0], [0xf4, 0x10], ('s8', 's16', 's24'))
forms_by_width('mov (<v>, a<m>), d<n>', [0x60], [0xf7, 0xc0], [0xf4, 0x80], ('s8', 's16', 's24'))
forms_by_width('mov (<v>, a<m>), a<n>', [0x70], [0xf7, 0xb0], [0xf4, 0xf0], ('s8', 's16', 's24'))
forms_by_width('movb d<n>, (<v>, a<m>)', [0xf5, 0x10], [0xf7, 0x90], [0xf4, 0x20], ('s8', 's16', 's24'))
forms_by_width('movx d<n>, (<v>, a<m>)', [0xf5, 0x50], [0xf7, 0x60], [0xf4, 0x30], ('s8', 's16', 's24'))
forms_by_width('movb (<v>, a<m>), d<n>', [0xf5, 0x20], [0xf7, 0xd0], [0xf4, 0xa0], ('s8', 's16', 's24'))
forms_by_width('movbu (<v>, a<m>), d<n>', [0xf5, 0x30], [0xf7, 0x50], [0xf4, 0x90], ('s8', 's16', 's24'))
forms_by_width('movx (<v>, a<m>), d<n>', [0xf5, 0x70], [0xf7, 0x70], [0xf4, 0xb0], ('s8', 's16', 's24'))
form('mov <v>, d<n>', [0x80], 's8', same_nm=True)
forms_by_width('mov <v>, d<n>', None, [0xf8], [0xf4, 0x70], (None, 's16', 's24'))
form('mov d<m>, d<n>', [0x80], same_nm=False)
form('add d<m>, d<n>', [0x90])
form('sub d<m>, d<n>', [0xa0])
for k, name in enumerate(('extx', 'extxu', 'extxb', 'extxbu')):
    form(name + ' d<n>', [0xb0 + 4 * k])
forms_by_width('mov d<n>, (<v>)', None, [0xc0], [0xf4, 0x40], (None, 'u16', 'u24'))
forms_by_width('movb d<n>, (<v>)', None, [0xc4], [0xf4, 0x44], (None, 'u16', 'u24'))
forms_by_width('mov (<v>), d<n>', None, [0xc8], [0xf4, 0xc0], (None, 'u16', 'u24'))
forms_by_width('movbu (<v>), d<n>', None, [0xcc], [0xf4, 0xc8], (None, 'u16', 'u24'))
form('movb (<v>), d<n>', [0xf4, 0xc4], 'u24')
forms_by_width('mov a<n>, (<v>)', None, [0xf7, 0x20], [0xf4, 0x50], (None, 'u16', 'u24'))
forms_by_width('mov (<v>), a<n>', None, [0xf7, 0x30], [0xf4, 0xd0], (None, 'u16', 'u24'))
forms_by_width('add <v>, a<n>', [0xd0], [0xf7, 0x08], [0xf4, 0x64], ('s8', 's16', 's24'))
forms_by_width('add <v>, d<n>', [0xd4], [0xf7, 0x18], [0xf4, 0x60], ('s8', 's16', 's24'))
forms_by_width('sub <v>, a<n>', None, [0xf7, 0x0c], [0xf4, 0x6c], (None, 's16', 's24'))
forms_by_width('sub <v>, d<n>', None, [0xf7, 0x1c], [0xf4, 0x68], (None, 's16', 's24'))
forms_by_width('cmp <v>, d<n>', [0xd8], [0xf7, 0x48], [0xf4, 0x78], ('s8', 's16', 's24'))
forms_by_width('cmp <v>, a<n>', None, [0xec], [0xf4, 0x7c], (None, 'u16', 'u24'))
# the listing spells the 16-bit form "move"
form('move <v>, a<n>', [0xdc], 'u16')
form('mov <v>, a<n>', [0xf4, 0x74], 'u24')
for k, name in enumerate(('blt', 'bgt', 'bge', 'ble', 'bcs', 'bhi', 'bcc', 'bls', 'beq', 'bne', 'bra')):
    form(name + ' <v>', [0xe0 + k], 'r8')
for k, name in enumerate(('bltx', 'bgtx', 'bgex', 'blex', 'bcsx', 'bhix', 'bccx', 'blsx', 'beqx', 'bnex')):
    form(name + ' <v>', [0xf5, 0xe0 + k], 'r8')
for k, name in enumerate(('bvcx', 'bvsx', 'bncx', 'bnsx')):
    form(name + ' <v>', [0xf5, 0xec + k], 'r8')
for k, name in enumerate(('bvc', 'bvs', 'bnc', 'bns')):
    form(name + ' <v>', [0xf5, 0xfc + k], 'r8')
form('rti', [0xeb])
form('nop', [0xf6])
form('rts', [0xfe])
form('jmp <v>', [0xfc], 'r16')
form('jmp <v>', [0xf4, 0xe0], 'r24')
form('jsr <v>', [0xfd], 'r16')
form('jsr <v>', [0xf4, 0xe1], 'r24')
form('jmp (a<m>)', [0xf0, 0x00])
form('jsr (a<m>)', [0xf0, 0x01])
form('bset d<n>, (a<m>)', [0xf0, 0x20])
form('bclr d<n>, (a<m>)', [0xf0, 0x30])
form('movb (d<i>, a<m>), d<n>', [0xf0, 0x40])
form('movbu (d<i>, a<m>), d<n>', [0xf0, 0x80])
form('movb d<n>, (d<i>, a<m>)', [0xf0, 0xc0])
form('mov (d<i>, a<m>), a<n>', [0xf1, 0x00])
form('mov (d<i>, a<m>), d<n>', [0xf1, 0x40])
form('mov a<n>, (d<i>, a<m>)', [0xf1, 0x80])
form('mov d<n>, (d<i>, a<m>)', [0xf1, 0xc0])
for base, text in ((0x00, 'add d<m>, a<n>'), (0x10, 'sub d<m>, a<n>'), (0x20, 'cmp d<m>, a<n>'),
                   (0x30, 'mov d<m>, a<n>'), (0x40, 'add a<m>, a<n>'), (0x50, 'sub a<m>, a<n>'),
                   (0x60, 'cmp a<m>, a<n>'), (0x70, 'mov a<m>, a<n>'), (0x80, 'addc d<m>, d<n>'),
                   (0x90, 'subc d<m>, d<n>'), (0xc0, 'add a<m>, d<n>'), (0xd0, 'sub a<m>, d<n>'),
                   (0xe0, 'cmp a<m>, d<n>'), (0xf0, 'mov a<m>, d<n>')):
    form(text, [0xf2, base])
for base, text in ((0x00, 'and d<m>, d<n>'), (0x10, 'or d<m>, d<n>'), (0x20, 'xor d<m>, d<n>'),
                   (0x30, 'rol d<n>'), (0x34, 'ror d<n>'), (0x38, 'asr d<n>'), (0x3c, 'lsr d<n>'),
                   (0x40, 'mul d<m>, d<n>'), (0x50, 'mulu d<m>, d<n>'), (0x60, 'divu d<m>, d<n>'),
                   (0x90, 'cmp d<m>, d<n>'), (0xc0, 'mov d<m>, mdr'), (0xc1, 'ext d<m>'),
                   (0xd0, 'mov d<m>, psw'), (0xe0, 'mov mdr, d<n>'), (0xe4, 'not d<n>'),
                   (0xf0, 'mov psw, d<n>')):
    form(text, [0xf3, base])
forms_by_width('and <v>, d<n>', [0xf5, 0x00], [0xf7, 0x00], None, ('u8', 'u16', None))
forms_by_width('btst <v>, d<n>', [0xf5, 0x04], [0xf7, 0x04], None, ('u8', 'u16', None))
forms_by_width('or <v>, d<n>', [0xf5, 0x08], [0xf7, 0x40], None, ('u8', 'u16', None))
form('xor <v>, d<n>', [0xf7, 0x4c], 'u16')
form('addnf <v>, a<n>', [0xf5, 0x0c], 's8')
form('and <v>, psw', [0xf7, 0x10], 'u16')
form('or <v>, psw', [0xf7, 0x14], 'u16')

VALUE = r'(?P<v>-?\$[0-9a-fA-F]+|-?[0-9]+|[A-Za-z_.][\w.]*)'
SIZE = {'s8': 1, 'u8': 1, 'r8': 1, 's16': 2, 'u16': 2, 'r16': 2, 's24': 3, 'u24': 3, 'r24': 3}


def pattern(text):
    out = ''
    for piece in re.split(r'(<[nmiv]>)', text):
        if piece == '<v>':
            out += VALUE
        elif piece in ('<n>', '<m>', '<i>'):
            out += '(?P<%s>[0-3])' % piece[1]
        else:
            out += re.escape(piece).replace(r'\ ', r'\s*').replace(',', r',\s*')
    return re.compile(out + r'$')


COMPILED = [(pattern(t), fixed, kind, same) for t, fixed, kind, same in FORMS]


class EncodeError(Exception):
    pass


def value_of(token, labels):
    if token is None:
        return None
    neg = token.startswith('-')
    body = token[1:] if neg else token
    if body.startswith('$'):
        v = int(body[1:], 16)
    elif body.isdigit():
        v = int(body)
    elif token in labels:
        return labels[token]
    elif labels is None or '?' in labels:
        return None  # a label still unknown on the first pass
    else:
        raise EncodeError('unknown label ' + token)
    return -v if neg else v


def operand_bytes(kind, v, pc, length):
    """The operand's little-endian bytes, or None when v does not fit."""
    size = SIZE[kind]
    bits = 8 * size
    if kind[0] == 'r':
        d = v - (pc + length)
        d = ((d + 0x800000) & 0xffffff) - 0x800000
        if size < 3 and not -(1 << (bits - 1)) <= d < (1 << (bits - 1)):
            return None
        v = d
    elif kind[0] == 's':
        low = -(1 << (bits - 1))
        high = (1 << bits) - 1 if size == 3 else (1 << (bits - 1)) - 1
        if not low <= v <= high:
            return None
    elif not 0 <= v < (1 << bits):
        return None
    v &= (1 << bits) - 1
    return [(v >> (8 * k)) & 0xff for k in range(size)]


def encodings(text, pc=ORIGIN, labels=None):
    """Every byte sequence the text names at pc, shortest first."""
    text = ' '.join(text.split())
    labels = {} if labels is None else labels
    if text.startswith('dc.b '):
        values = []
        for token in text[5:].replace(',', ' ').split():
            if not re.match(VALUE + '$', token):
                raise EncodeError('bad byte "%s"' % token)
            values.append((value_of(token, labels) or 0) & 0xff)
        return [values]
    found = []
    for regex, fixed, kind, same in COMPILED:
        match = regex.match(text)
        if not match:
            continue
        fields = {k: int(v) for k, v in match.groupdict().items() if k in REG and v is not None}
        if same is False and fields['n'] == fields['m']:
            continue
        if same:
            fields['m'] = fields['n']
        token = match.group('v') if kind else None
        if token is not None and token.lower() in MNEMONIC_WORDS:
            continue
        code = list(fixed)
        for name, value in fields.items():
            code[-1] |= value << REG[name]
        if kind:
            v = value_of(token, labels)
            if v is None:
                found.append(code + [0] * SIZE[kind])
                continue
            tail = operand_bytes(kind, v, pc, len(code) + SIZE[kind])
            if tail is None:
                continue
            code += tail
        found.append(code)
    if not found:
        raise EncodeError('no encoding for "%s"' % text)
    return sorted(found, key=len)


def parse(source):
    """(line number, label or None, instruction text or None) per line."""
    lines = []
    for number, line in enumerate(source.splitlines(), 1):
        line = line.split(';', 1)[0].strip()
        label = None
        match = re.match(r'([A-Za-z_.][\w.]*):\s*(.*)$', line)
        if match:
            label, line = match.group(1), match.group(2)
        lines.append((number, label, line or None))
    return lines


def assemble(source, origin=ORIGIN, records=None):
    """The image; records, if given, gets (pc, text, labels) per instruction."""
    lines = parse(source)
    labels = {'?': 0}
    for _ in range(8):
        pc = origin
        image = []
        placed = {}
        for number, label, text in lines:
            if label:
                if label in placed:
                    raise EncodeError('line %d: label %s twice' % (number, label))
                placed[label] = pc
            if text:
                try:
                    code = encodings(text, pc, labels)[0]
                except EncodeError as error:
                    raise EncodeError('line %d: %s' % (number, error))
                image += code
                pc += len(code)
        if '?' not in labels and placed == labels:
            if records is not None:
                pc = origin
                for _, _, text in lines:
                    if text:
                        records.append((pc, text, labels))
                        pc += len(encodings(text, pc, labels)[0])
            return bytes(image)
        labels = placed
    raise EncodeError('label addresses do not settle')


def check(stream):
    failures = 0
    for line in stream:
        pc, hexbytes, text = line.rstrip('\n').split('\t')
        code = [int(b, 16) for b in hexbytes.split()]
        try:
            options = encodings(text, int(pc, 16))
        except EncodeError as error:
            options = []
            print('%s %s: %s' % (pc, hexbytes, error))
        if code not in options:
            failures += 1
            print('%s %s "%s" encodes to %s' % (pc, hexbytes, text,
                  ', '.join(' '.join('%02x' % b for b in o) for o in options) or 'nothing'))
    return failures


def normal(text, labels):
    """Mnemonic and operands with every number and label as a 24-bit value."""
    out = []
    for match in re.finditer(VALUE + r'|[^\s\w$-]', ' '.join(text.split())):
        token = match.group(0)
        if token.lower() in MNEMONIC_WORDS or (not out and token[0].isalpha()):
            out.append(token.lower())
        elif re.match(VALUE + '$', token):
            out.append(value_of(token, labels) & 0xffffff)
        else:
            out.append(token)
    return out


def compare(source, stream):
    records = []
    assemble(source, records=records)
    listed = {}
    for line in stream:
        pc, text = line.rstrip('\n').split('\t')
        listed[int(pc, 16)] = text
    failures = 0
    for pc, text, labels in records:
        shown = listed.get(pc)
        if shown is None or normal(shown, {}) != normal(text, labels):
            failures += 1
            print('%06x: "%s" listed as "%s"' % (pc, text, shown))
    return failures


def main(argv):
    if len(argv) == 3 and argv[1] == 'compare':
        with open(argv[2]) as f:
            return 1 if compare(f.read(), sys.stdin) else 0
    if len(argv) == 2 and argv[1] == 'check':
        return 1 if check(sys.stdin) else 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(argv[1]) as f:
            image = assemble(f.read())
    except EncodeError as error:
        sys.stderr.write('%s: %s\n' % (argv[1], error))
        return 1
    with open(argv[2], 'wb') as f:
        f.write(image)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
