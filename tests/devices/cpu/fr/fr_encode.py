#!/usr/bin/env python3
"""An FR assembler of one line at a time, in the disassembler's own syntax.

Reads lines "PC<TAB>TEXT" (PC in hexadecimal) from standard input and writes,
for each, the instruction's 16-bit words in hexadecimal separated by blanks,
or "error: ..." when the text is no FR instruction. Built from the
instruction set's dispatch and field tables alone: upper byte, the i (bits
0-3) and j (bits 4-7) fields, the sign and scale of each displacement.
"""

import re
import sys


class EncodeError(Exception):
    pass


DEDICATED = {'TBR': 0, 'RP': 1, 'SSP': 2, 'USP': 3, 'MDH': 4, 'MDL': 5, 'reserved': 6}
CONDITIONS = ['BRA', 'BNO', 'BEQ', 'BNE', 'BC', 'BNC', 'BN', 'BP',
              'BV', 'BNV', 'BLT', 'BGE', 'BLE', 'BGT', 'BLS', 'BHI']


def number(text):
    negative = text.startswith('-')
    if negative:
        text = text[1:]
    value = int(text, 16) if text.lower().startswith('0x') else int(text, 10)
    return -value if negative else value


def split_operands(text):
    parts, depth, current = [], 0, ''
    i = 0
    while i < len(text):
        c = text[i]
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        if depth == 0 and text.startswith(', ', i):
            parts.append(current)
            current = ''
            i += 2
            continue
        current += c
        i += 1
    if current:
        parts.append(current)
    return parts


def operand(text):
    """One operand as (kind, value...)."""
    m = re.fullmatch(r'R(\d+)', text)
    if m:
        return ('reg', int(m.group(1)))
    m = re.fullmatch(r'CR(\d+)', text)
    if m:
        return ('creg', int(m.group(1)))
    if text == 'PS':
        return ('ps',)
    if text in DEDICATED:
        return ('rs', DEDICATED[text])
    m = re.fullmatch(r'@R(\d+)', text)
    if m:
        return ('ind', int(m.group(1)))
    m = re.fullmatch(r'@R(\d+)\+', text)
    if m:
        return ('postinc', int(m.group(1)))
    m = re.fullmatch(r'@-R(\d+)', text)
    if m:
        return ('predec', int(m.group(1)))
    m = re.fullmatch(r'#(-?(?:0x[0-9A-F]+|\d+))', text)
    if m:
        digits = m.group(1)
        width = len(digits) - 2 if digits.startswith('0x') else 0
        return ('imm', number(digits), width)
    m = re.fullmatch(r'@(0x[0-9A-F]+)', text)
    if m:
        return ('dir', number(m.group(1)))
    m = re.fullmatch(r'@\(R13, R(\d+)\)', text)
    if m:
        return ('r13idx', int(m.group(1)))
    m = re.fullmatch(r'@\(R15, (\d+)\)', text)
    if m:
        return ('r15disp', int(m.group(1)))
    m = re.fullmatch(r'@\(R14, (-?(?:0x[0-9A-F]+|\d+))\)', text)
    if m:
        return ('r14disp', number(m.group(1)))
    m = re.fullmatch(r'\(((?:R\d+(?:, R\d+)*)?)\)', text)
    if m:
        regs = [int(r[1:]) for r in m.group(1).split(', ')] if m.group(1) else []
        return ('list', regs)
    m = re.fullmatch(r'0x[0-9A-F]+', text)
    if m:
        return ('label', number(text))
    raise EncodeError('operand %r' % text)


def field(value, low, high, what):
    if not low <= value <= high:
        raise EncodeError('%s %d outside %d..%d' % (what, value, low, high))
    return value


def scaled(value, scale, low, high, what):
    if value % scale:
        raise EncodeError('%s %d not a multiple of %d' % (what, value, scale))
    return field(value // scale, low, high, what)


def ij(upper, j, i):
    return [(upper << 8) | (field(j, 0, 15, 'j') << 4) | field(i, 0, 15, 'i')]


def kinds(ops):
    return tuple(op[0] for op in ops)


def signed_byte(value, scale, what):
    return scaled(value, scale, -128, 127, what) & 0xff


def imm4(upper, ops):
    """ADDN/ADD/CMP #i4: j as is, or 16 - j with bit 8 set for negatives."""
    value = ops[0][1]
    if value >= 0:
        return ij(upper, field(value, 0, 15, 'i4'), ops[1][1])
    return ij(upper | 1, 16 - field(-value, 1, 16, 'i4'), ops[1][1])


def shift(upper, ops):
    count = field(ops[0][1], 0, 31, 'shift')
    return ij(upper | (count >> 4), count & 15, ops[1][1])


def register_list(upper, regs):
    base = 8 if upper & 1 else 0
    descending = upper & 2
    bits = 0
    for r in regs:
        k = base + 7 - r if descending else r - base
        bits |= 1 << field(k, 0, 7, 'register')
    return [(upper << 8) | bits]


def relative(pc, target, bits, what):
    offset = target - pc - 2
    if offset % 2:
        raise EncodeError('odd %s offset' % what)
    half = 1 << (bits - 1)
    return field(offset // 2, -half, half - 1, what) & ((1 << bits) - 1)


RR = {'AND': 0x82, 'MOV': 0x8B, 'OR': 0x92, 'EOR': 0x9A, 'ADDN': 0xA2, 'ADD': 0xA6, 'ADDC': 0xA7,
      'CMP': 0xAA, 'MULH': 0xAB, 'SUB': 0xAC, 'SUBC': 0xAD, 'SUBN': 0xAE, 'MUL': 0xAF,
      'LSR': 0xB2, 'LSL': 0xB6, 'ASR': 0xBA, 'MULUH': 0xBB, 'MULU': 0xBF}
RIND = {'AND': 0x84, 'ANDH': 0x85, 'ANDB': 0x86, 'OR': 0x94, 'ORH': 0x95, 'ORB': 0x96,
        'EOR': 0x9C, 'EORH': 0x9D, 'EORB': 0x9E}
BITOPS = {'BANDL': 0x80, 'BANDH': 0x81, 'BTSTL': 0x88, 'BTSTH': 0x89, 'BORL': 0x90, 'BORH': 0x91,
          'BEORL': 0x98, 'BEORH': 0x99}
IMM8 = {'ANDCCR': 0x83, 'STILM': 0x87, 'ORCCR': 0x93, 'INT': 0x1F}
ONE_REG = {'DIV0S': 0x9740, 'DIV0U': 0x9750, 'DIV1': 0x9760, 'DIV2': 0x9770, 'EXTSB': 0x9780,
           'EXTUB': 0x9790, 'EXTSH': 0x97A0, 'EXTUH': 0x97B0}
BARE = {'RET': 0x9720, 'RETI': 0x9730, 'RET:D': 0x9F20, 'INTE': 0x9F30, 'DIV3': 0x9F60,
        'DIV4S': 0x9F70, 'LEAVE': 0x9F90, 'NOP': 0x9FA0}
IMM4 = {'ADDN': 0xA0, 'ADD': 0xA4, 'CMP': 0xA8}
SHIFTS = {'LSR': 0xB0, 'LSL': 0xB4, 'ASR': 0xB8}
MULTIPLE = {'LDM0': 0x8C, 'LDM1': 0x8D, 'STM0': 0x8E, 'STM1': 0x8F}
COPROCESSOR = {'COPOP': (0xC, 'creg', 'creg'), 'COPLD': (0xD, 'reg', 'creg'),
               'COPST': (0xE, 'creg', 'reg'), 'COPSV': (0xF, 'creg', 'reg')}
# (address operand first or second, scale, upper byte by the other operand)
DIRECT = {
    'DMOV': (4, {('dir', 'r13'): 0x08, ('dir', 'predec15'): 0x0B, ('dir', 'postinc13'): 0x0C,
                 ('r13', 'dir'): 0x18, ('postinc15', 'dir'): 0x1B, ('postinc13', 'dir'): 0x1C}),
    'DMOVH': (2, {('dir', 'r13'): 0x09, ('dir', 'postinc13'): 0x0D,
                  ('r13', 'dir'): 0x19, ('postinc13', 'dir'): 0x1D}),
    'DMOVB': (1, {('dir', 'r13'): 0x0A, ('dir', 'postinc13'): 0x0E,
                  ('r13', 'dir'): 0x1A, ('postinc13', 'dir'): 0x1E}),
}
LOADS = {'LD': (0x00, 0x04, 0x20, 2), 'LDUH': (0x01, 0x05, 0x40, 1), 'LDUB': (0x02, 0x06, 0x60, 0)}
STORES = {'ST': (0x10, 0x14, 0x30, 2), 'STH': (0x11, 0x15, 0x50, 1), 'STB': (0x12, 0x16, 0x70, 0)}


def direct_kind(op):
    if op == ('reg', 13):
        return 'r13'
    if op[0] in ('postinc', 'predec') and op[1] in (13, 15):
        return op[0] + str(op[1])
    return op[0]


def fp_disp(upper, disp, scale_shift, i):
    value = signed_byte(disp, 1 << scale_shift, 'R14 displacement')
    return [(upper << 8) | (value << 4) | field(i, 0, 15, 'i')]


def encode(pc, text):
    mnemonic, _, rest = text.partition(' ')
    ops = [operand(o) for o in split_operands(rest.strip())] if rest.strip() else []
    k = kinds(ops)

    if not ops and mnemonic in BARE:
        return [BARE[mnemonic]]
    if mnemonic in CONDITIONS and k == ('label',):
        return [0xE000 | (CONDITIONS.index(mnemonic) << 8) | relative(pc, ops[0][1], 8, 'branch')]
    if mnemonic.endswith(':D') and mnemonic[:-2] in CONDITIONS and k == ('label',):
        return [0xF000 | (CONDITIONS.index(mnemonic[:-2]) << 8) | relative(pc, ops[0][1], 8, 'branch')]
    if mnemonic in ('CALL', 'CALL:D'):
        delayed = mnemonic == 'CALL:D'
        if k == ('label',):
            return [(0xD800 if delayed else 0xD000) | relative(pc, ops[0][1], 11, 'call')]
        if k == ('ind',):
            return ij(0x9F if delayed else 0x97, 1, ops[0][1])
    if mnemonic in ('JMP', 'JMP:D') and k == ('ind',):
        return ij(0x9F if mnemonic == 'JMP:D' else 0x97, 0, ops[0][1])
    if mnemonic in ONE_REG and k == ('reg',):
        return [ONE_REG[mnemonic] | field(ops[0][1], 0, 15, 'i')]
    if mnemonic in IMM8 and k == ('imm',):
        return [(IMM8[mnemonic] << 8) | field(ops[0][1], 0, 255, 'u8')]
    if mnemonic in BITOPS and k == ('imm', 'ind'):
        return ij(BITOPS[mnemonic], ops[0][1], ops[1][1])
    if mnemonic in IMM4 and k == ('imm', 'reg'):
        return imm4(IMM4[mnemonic], ops)
    if mnemonic in SHIFTS and k == ('imm', 'reg'):
        return shift(SHIFTS[mnemonic], ops)
    if mnemonic in RR and k == ('reg', 'reg'):
        return ij(RR[mnemonic], ops[0][1], ops[1][1])
    if mnemonic in RIND and k == ('reg', 'ind'):
        return ij(RIND[mnemonic], ops[0][1], ops[1][1])
    if mnemonic in MULTIPLE and k == ('list',):
        return register_list(MULTIPLE[mnemonic], ops[0][1])
    if mnemonic in COPROCESSOR and k[:2] == ('imm', 'imm') and len(ops) == 4:
        j, first, second = COPROCESSOR[mnemonic]
        if k[2:] != (first, second):
            raise EncodeError('coprocessor registers')
        command = field(ops[1][1], 0, 255, 'command')
        return [0x9F00 | (j << 4) | field(ops[0][1], 0, 15, 'channel'),
                (command << 8) | (field(ops[2][1], 0, 15, 'register') << 4) | field(ops[3][1], 0, 15, 'register')]
    if mnemonic in DIRECT and len(ops) == 2:
        scale, forms = DIRECT[mnemonic]
        shape = (direct_kind(ops[0]), direct_kind(ops[1]))
        if shape in forms:
            address = ops[0][1] if shape[0] == 'dir' else ops[1][1]
            return [(forms[shape] << 8) | scaled(address, scale, 0, 255, 'direct address')]
    if mnemonic == 'ENTER' and k == ('imm',):
        return [0x0F00 | scaled(ops[0][1], 4, 0, 255, 'frame')]
    if mnemonic == 'ADDSP' and k == ('imm',):
        return [0xA300 | signed_byte(ops[0][1], 4, 'stack adjustment')]
    if mnemonic == 'XCHB' and k == ('ind', 'reg'):
        return ij(0x8A, ops[0][1], ops[1][1])
    if mnemonic == 'LDRES' and k == ('postinc', 'imm'):
        return ij(0xBC, ops[1][1], ops[0][1])
    if mnemonic == 'STRES' and k == ('imm', 'postinc'):
        return ij(0xBD, ops[0][1], ops[1][1])
    if mnemonic == 'MOV':
        if k == ('reg', 'ps'):
            return ij(0x07, 1, ops[0][1])
        if k == ('ps', 'reg'):
            return ij(0x17, 1, ops[1][1])
        if k == ('reg', 'rs'):
            return ij(0xB3, ops[1][1], ops[0][1])
        if k == ('rs', 'reg'):
            return ij(0xB7, ops[0][1], ops[1][1])
    if mnemonic == 'LDI' and k == ('imm', 'reg'):
        value, width = ops[0][1], ops[0][2]
        i = field(ops[1][1], 0, 15, 'i')
        if width == 8:
            value &= 0xffffffff
            return [0x9F80 | i, value >> 16, value & 0xffff]
        if width == 5:
            field(value, 0, 0xFFFFF, 'i20')
            return [0x9B00 | ((value >> 16) << 4) | i, value & 0xffff]
        return [0xC000 | (field(value, 0, 255, 'i8') << 4) | i]
    if mnemonic in LOADS and len(ops) == 2:
        idx, ind, fp, scale_shift = LOADS[mnemonic]
        source, target = ops
        if target[0] == 'reg':
            if source[0] == 'r13idx':
                return ij(idx, source[1], target[1])
            if source[0] == 'ind':
                return ij(ind, source[1], target[1])
            if source[0] == 'r14disp':
                return fp_disp(fp, source[1], scale_shift, target[1])
        if mnemonic == 'LD':
            if source[0] == 'r15disp' and target[0] == 'reg':
                return ij(0x03, scaled(source[1], 4, 0, 15, 'R15 offset'), target[1])
            if source == ('postinc', 15):
                if target[0] == 'reg':
                    return ij(0x07, 0, target[1])
                if target[0] == 'rs':
                    return ij(0x07, 8, target[1])
                if target[0] == 'ps':
                    return [0x0790]
    if mnemonic in STORES and len(ops) == 2:
        idx, ind, fp, scale_shift = STORES[mnemonic]
        source, target = ops
        if source[0] == 'reg':
            if target[0] == 'r13idx':
                return ij(idx, target[1], source[1])
            if target[0] == 'ind':
                return ij(ind, target[1], source[1])
            if target[0] == 'r14disp':
                return fp_disp(fp, target[1], scale_shift, source[1])
        if mnemonic == 'ST':
            if target[0] == 'r15disp' and source[0] == 'reg':
                return ij(0x13, scaled(target[1], 4, 0, 15, 'R15 offset'), source[1])
            if target == ('predec', 15):
                if source[0] == 'reg':
                    return ij(0x17, 0, source[1])
                if source[0] == 'rs':
                    return ij(0x17, 8, source[1])
                if source[0] == 'ps':
                    return [0x1790]
    raise EncodeError('no form of %s takes %s' % (mnemonic, ', '.join(k) or 'nothing'))


def main():
    out = []
    for line in sys.stdin:
        line = line.rstrip('\n')
        if not line:
            continue
        pc_text, _, text = line.partition('\t')
        try:
            words = encode(int(pc_text, 16), text)
            out.append(' '.join('%04X' % w for w in words))
        except (EncodeError, ValueError) as error:
            out.append('error: %s' % error)
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
