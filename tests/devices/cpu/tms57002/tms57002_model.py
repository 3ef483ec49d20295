#!/usr/bin/env python3
"""An independent model of the TMS57002 numbering and ALU micro-operations,
with exact integers.

  blocks            prints "category code first last" for every form
  alu               reads "N aacc aom dword cword macc_read" lines (hex),
                    prints "aacc aov mov" (hex) for each
  words             reads "word st1" lines (hex), prints the entries the
                    word decodes to, "number,number,...;inc"
"""
import sys

# axes in their fixed order, with their digit counts
AXES = [('coef', 2), ('data', 2), ('sfai', 2), ('dbp', 2), ('sfao', 2),
        ('sfma', 4), ('sfmo', 4), ('rnd', 5), ('mom', 2)]

C, D = 'coef', 'data'
CAT1 = [
    (0x01, 'abs', ['sfao']), (0x02, 'neg', ['sfao']),
    (0x03, 'add_da', [D, 'dbp', 'sfao']), (0x04, 'add_ca', [C, 'sfao']),
    (0x05, 'add_dm', [D, 'sfai', 'dbp', 'sfmo', 'rnd', 'mom']),
    (0x06, 'add_cm', [C, 'sfmo', 'rnd', 'mom']), (0x07, 'add_dc', [C, D, 'dbp']),
    (0x09, 'sub_da', [D, 'dbp', 'sfao']), (0x0A, 'sub_ca', [C, 'sfao']),
    (0x0B, 'sub_dm', [D, 'sfai', 'dbp', 'sfmo', 'rnd', 'mom']),
    (0x0C, 'sub_cm', [C, 'sfmo', 'rnd', 'mom']), (0x0D, 'sub_dc', [C, D, 'dbp']),
    (0x11, 'lacd', [D, 'sfai', 'dbp']), (0x12, 'lacc', [C]),
    (0x14, 'and_da', [D, 'sfai', 'dbp']), (0x15, 'and_ca', [C]),
    (0x16, 'and_dc', [C, D, 'sfai', 'dbp']), (0x17, 'or_da', [D, 'sfai', 'dbp']),
    (0x18, 'or_ca', [C]), (0x19, 'or_dc', [C, D, 'sfai', 'dbp']),
    (0x21, 'mpy_dc', [C, D, 'dbp']), (0x22, 'mpy_ca', [C, 'sfao']),
    (0x24, 'mac_dc', [C, D, 'dbp', 'sfma']), (0x25, 'mac_ad', [D, 'dbp', 'sfao', 'sfma']),
    (0x26, 'mac_ca', [C, 'sfao', 'sfma']), (0x28, 'mpyu_dc', [C, D, 'dbp']),
    (0x29, 'macu_dc', [C, D, 'dbp', 'sfma']), (0x2A, 'macu_ad', [D, 'dbp', 'sfao', 'sfma']),
    (0x2E, 'macs_ca', [C, 'sfao', 'sfma']), (0x31, 'lmhd', [D, 'dbp']),
    (0x32, 'lmld', [D, 'dbp']), (0x33, 'lmhc', [C]), (0x34, 'sfml', []),
    (0x35, 'sfmr', []), (0x38, 'wre', [C, D, 'dbp']), (0x39, 'rde', [C]),
]
PRE = [
    (0x01, [C, 'sfao']), (0x02, [D, 'dbp', 'sfao']), (0x03, [D, 'dbp', 'sfmo', 'rnd', 'mom']),
    (0x05, [C, 'sfmo', 'rnd', 'mom']), (0x06, [D, 'dbp', 'sfmo', 'mom']),
    (0x07, [D, 'dbp', 'sfmo', 'mom']), (0x08, ['sfao']), (0x09, ['sfao']), (0x0E, []),
    (0x0F, [D, 'dbp']), (0x10, [D, 'dbp']), (0x11, [D, 'dbp']), (0x12, [D, 'dbp']),
    (0x13, [D, 'dbp']), (0x20, ['sfmo', 'rnd', 'mom']), (0x21, ['sfmo', 'rnd', 'mom']),
    (0x22, ['sfmo', 'rnd', 'mom']), (0x23, ['sfmo', 'rnd', 'mom']), (0x31, [C]),
]
POST = [0x3A, 0x3C, 0x3D, 0x40, 0x41, 0x44, 0x45, 0x48, 0x49, 0x4A, 0x4B, 0x50, 0x51,
        0x54, 0x55, 0x58, 0x59, 0x5A, 0x5B, 0x60, 0x61, 0x62, 0x63] + list(range(0x68, 0x70))
CAT3 = [0x08, 0x10, 0x18, 0x20, 0x40, 0x48, 0x50, 0x58, 0x60, 0x78]


def size(axes):
    n = 1
    for name, digits in AXES:
        if name in axes:
            n *= digits
    return n


def layout():
    rows = []
    n = 4
    for code, name, axes in CAT1:
        rows.append(('cat1', code, name, axes, n))
        n += size(axes)
    for code, axes in PRE:
        rows.append(('pre', code, 'pre', axes, n))
        n += size(axes)
    for code in POST:
        rows.append(('post', code, 'post', [], n))
        n += 1
    for code in CAT3:
        rows.append(('cat3', code, 'cat3', [], n))
        n += 1
    return rows


ROWS = layout()


def digits_of(number):
    for cat, code, name, axes, first in ROWS:
        if first <= number < first + size(axes):
            idx = number - first
            d = {}
            for axis, count in AXES:
                if axis in axes:
                    d[axis] = idx % count
                    idx //= count
                else:
                    d[axis] = 0
            return name, d
    raise ValueError(number)


def s(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


RND = {0: (0, 0), 1: (0x8000, 16), 2: (0x800000, 24), 3: (0x20000, 18), 4: (0x80000000, 32)}


def agree(v, lo):
    bits = (v >> lo) & ((1 << (52 - lo)) - 1)
    return bits == 0 or bits == (1 << (52 - lo)) - 1


def mult_out(macc, sfmo, rnd, mom):
    """the multiplier output, as a 64-bit pattern, and the overflow"""
    m = macc & (2 ** 64 - 1)
    if sfmo == 0:
        v, ok = m, agree(m, 47)
    elif sfmo == 1:
        v, ok = (m << 2), agree(m, 45)
    elif sfmo == 2:
        v, ok = (m << 4), agree(m, 43)
    else:
        v, ok = (s(m, 64) >> 8), True
    const, cleared = RND[rnd]
    r = (v + const) & (2 ** 64 - 1) & ~((1 << cleared) - 1)
    over = not ok or not agree(r, 47)
    if over and mom:
        r = 0xFFFF800000000000 if (r >> 51) & 1 else 0x7FFFFFFFFFFF
    return r, over


def alu(number, aacc, aom, dword, cword, macc):
    name, d = digits_of(number)
    aacc = s(aacc, 32)
    a = s(aacc << 7, 32) if d['sfao'] else aacc
    dv = s(dword << 8, 32)
    cv = s(cword, 32)
    aov = mov = 0
    if name == 'abs':
        if a >= 0:
            return a & 0xFFFFFFFF, 0, 0
        r = (-a) & 0xFFFFFFFF
        return r, 1 if r >> 31 else 0, 0
    if name == 'neg':
        r = -a
    elif name == 'add_da':
        r = dv + a
    elif name == 'sub_da':
        r = dv - a
    elif name == 'add_ca':
        r = cv + a
    elif name == 'sub_ca':
        r = cv - a
    elif name == 'add_dc':
        r = dv + cv
    elif name in ('add_dm', 'sub_dm', 'add_cm'):
        out, over = mult_out(macc, d['sfmo'], d['rnd'], d['mom'])
        mov = 1 if over else 0
        m = s(out, 64) >> 16
        x = cv if name == 'add_cm' else (dv >> 1 if d['sfai'] else dv)
        r = x - m if name == 'sub_dm' else m + x
    else:
        raise ValueError(name)
    if -2 ** 31 <= r < 2 ** 31:
        return r & 0xFFFFFFFF, aov, mov
    if aom:
        return (0x7FFFFFFF if r > 0 else 0x80000000), 1, mov
    return r & 0xFFFFFFFF, 1, mov


def main():
    mode = sys.argv[1]
    if mode == 'blocks':
        for cat, code, name, axes, first in ROWS:
            print(cat, '%02x' % code, first, first + size(axes) - 1)
    elif mode == 'alu':
        for line in sys.stdin:
            f = [int(x, 16) for x in line.split()]
            r, aov, mov = alu(*f)
            print('%x %d %d' % (r, aov, mov))


if __name__ == '__main__':
    main()
