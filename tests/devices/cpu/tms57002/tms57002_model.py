#!/usr/bin/env python3
"""An independent model of the TMS57002 numbering and ALU micro-operations,
with exact integers.

  blocks            prints "category code first last" for every form
  alu               reads "N aacc aom dword cword macc_read" lines (hex),
                    prints "aacc aov mov" (hex) for each
  ops               reads lines of FIELDS (hex) for numbers 738-1655, runs
                    the number once and prints the OUT fields (hex)
  families          prints "category code axis..." for the families that
                    reach 738-1655
  numbers           reads "category code word st1 number" lines (hex but
                    the number) and prints every line whose number is not
                    the family's base + strides, then the numbers 738-1655
                    never met that are not listed as never decoded, then
                    "done"
  never             prints the never-decoded numbers of those families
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


M64 = 2 ** 64 - 1
M32 = 0xFFFFFFFF

# category 1 names beyond the ALU forms above, category 2 names by code
PRE_NAMES = {0x01: 'sacc', 0x02: 'sacd', 0x03: 'smhd', 0x05: 'smhc', 0x06: 'slmh', 0x07: 'slml',
             0x08: 'lcaa', 0x09: 'lira', 0x0E: 'ref', 0x0F: 'srbd', 0x10: 'dis', 0x11: 'dis',
             0x12: 'dis', 0x13: 'dis', 0x20: 'domh', 0x21: 'domh', 0x22: 'domh', 0x23: 'domh',
             0x31: 'lpc'}

# the st1 fields by name: (shift, width)
ST1 = {'aov': (0, 1), 'sfai': (1, 1), 'sfao': (2, 1), 'aom': (3, 1), 'mom': (5, 1), 'mov': (6, 1),
       'sfma': (7, 2), 'sfmo': (11, 2), 'rnd': (15, 3), 'crm': (18, 2), 'dbp': (20, 1)}
STI = {'idle': 0x20, 'xm_read': 0x40, 'xm_write': 0x80, 'branch': 0x100, 'host_out': 0x200}

# the mode words: code -> (field, value)
MODES = {0x3A: ('mov', 0), 0x3C: ('aom', 0), 0x3D: ('aom', 1), 0x40: ('mom', 0), 0x41: ('mom', 1),
         0x44: ('dbp', 0), 0x45: ('dbp', 1), 0x50: ('sfao', 0), 0x51: ('sfao', 1),
         0x54: ('sfai', 0), 0x55: ('sfai', 1)}
for k in range(4):
    MODES[0x48 + k] = ('crm', k)
    MODES[0x58 + k] = ('sfma', k)
    MODES[0x60 + k] = ('sfmo', k)
for k in range(8):
    MODES[0x68 + k] = ('rnd', k)

FIELDS = ['n', 'param', 'aacc', 'st1', 'sti', 'dword', 'cword', 'macc', 'macc_write', 'macc_read',
          'ca', 'id', 'pc', 'xrd', 'si']
OUT = ['aacc', 'st1', 'sti', 'macc', 'macc_write', 'creg', 'dword', 'cword', 'ca', 'id', 'pc',
       'rptc_next', 'so0', 'so1', 'so2', 'so3', 'xwr', 'xoa', 'xm_adr', 'host', 'hidx',
       'page', 'dadr', 'cadr']


def get(st1, name):
    shift, width = ST1[name]
    return (st1 >> shift) & ((1 << width) - 1)


def put(st1, name, value):
    shift, width = ST1[name]
    return st1 & ~(((1 << width) - 1) << shift) | (value << shift)


def guarded(macc, sfmo, mom):
    """the guarded MACC value, as a 64-bit pattern, and the overflow"""
    m = macc & M64
    lo = {0: 47, 1: 45, 2: 43}.get(sfmo)
    if lo is None or agree(m, lo):
        return m, False
    if mom:
        return (0xFFFF800000000000 if (m >> 51) & 1 else 0x7FFFFFFFFFFF), True
    return m, True


def sext52(v):
    return s(v, 52) & M64


def run(f):
    """one micro-operation on a state of the FIELDS, giving the OUT fields"""
    name, d = digits_of(f['n'])
    cat = next(r[0] for r in ROWS if r[4] <= f['n'] < r[4] + size(r[3]))
    code = next(r[1] for r in ROWS if r[4] <= f['n'] < r[4] + size(r[3]))
    if cat == 'pre':
        name = PRE_NAMES[code]
    o = {k: 0 for k in OUT}
    o.update(aacc=f['aacc'], st1=f['st1'], sti=f['sti'], macc=f['macc'], macc_write=f['macc_write'],
             dword=f['dword'], cword=f['cword'], ca=f['ca'], id=f['id'], pc=f['pc'], hidx=2)
    st1 = f['st1']
    param = f['param']
    cadr = f['ca'] if d['coef'] else param
    # the entries the test reads back: bases are 0, page 1 has 32 words
    o['page'] = d['dbp']
    o['dadr'] = (f['id'] if d['data'] else param) & (31 if d['dbp'] else 255)
    o['cadr'] = cadr
    aacc = s(f['aacc'], 32)
    a = s(aacc << 7, 32) if d['sfao'] else aacc
    word = f['dword']
    dv = s(word << 8, 32)
    if d['sfai']:
        dv >>= 1
    signed = s(word | 0xFF000000 if word & 0x800000 else word, 32)
    unsigned = word

    def cmem():
        c = f['cword']
        mode = get(st1, 'crm')
        if mode == 1:
            c &= 0xFFFF0000
        elif mode == 2:
            c = (c << 16) & M32
        return c

    cv = s(cmem(), 32)
    macc = s(f['macc'], 64)
    old = {0: macc, 1: macc * 4, 2: macc * 16, 3: macc >> 16}[d['sfma']]

    def store(r):
        nonlocal st1
        if -2 ** 31 <= r < 2 ** 31:
            o['aacc'] = r & M32
            return
        st1 |= 1
        if get(st1, 'aom'):
            o['aacc'] = 0x7FFFFFFF if r > 0 else 0x80000000
        else:
            o['aacc'] = r & M32

    def output():
        nonlocal st1
        r, over = mult_out(f['macc_read'], d['sfmo'], d['rnd'], d['mom'])
        if over:
            st1 |= 0x40
        return r

    if cat == 'cat1':
        if name == 'sub_dm':
            store(dv - (s(output(), 64) >> 16))
        elif name == 'sub_cm':
            store(cv - (s(output(), 64) >> 16))
        elif name == 'sub_dc':
            store(s(word << 8, 32) - cv)
        elif name == 'lacd':
            o['aacc'] = dv & M32
        elif name == 'lacc':
            o['aacc'] = cv & M32
        elif name in ('and_da', 'or_da', 'and_ca', 'or_ca', 'and_dc', 'or_dc'):
            x = {'da': aacc, 'ca': aacc, 'dc': dv}[name[-2:]]
            y = cv if name[-2:] != 'da' else dv
            o['aacc'] = (x & y if name.startswith('and') else x | y) & M32
        elif name in ('mpy_dc', 'mac_dc', 'macu_dc', 'mpyu_dc'):
            o['creg'] = cv & M32
            p = ((unsigned if 'u' in name else signed) * cv) >> 7
            o['macc'] = (p if name.startswith('mpy') else old + p) & M64
        elif name in ('mpy_ca', 'mac_ca', 'macs_ca'):
            o['creg'] = cv & M32
            p = (a * cv) >> (14 if name == 'macs_ca' else 15)
            o['macc'] = (p if name == 'mpy_ca' else old + p) & M64
        elif name in ('mac_ad', 'macu_ad'):
            o['creg'] = a & M32
            o['macc'] = (old + ((a * (unsigned if name == 'macu_ad' else signed)) >> 7)) & M64
        elif name in ('lmhd', 'lmld', 'lmhc'):
            if name == 'lmhd':
                v = s(word << 8, 32) * 65536
            elif name == 'lmld':
                v = (macc & ~0xFFFFFF) | word
            else:
                v = cv * 65536
            o['macc'] = o['macc_write'] = v & M64
        elif name == 'sfml':
            m = macc & M64
            o['macc'] = sext52(((m << 1) & 0x7FFFFFFFFFFFF) | (m & 0x8000000000000))
        elif name == 'sfmr':
            m = macc & M64
            o['macc'] = sext52((m >> 1) & 0x7FFFFFFFFFFFF | (m & 0x8000000000000))
        elif name in ('wre', 'rde'):
            if not f['sti'] & (STI['xm_read'] | STI['xm_write']):
                if name == 'wre':
                    o['xwr'] = word
                o['xoa'] = cmem()
                o['xm_adr'] = (o['xoa'] * 4) & 0xFFFF
                o['sti'] |= STI['xm_write' if name == 'wre' else 'xm_read']
        else:
            raise ValueError(name)
    elif cat == 'pre':
        if name == 'sacc':
            o['cword'] = a & M32
        elif name == 'sacd':
            o['dword'] = (a & M32) >> 8
        elif name in ('smhd', 'domh'):
            v = (s(output(), 64) >> 24) & 0xFFFFFF
            if name == 'smhd':
                o['dword'] = v
            else:
                o['so%d' % (code & 3)] = v
        elif name == 'smhc':
            o['cword'] = (s(output(), 64) >> 16) & M32
        elif name in ('slmh', 'slml'):
            g, over = guarded(f['macc_read'], d['sfmo'], d['mom'])
            if over:
                st1 |= 0x40
            o['dword'] = (s(g, 64) >> 24) & 0xFFFF00 if name == 'slmh' else (g & M32) >> 8
        elif name == 'lcaa':
            o['ca'] = (a & M32) >> 24
        elif name == 'lira':
            o['id'] = (a & M32) >> 24
        elif name == 'srbd':
            o['dword'] = f['xrd']
        elif name == 'dis':
            o['dword'] = f['si']
        elif name == 'lpc':
            if not f['sti'] & STI['host_out']:
                o['host'] = cmem()
                o['hidx'] = 0
                o['sti'] |= STI['host_out']
    elif cat == 'post':
        field, value = MODES[code]
        st1 = put(st1, field, value)
    else:
        branch = False
        if code == 0x08:
            o['sti'] |= STI['idle']
        elif code == 0x10:
            o['rptc_next'] = param
        elif code == 0x18:
            o['ca'] = param
        elif code == 0x20:
            o['id'] = param
        elif code == 0x40:
            if aacc >= 0:
                o['ca'] = param
        elif code == 0x48:
            branch = True
        elif code == 0x50:
            branch = aacc > 0
        elif code == 0x58:
            branch = aacc < 0
        elif code == 0x60:
            branch = aacc != 0
        elif code == 0x78:
            branch = bool(st1 & 1)
            st1 &= ~1
        if branch:
            o['pc'] = param
            o['sti'] |= STI['branch']
    o['st1'] = st1
    return o


# the families of 738-1655 as tabled: category, code, base, axes with strides, never decoded
FAMILIES = [
    ('cat1', 0x0B, 440, 'D1 I2 P4 M8 R32 S160', []),
    ('cat1', 0x0C, 760, 'C1 M2 R8 S40', []),
    ('cat1', 0x0D, 840, 'C1 D2 P4', [840, 844]),
    ('cat1', 0x11, 848, 'D1 I2 P4', []),
    ('cat1', 0x12, 856, 'C1', []),
    ('cat1', 0x14, 858, 'D1 I2 P4', []),
    ('cat1', 0x15, 866, 'C1', []),
    ('cat1', 0x16, 868, 'C1 D2 I4 P8', [868, 872, 876, 880]),
    ('cat1', 0x17, 884, 'D1 I2 P4', []),
    ('cat1', 0x18, 892, 'C1', []),
    ('cat1', 0x19, 894, 'C1 D2 I4 P8', [894, 898, 902, 906]),
    ('cat1', 0x21, 910, 'C1 D2 P4', [910, 914]),
    ('cat1', 0x22, 918, 'C1 O2', []),
    ('cat1', 0x24, 922, 'C1 D2 P4 A8', list(range(922, 951, 4))),
    ('cat1', 0x25, 954, 'D1 P2 O4 A8', []),
    ('cat1', 0x26, 986, 'C1 O2 A4', []),
    ('cat1', 0x28, 1002, 'C1 D2 P4', [1002, 1006]),
    ('cat1', 0x29, 1010, 'C1 D2 P4 A8', list(range(1010, 1039, 4))),
    ('cat1', 0x2A, 1042, 'D1 P2 O4 A8', []),
    ('cat1', 0x2E, 1074, 'C1 O2 A4', []),
    ('cat1', 0x31, 1090, 'D1 P2', []),
    ('cat1', 0x32, 1094, 'D1 P2', []),
    ('cat1', 0x33, 1098, 'C1', []),
    ('cat1', 0x34, 1100, '', []),
    ('cat1', 0x35, 1101, '', []),
    ('cat1', 0x38, 1102, 'C1 D2 P4', [1102, 1106]),
    ('cat1', 0x39, 1110, 'C1', []),
    ('cat2', 0x01, 1112, 'C1 O2', []),
    ('cat2', 0x02, 1116, 'D1 P2 O4', []),
    ('cat2', 0x03, 1124, 'D1 P2 M4 R16 S80', []),
    ('cat2', 0x05, 1284, 'C1 M2 R8 S40', []),
    ('cat2', 0x06, 1364, 'D1 P2 M4 S16', []),
    ('cat2', 0x07, 1396, 'D1 P2 M4 S16', []),
    ('cat2', 0x08, 1428, 'O1', []),
    ('cat2', 0x09, 1430, 'O1', []),
    ('cat2', 0x0E, 1432, '', []),
    ('cat2', 0x0F, 1433, 'D1 P2', []),
    ('cat2', 0x10, 1437, 'D1 P2', []),
    ('cat2', 0x11, 1441, 'D1 P2', []),
    ('cat2', 0x12, 1445, 'D1 P2', []),
    ('cat2', 0x13, 1449, 'D1 P2', []),
    ('cat2', 0x20, 1453, 'M1 R4 S20', []),
    ('cat2', 0x21, 1493, 'M1 R4 S20', []),
    ('cat2', 0x22, 1533, 'M1 R4 S20', []),
    ('cat2', 0x23, 1573, 'M1 R4 S20', []),
    ('cat2', 0x31, 1613, 'C1', []),
] + [('cat2', code, number, '', []) for number, code in enumerate(
    [0x3A, 0x3C, 0x3D, 0x40, 0x41, 0x44, 0x45, 0x48, 0x49, 0x4A, 0x4B, 0x50, 0x51, 0x54, 0x55,
     0x58, 0x59, 0x5A, 0x5B, 0x60, 0x61, 0x62, 0x63] + list(range(0x68, 0x70)), 1615)] + [
    ('cat3', code, number, '', []) for number, code in enumerate(
        [0x08, 0x10, 0x18, 0x20, 0x40, 0x48, 0x50, 0x58, 0x60, 0x78], 1646)]


def axis_value(axis, word, st1):
    coef_owns, direct = word & 0x400, word & 0x100
    if axis == 'C':
        return 0 if coef_owns and direct else 1
    if axis == 'D':
        return 0 if not coef_owns and direct else 1
    if axis == 'R':
        r = get(st1, 'rnd')
        return 0 if r > 4 else r
    return get(st1, {'P': 'dbp', 'I': 'sfai', 'O': 'sfao', 'A': 'sfma', 'M': 'sfmo', 'S': 'mom'}[axis])


def check_numbers(lines):
    family = {(cat, code): (base, axes.split()) for cat, code, base, axes, never in FAMILIES}
    never = set(n for f in FAMILIES for n in f[4])
    met = set()
    for line in lines:
        cat, code, word, st1, number = line.split()
        code, word, st1, number = int(code, 16), int(word, 16), int(st1, 16), int(number)
        base, axes = family[(cat, code)]
        want = base + sum(int(a[1:]) * axis_value(a[0], word, st1) for a in axes)
        if number != want:
            print('%s %02x %06x %06x: %d, not %d' % (cat, code, word, st1, number, want))
        met.add(number)
    for n in range(738, 1656):
        if (n in met) == (n in never):
            print('number %d %s' % (n, 'met though never decoded' if n in met else 'never met'))
    for n in met:
        if n > 1655:
            print('number %d past 1655' % n)
    print('done')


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
    elif mode == 'families':
        for cat, code, base, axes, never in FAMILIES:
            print(cat, '%02x' % code, ' '.join(a[0] for a in axes.split()))
    elif mode == 'numbers':
        check_numbers(sys.stdin)
    elif mode == 'never':
        print(' '.join(str(n) for f in FAMILIES for n in f[4]))
    elif mode == 'ops':
        for line in sys.stdin:
            f = dict(zip(FIELDS, [int(x, 16) for x in line.split()]))
            o = run(f)
            print(' '.join('%x' % o[k] for k in OUT))


if __name__ == '__main__':
    main()
