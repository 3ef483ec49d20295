#!/usr/bin/env python3
"""ADSP-21xx assembler for test programs, in the disassembler's syntax.

    adsp_encode.py SOURCE IMAGE      assemble SOURCE (from address 0) to IMAGE,
                                     one 32-bit little-endian unit per word
    adsp_encode.py compare SOURCE    read "address<TAB>text" lines of a listing
                                     of SOURCE's image, report where they differ
    adsp_encode.py words             read one text per line and write the word
                                     it encodes to ("%06X"), or "error: ..."

Lines hold one instruction, "label:" or both; ";" starts a comment; ".org
VALUE" goes on at an address, the gap filled with NOP. Where the disassembler
writes "$%04X" a value is "$hex" or a label; counts and indices are decimal.
A text several encodings share takes the first that fits: a plain register
move for "AR = AX0", a load for "AX0 = $0010", the 16-bit load for group 0.
"""
import re
import sys

REG_GRP = [
    ['AX0', 'AX1', 'MX0', 'MX1', 'AY0', 'AY1', 'MY0', 'MY1', 'SI', 'SE', 'AR', 'MR0', 'MR1', 'MR2', 'SR0', 'SR1'],
    ['I0', 'I1', 'I2', 'I3', 'M0', 'M1', 'M2', 'M3', 'L0', 'L1', 'L2', 'L3', '??', '??', 'PMOVLAY', 'DMOVLAY'],
    ['I4', 'I5', 'I6', 'I7', 'M4', 'M5', 'M6', 'M7', 'L4', 'L5', 'L6', 'L7', '??', '??', '??', '??'],
    ['ASTAT', 'MSTAT', 'SSTAT', 'IMASK', 'ICNTL', 'CNTR', 'SB', 'PX', 'RX0', 'TX0', 'RX1', 'TX1', 'IFC',
     'OWRCNTR', '??', '??'],
]
REGISTER = {}
for _group, _names in enumerate(REG_GRP):
    for _number, _name in enumerate(_names):
        REGISTER.setdefault(_name, (_group, _number))
GROUP0 = {name: number for number, name in enumerate(REG_GRP[0])}

ALU_XOP = ['AX0', 'AX1', 'AR', 'MR0', 'MR1', 'MR2', 'SR0', 'SR1']
ALU_YOP = ['AY0', 'AY1', 'AF', '0']
ALU_DST = ['AR', 'AF', 'NONE']
MAC_XOP = ['MX0', 'MX1', 'AR', 'MR0', 'MR1', 'MR2', 'SR0', 'SR1']
MAC_YOP = ['MY0', 'MY1', 'MF', '0']
MAC_DST = ['MR', 'MF', 'NONE']
SHIFT_XOP = ['SI', '??', 'AR', 'MR0', 'MR1', 'MR2', 'SR0', 'SR1']
DUAL_XREG = ['AX0', 'AX1', 'MX0', 'MX1']
DUAL_YREG = ['AY0', 'AY1', 'MY0', 'MY1']

CONDITION = ['EQ', 'NE', 'GT', 'LE', 'LT', 'GE', 'AV', 'NOT AV', 'AC', 'NOT AC', 'NEG', 'POS', 'MV', 'NOT MV',
             'NOT CE']
DO_CONDITION = ['NE', 'EQ', 'LE', 'GT', 'GE', 'LT', 'NOT AV', 'AV', 'NOT AC', 'AC', 'POS', 'NEG', 'NOT MV', 'MV',
                'CE', 'FOREVER']
ALWAYS = 15

# (normal form, form with the constant-zero Y operand) per 5-bit operation code
MAC_FORM = {1: 'RND', 2: 'RND', 3: 'RND'}
ALUMAC_OP = [('', '')]
for _code in range(1, 16):
    _kind = MAC_FORM.get(_code, ['SS', 'SU', 'US', 'UU'][_code & 3])
    _text = ['%s = %s * %s', '%s = MR + %s * %s', '%s = MR - %s * %s'][0 if _code in (1, 4, 5, 6, 7) else
                                                                    1 if _code in (2, 8, 9, 10, 11) else 2]
    _text += ' (%s)' % _kind
    ALUMAC_OP.append((_text, '%s = 0' if _code == 4 else _text))
ALUMAC_OP += [
    ('!%s = %s', '%s = 0'), ('!%s = %s + 1', '%s = 1'), ('%s = %s + %s + C', None), ('%s = %s + %s', '%s = %s'),
    ('!%s = NOT %s', None), ('!%s = -%s', None), ('%s = %s - %s + C - 1', '%s = %s + C - 1'), ('%s = %s - %s', None),
    ('!%s = %s - 1', '%s = -1'), ('!%s = %s - %s', '%s = -%s'), ('!%s = %s - %s + C - 1', '%s = -%s + C - 1'),
    ('%s = NOT %s', None), ('%s = %s AND %s', None), ('%s = %s OR %s', None), ('%s = %s XOR %s', None),
    ('%s = ABS %s', None),
]
ALUMAC_OP = [(normal, normal if zero is None else zero) for normal, zero in ALUMAC_OP]
CONSTANTS = []
for _k in range(16):
    CONSTANTS += ['$%04X' % (1 << _k), '$%04X' % (0xffff - (1 << _k))]

SHIFT_NAME = ['LSHIFT %s (HI)', 'LSHIFT %s (LO)', 'ASHIFT %s (HI)', 'ASHIFT %s (LO)', 'NORM %s (HI)',
              'NORM %s (LO)']
SHIFT_OP = []
for _name in SHIFT_NAME:
    SHIFT_OP += ['SR = ' + _name, 'SR = SR OR ' + _name]
SHIFT_OP += ['SE = EXP %s (HI)', 'SE = EXP %s (HIX)', 'SE = EXP %s (LO)', 'SB = EXPADJ %s']

FLAGS = ['FLAG_OUT', 'FL0', 'FL1', 'FL2']
FLAG_CHANGE = {'TOGGLE': 1, 'RESET': 2, 'SET': 3}
# mode name, the bit of its two-bit field, in the order the listing writes them
MODES = [('SEC_REG', 4), ('BIT_REV', 6), ('AV_LATCH', 8), ('AR_SAT', 10), ('M_MODE', 12), ('TIMER', 14),
         ('G_MODE', 2)]
MODE_CHANGE = {'DIS': 2, 'ENA': 3}


class EncodeError(Exception):
    pass


def apply(fmt, dest, x, y):
    args = (dest, y, x) if fmt.startswith('!') else (dest, x, y)
    fmt = fmt.lstrip('!')
    return fmt % args[:fmt.count('%s')]


def operation_texts():
    """Each operation text with its fields: (code, x, y, dest, constant form, bits 4-7)."""
    texts = {}
    for code in range(1, 32):
        alu = code >= 16
        xops, yops, dsts = (ALU_XOP, ALU_YOP, ALU_DST) if alu else (MAC_XOP, MAC_YOP, MAC_DST)
        normal, zero = ALUMAC_OP[code]
        for dest in range(3 if alu else 2):
            for x in range(8):
                for y in range(4):
                    texts.setdefault(apply(zero if y == 3 else normal, dsts[dest], xops[x], yops[y]), []).append(
                        (code, x, y, dest, False, 0))
        for dest in range(2):
            for x in range(8):
                if alu:
                    for k in range(32):
                        text = apply(normal, dsts[dest], xops[x], CONSTANTS[k])
                        texts.setdefault(text, []).append((code, x, k >> 3, dest, True, 1 | (k & 7) << 1))
                else:
                    # the square: Y field 0 and bits 4-7 0001
                    texts.setdefault(apply(normal, dsts[dest], xops[x], xops[x]), []).append(
                        (code, x, 0, dest, True, 1))
    return texts


OPERATIONS = operation_texts()
SHIFTS = {}
for _code, _fmt in enumerate(SHIFT_OP):
    for _x, _xop in enumerate(SHIFT_XOP):
        SHIFTS.setdefault(_fmt % _xop, (_code, _x))

VALUE = r'(\$[0-9A-Fa-f]+|[A-Za-z_.][\w.]*)'
NUMBER = r'(-?[0-9]+)'
REG = r'(\S+)'
DAG = r'\(I([0-7]),M([0-7])\)'
# names that are never labels
RESERVED = set(REGISTER) | set(ALU_YOP + MAC_YOP + ALU_DST + MAC_DST + SHIFT_XOP)


def value_of(token, labels, bits):
    if token.startswith('$'):
        v = int(token[1:], 16)
    elif token in labels:
        v = labels[token]
    elif '?' in labels:
        v = 0  # a label still unknown on the first pass
    else:
        raise EncodeError('unknown label ' + token)
    if not 0 <= v < (1 << bits):
        raise EncodeError('%s does not fit %d bits' % (token, bits))
    return v


def group0(name):
    if name not in GROUP0:
        raise EncodeError('%s is not a data register' % name)
    return GROUP0[name]


def register(name):
    if name not in REGISTER:
        raise EncodeError('unknown register ' + name)
    return REGISTER[name]


def dag_fields(i, m, bank):
    """Bits 0-3 of a DAG transfer; bank 4 for I4-I7 with M4-M7, 0 for the others, None for either."""
    i, m = int(i), int(m)
    if (i >= 4) != (m >= 4) or (bank is not None and (i >= 4) != (bank == 4)):
        raise EncodeError('I%d with M%d is no DAG%s pair' % (i, m, '' if bank is None else '2' if bank else '1'))
    return (i & 3) << 2 | (m & 3), i >= 4


def operation(text, dests):
    """Bits 4-18 of a normal-form operation (none for an empty text), with the destinations allowed."""
    if text is None:
        return 0
    for code, x, y, dest, constant, _ in OPERATIONS.get(text, []):
        if not constant and dest in dests:
            return dest << 18 | code << 13 | y << 11 | x << 8
    raise EncodeError('no operation "%s" here' % text)


def transfer(text, op):
    """A DAG transfer, register move or nothing after an operation; None when the text is none of them."""
    m = re.fullmatch(REG + r' = (PM|DM)' + DAG, text)
    if m:
        reg, space, i, m_ = m.groups()
        writing = False
    else:
        m = re.fullmatch(r'(PM|DM)' + DAG + ' = ' + REG, text)
        if m:
            space, i, m_, reg = m.groups()
            writing = True
    if m:
        if space == 'PM':
            fields, _ = dag_fields(i, m_, 4)
            return (0x580000 if writing else 0x500000) | op | group0(reg) << 4 | fields
        fields, dag2 = dag_fields(i, m_, None)
        return (0x600000 | dag2 << 20 | writing << 19) | op | group0(reg) << 4 | fields
    m = re.fullmatch(REG + ' = ' + REG, text)
    if m and m.group(1) in GROUP0 and m.group(2) in GROUP0:
        return 0x280000 | op | GROUP0[m.group(1)] << 4 | GROUP0[m.group(2)]
    return None


def shift_transfer(code, x, text):
    base = code << 11 | x << 8
    m = re.fullmatch(REG + r' = (PM|DM)' + DAG, text) or re.fullmatch(r'(PM|DM)' + DAG + ' = ' + REG, text)
    if m:
        writing = text.startswith(('PM', 'DM'))
        space, i, m_, reg = m.groups() if writing else (m.group(2), m.group(3), m.group(4), m.group(1))
        fields, dag2 = dag_fields(i, m_, 4 if space == 'PM' else None)
        group = 0x11 if space == 'PM' else 0x13 if dag2 else 0x12
        return group << 16 | writing << 15 | base | group0(reg) << 4 | fields
    m = re.fullmatch(REG + ' = ' + REG, text)
    if not m:
        raise EncodeError('no transfer "%s" after a shift' % text)
    return 0x100000 | base | group0(m.group(1)) << 4 | group0(m.group(2))


def sequence(text, names, changes):
    """The bits of a run of "ACTION NAME" pairs in the listing's order, or None."""
    words = text.split()
    if len(words) % 2:
        return None
    bits, at = 0, 0
    for action, name in zip(words[0::2], words[1::2]):
        while at < len(names) and names[at][0] != name:
            at += 1
        if at == len(names) or action not in changes:
            return None
        bits |= changes[action] << names[at][1]
        at += 1
    return bits


def conditional(cond, rest, labels):
    """The forms a condition may lead; None when rest is none of them."""
    if rest == '':
        return 0x020000 | cond
    flags = sequence(rest, [(name, 4 + 2 * k) for k, name in enumerate(FLAGS)], FLAG_CHANGE)
    if flags is not None:
        return 0x020000 | flags | cond
    if rest in ('RTS', 'RTI'):
        return 0x0a0000 | (rest == 'RTI') << 4 | cond
    m = re.fullmatch(r'(JUMP|CALL) \(I([4-7])\)', rest)
    if m:
        return 0x0b0000 | (int(m.group(2)) - 4) << 6 | (m.group(1) == 'CALL') << 4 | cond
    m = re.fullmatch(r'(JUMP|CALL) ' + VALUE, rest)
    if m:
        return (0x1c0000 if m.group(1) == 'CALL' else 0x180000) | value_of(m.group(2), labels, 14) << 4 | cond
    if rest in SHIFTS:
        code, x = SHIFTS[rest]
        return 0x0e0000 | code << 11 | x << 8 | cond
    for code, x, y, dest, constant, low in OPERATIONS.get(rest, []):
        if dest < 2:
            return 0x200000 | dest << 18 | code << 13 | y << 11 | x << 8 | low << 4 | cond
    return None


def encode(text, labels=None):
    """The 24-bit word of one line's text."""
    labels = {} if labels is None else labels
    t = ' '.join(text.split())
    m = re.fullmatch(r'\?\?\? \(([0-9A-F]{6})\)', t)
    if m:
        return int(m.group(1), 16)
    fixed = {'NOP': 0x000000, 'IDLE': 0x028000, 'IF MV SAT MR': 0x050000}
    if t in fixed:
        return fixed[t]
    m = re.fullmatch(r'IF (NOT )?FLAG_IN (JUMP|CALL) ' + VALUE, t)
    if m:
        address = value_of(m.group(3), labels, 14)
        return (0x030000 | (address & 0xfff) << 4 | (address >> 12) << 2 | (m.group(1) is None) << 1
                | (m.group(2) == 'CALL'))
    m = re.fullmatch(r'DIVS (\S+),(\S+)', t)
    if m and m.group(1) in ALU_YOP and m.group(2) in ALU_XOP:
        return 0x060000 | ALU_YOP.index(m.group(1)) << 11 | ALU_XOP.index(m.group(2)) << 8
    m = re.fullmatch(r'DIVQ (\S+)', t)
    if m and m.group(1) in ALU_XOP:
        return 0x071000 | ALU_XOP.index(m.group(1)) << 8
    m = re.fullmatch(r'MODIFY ' + DAG, t)
    if m:
        fields, dag2 = dag_fields(m.group(1), m.group(2), None)
        return 0x090000 | dag2 << 4 | fields
    m = re.fullmatch(r'DO ' + VALUE + ' UNTIL (.+)', t)
    if m:
        if m.group(2) not in DO_CONDITION:
            raise EncodeError('unknown DO condition ' + m.group(2))
        return 0x140000 | value_of(m.group(1), labels, 14) << 4 | DO_CONDITION.index(m.group(2))
    m = re.fullmatch(REG + r' = IO\(' + VALUE + r'\)', t) or re.fullmatch(r'IO\(' + VALUE + r'\) = ' + REG, t)
    if m:
        writing = t.startswith('IO(')
        reg, address = (m.group(2), m.group(1)) if writing else m.groups()
        return 0x010000 | writing << 15 | value_of(address, labels, 11) << 4 | group0(reg)
    stack = re.fullmatch(r'(POP PC ?)?(POP LOOP ?)?(POP CNTR ?)?(PUSH STAT|POP STAT)?', t)
    if stack and t:
        return (0x040000 | bool(stack.group(1)) << 4 | bool(stack.group(2)) << 3 | bool(stack.group(3)) << 2
                | {None: 0, 'PUSH STAT': 2, 'POP STAT': 3}[stack.group(4)])
    modes = sequence(t, MODES, MODE_CHANGE)
    if modes is not None and t:
        return 0x0c0000 | modes

    m = re.fullmatch(r'IF (' + '|'.join(sorted(CONDITION, key=len, reverse=True)) + r')(?: (.*))?', t)
    if m:
        word = conditional(CONDITION.index(m.group(1)), m.group(2) or '', labels)
        if word is None:
            raise EncodeError('nothing conditional in "%s"' % t)
        return word

    parts = t.split(', ')
    m = re.fullmatch(r'(SR = (?:SR OR )?(?:LSHIFT|ASHIFT|NORM)) (\S+) BY ' + NUMBER + r' \((HI|LO)\)', t)
    if m:
        key = '%s %%s (%s)' % (m.group(1), m.group(4))
        count = int(m.group(3))
        if key not in SHIFT_OP or m.group(2) not in SHIFT_XOP or not -128 <= count <= 127:
            raise EncodeError('no shift "%s"' % t)
        return 0x0f0000 | SHIFT_OP.index(key) << 11 | SHIFT_XOP.index(m.group(2)) << 8 | (count & 0xff)
    if parts[0] in SHIFTS:
        code, x = SHIFTS[parts[0]]
        if len(parts) == 1:
            return 0x0e0000 | code << 11 | x << 8 | ALWAYS
        if len(parts) == 2:
            return shift_transfer(code, x, parts[1])
        raise EncodeError('too much after a shift in "%s"' % t)

    # x = DM(I0-3,M0-3), y = PM(I4-7,M4-7), after an operation or alone
    dual = [re.fullmatch(REG + r' = DM' + DAG, p) for p in parts[-2:]] if len(parts) >= 2 else None
    if dual and re.fullmatch(REG + r' = PM' + DAG, parts[-1]) and dual[0] and len(parts) <= 3:
        x = dual[0]
        y = re.fullmatch(REG + r' = PM' + DAG, parts[-1])
        xfields, _ = dag_fields(x.group(2), x.group(3), 0)
        yfields, _ = dag_fields(y.group(2), y.group(3), 4)
        if x.group(1) not in DUAL_XREG or y.group(1) not in DUAL_YREG:
            raise EncodeError('no dual read into %s and %s' % (x.group(1), y.group(1)))
        op = operation(parts[0] if len(parts) == 3 else None, (0,))
        return (0xc00000 | op | DUAL_YREG.index(y.group(1)) << 20 | DUAL_XREG.index(x.group(1)) << 18
                | yfields << 4 | xfields)
    if len(parts) == 2:
        word = transfer(parts[1], operation(parts[0], (0, 1)))
        if word is None:
            raise EncodeError('no transfer "%s" after an operation' % parts[1])
        return word
    if len(parts) != 1:
        raise EncodeError('no encoding for "%s"' % t)

    m = re.fullmatch(REG + r' = DM\(' + VALUE + r'\)', t) or re.fullmatch(r'DM\(' + VALUE + r'\) = ' + REG, t)
    if m:
        writing = t.startswith('DM(')
        reg, address = (m.group(2), m.group(1)) if writing else m.groups()
        group, number = register(reg)
        return 0x800000 | writing << 20 | group << 18 | value_of(address, labels, 14) << 4 | number
    m = re.fullmatch(r'DM' + DAG + ' = ' + VALUE, t)
    if m and m.group(3) not in GROUP0:
        fields, dag2 = dag_fields(m.group(1), m.group(2), None)
        return 0xa00000 | dag2 << 20 | value_of(m.group(3), labels, 16) << 4 | fields
    if '(' in t:
        word = transfer(t, 0)
        if word is not None:
            return word
    m = re.fullmatch(REG + ' = ' + REG, t)
    if m and m.group(1) in REGISTER and m.group(2) in REGISTER:
        (dgroup, dreg), (sgroup, sreg) = REGISTER[m.group(1)], REGISTER[m.group(2)]
        return 0x0d0000 | dgroup << 10 | sgroup << 8 | dreg << 4 | sreg
    m = re.fullmatch(REG + ' = ' + VALUE, t)
    if m and m.group(1) in REGISTER and m.group(2) not in RESERVED:
        group, number = REGISTER[m.group(1)]
        if group == 0:
            return 0x400000 | value_of(m.group(2), labels, 16) << 4 | number
        return 0x300000 | group << 18 | value_of(m.group(2), labels, 14) << 4 | number
    if t.startswith('NONE = ') and t in OPERATIONS:
        for code, x, y, dest, constant, _ in OPERATIONS[t]:
            if dest == 2:
                return 0x2a0000 | code << 13 | y << 11 | x << 8 | 0xaa
    word = conditional(ALWAYS, t, labels)
    if word is not None:
        return word
    raise EncodeError('no encoding for "%s"' % t)


def assemble(source, records=None):
    """The words from address 0; records, if given, gets (address, text, labels) per instruction."""
    # (line number, label or None, text or None); ";" starts a comment
    lines = [(number,) + re.fullmatch(r'(?:([A-Za-z_.][\w.]*):)?\s*(.*?)\s*', line.split(';', 1)[0]).groups()
             for number, line in enumerate(source.splitlines(), 1)]
    placed = {}
    for final in (False, True):
        labels = placed if final else {'?': 0}
        words, placed = [], {}
        for number, label, text in lines:
            try:
                if label:
                    if label in placed:
                        raise EncodeError('label %s twice' % label)
                    placed[label] = len(words)
                if not text:
                    continue
                m = re.fullmatch(r'\.org\s+' + VALUE, text)
                if m:
                    address = value_of(m.group(1), labels, 14)
                    if address < len(words):
                        raise EncodeError('.org %s goes back' % m.group(1))
                    words += [0] * (address - len(words))
                    continue
                if final and records is not None:
                    records.append((len(words), text, labels))
                words.append(encode(text, labels))
                if len(words) > 0x4000:
                    raise EncodeError('past the end of program memory')
            except EncodeError as error:
                raise EncodeError('line %d: %s' % (number, error))
    return words


TOKEN = r'\$[0-9A-Fa-f]+|-?[0-9]+|[A-Za-z_.][\w.]*|\S'


def normal(text, labels):
    """The text's tokens with every "$" value and label as a number."""
    out = []
    for token in re.findall(TOKEN, text):
        if token.startswith('$'):
            out.append(('$', int(token[1:], 16)))
        elif token in labels:
            out.append(('$', labels[token]))
        else:
            out.append(token)
    return out


def compare(source, stream):
    """The number of the source's instructions the "address<TAB>text" listing shows otherwise."""
    records = []
    assemble(source, records)
    listed = dict((int(address, 16), text) for address, _, text in
                  (line.rstrip('\n').partition('\t') for line in stream))
    wrong = [(address, text, listed.get(address)) for address, text, labels in records
             if normal(listed.get(address, ''), {}) != normal(text, labels) or address not in listed]
    for address, text, shown in wrong:
        print('%04x: "%s" listed as "%s"' % (address, text, shown))
    return len(wrong)


def main(argv):
    if len(argv) == 3 and argv[1] == 'compare':
        with open(argv[2]) as f:
            return 1 if compare(f.read(), sys.stdin) else 0
    if len(argv) == 2 and argv[1] == 'words':
        for line in sys.stdin:
            try:
                print('%06X' % encode(line.rstrip('\n')))
            except EncodeError as error:
                print('error: %s' % error)
        return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(argv[1]) as f:
            words = assemble(f.read())
    except EncodeError as error:
        sys.stderr.write('%s: %s\n' % (argv[1], error))
        return 1
    with open(argv[2], 'wb') as f:
        f.write(b''.join(w.to_bytes(4, 'little') for w in words))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
