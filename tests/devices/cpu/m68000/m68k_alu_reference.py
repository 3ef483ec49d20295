#!/usr/bin/env python3
"""Expected results and condition codes of the 680x0's additions,
subtractions, compares and negations, from the instructions' arithmetic on
Python integers (the carry and the overflow as the unbounded sum or
difference leaving the operand's range).

usage: m68k_alu_reference.py OUT
       m68k_alu_reference.py --program INC EXPECTED
       m68k_alu_reference.py --logic OUT
       m68k_alu_reference.py --shift OUT
       m68k_alu_reference.py --shift-reg OUT
       m68k_alu_reference.py --bcd OUT
       m68k_alu_reference.py --mul OUT
       m68k_alu_reference.py --bounds OUT
       m68k_alu_reference.py --div OUT
       m68k_alu_reference.py --bitfield OUT
       m68k_alu_reference.py --program-bcd INC EXPECTED
       m68k_alu_reference.py --program-long INC EXPECTED

Writes one case a line: "op size s d ccr_in result ccr_out", hexadecimal,
the condition codes as X N Z V C in bits 4-0. Every byte pair under both
values of X (and of Z, which the extended forms only clear) for ADD, ADDX,
SUB, SUBX, CMP, NEG and NEGX; words and longs over edge values and a fixed
random sample.

With --program, writes the data of programs_arith/arith_chains.s (its
operands, their places and the immediates it moves) as assembler source, and
what memory and the condition codes hold once it stops: "mem ADDRESS SIZE
VALUE" and "ccr ADDRESS VALUE" lines.

With --logic, the same lines for AND, OR and EOR: every byte pair, words
and longs over the edge values and a fixed random sample.

With --shift, "op s ccr_in result ccr_out" for the one-bit shifts and
rotates of a memory word, from a 17-bit register shifted a bit at a time:
edge words and a random sample, each under both values of X.

With --shift-reg, "op size s count ccr_in result ccr_out" for the shifts
and rotates of a data register by a count register (count its whole value,
of which the instruction takes bits 0-5): the same one-place steps at each
size, as many as the count; every byte and edge words and longs, with counts
0 to 64 and 0x41, under both values of X.

With --bcd, "op s d ccr_in result ccr_out written" for ABCD and SBCD over
every byte pair and NBCD (d 0) over every byte, each under both values of X
and of Z; written is 0 where the instruction writes nothing.

With --mul, "op s d ccr_in low high ccr_out" for MULU.W and MULS.W (d the
whole of Dn, low its new value) and for MULU.L and MULS.L with a 32-bit
(low into Dl) and a 64-bit product (high into Dh), over edge values and a
random sample.

With --bounds, "op reg lower upper ccr_in ccr_out trap" for CHK.W and CHK.L
(reg Dn, upper the bound) and CHK2 and CMP2 at each size against a data or
an address register (op cmp2_SIZE_d or _a, chk2_...), over edge values.

With --div, "op divisor high low ccr_in quotient_reg remainder_reg ccr_out
trap" for DIVU.W and DIVS.W (low the whole of Dn, quotient_reg its new
value) and DIVU.L and DIVS.L with a 32-bit dividend (low) or a 64-bit one
(high:low) into Dq and Dr, over edge values and a random sample. The word
forms' overflow keeps Dn, N and Z and clears C; DIVL's keeps C too. DIVS.W's
0x80000000 by -1 overflows like every quotient beyond 16 bits.

With --bitfield, "op dy dn offset width ccr_in dy_out dn_out ccr_out" for
the eight bit-field instructions on a data register Dy (dn the other
register: the source of BFINS, the destination of the extracts and BFFFO;
offset and width whole register values): the field taken one bit at a time
from bit 31 - offset down, wrapping past bit 0 to bit 31, over edge values,
every offset 0-31 and larger ones, and widths 0 to 33 and larger ones.

With --program-bcd and --program-long, the data and expected memory of
programs_arith/bcd_divide.s (packed-decimal strings, the division table and
its divisions by zero) and long_ops_020.s (MULL and DIVL in both widths, and
CHK2.W with its traps), as --program writes them.
"""
import os
import random
import sys

OPS = ('add', 'addx', 'sub', 'subx', 'cmp', 'neg', 'negx')
BITS = {1: 8, 2: 16, 4: 32}
EDGES = [0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0x8001, 0xffff, 0x10000,
         0x7fffffff, 0x80000000, 0x80000001, 0xfffffffe, 0xffffffff, 0x12345678]


def signed(v, n):
    return v - (1 << n) if v & (1 << (n - 1)) else v


def compute(op, size, s, d, ccr):
    """result and ccr_out for op over source s and destination d"""
    n = BITS[size]
    top = 1 << n
    x = (ccr >> 4) & 1 if op in ('addx', 'subx', 'negx') else 0
    if op in ('add', 'addx'):
        wide = d + s + x
        swide = signed(d, n) + signed(s, n) + x
    elif op in ('sub', 'subx', 'cmp'):
        wide = d - s - x
        swide = signed(d, n) - signed(s, n) - x
    else:
        wide = 0 - d - x
        swide = 0 - signed(d, n) - x
    r = wide % top
    carry = wide >= top or wide < 0
    overflow = not (-(top >> 1) <= swide < (top >> 1))
    negative = bool(r & (top >> 1))
    if op in ('addx', 'subx', 'negx'):
        zero = bool(ccr & 4) and r == 0
    else:
        zero = r == 0
    out_x = carry if op != 'cmp' else bool(ccr & 0x10)
    out = (out_x << 4) | (negative << 3) | (zero << 2) | (overflow << 1) | int(carry)
    return r, out


def logic(op, size, s, d, ccr):
    """result and ccr_out of AND, OR or EOR: X kept, V and C cleared"""
    n = BITS[size]
    if op == 'and':
        r = s & d
    elif op == 'or':
        r = s | d
    else:
        r = s ^ d
    r %= 1 << n
    return r, (ccr & 0x10) | ((r >> (n - 1)) << 3) | ((r == 0) << 2)


def logic_cases(path):
    rng = random.Random(0x4c4f)
    lines = []
    for op in ('and', 'or', 'eor'):
        pairs = [(1, s, d) for s in range(256) for d in range(256)]
        for size in (2, 4):
            values = sorted(set(v % (1 << BITS[size]) for v in EDGES))
            pairs += [(size, s, d) for s in values for d in values]
            pairs += [(size, rng.getrandbits(BITS[size]), rng.getrandbits(BITS[size])) for _ in range(300)]
        for size, s, d in pairs:
            ccr = rng.getrandbits(5)
            r, out = logic(op, size, s, d, ccr)
            lines.append('%s %d %x %x %x %x %x' % (op, size, s, d, ccr, r, out))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


SHIFTS = ('asr', 'asl', 'lsr', 'lsl', 'roxr', 'roxl', 'ror', 'rol')


def shift(op, s, ccr):
    """one-bit shift or rotate of the word s: result and ccr_out

    The word's bits stand in a list with a 17th place beside them: the bit
    that leaves the word goes there and becomes C (and X where the operation
    writes X); what enters at the other end is 0, the sign (ASR), the old X
    (ROXL, ROXR) or the leaving bit itself (ROL, ROR)."""
    x = (ccr >> 4) & 1
    bits = [(s >> k) & 1 for k in range(16)]  # bits[0] the least significant
    if op.endswith('l'):
        out = bits[15]
        enter = {'asl': 0, 'lsl': 0, 'roxl': x, 'rol': out}[op]
        bits = [enter] + bits[:15]
    else:
        out = bits[0]
        enter = {'asr': bits[15], 'lsr': 0, 'roxr': x, 'ror': out}[op]
        bits = bits[1:] + [enter]
    r = sum(b << k for k, b in enumerate(bits))
    c = out
    new_x = x if op in ('rol', 'ror') else out
    v = 1 if (op == 'asl' and ((s >> 15) & 1) != ((s >> 14) & 1)) else 0
    return r, (new_x << 4) | (bits[15] << 3) | ((r == 0) << 2) | (v << 1) | c


def shift_by(op, size, s, count, ccr):
    """op.size Dx,Dy: result and ccr_out, one place at a time

    Each step moves the bits of an n-bit register by one place, the leaving
    bit becoming C (and X, but for ROL and ROR); V is set once the top bit
    has changed at any step of ASL. A count of 0 moves nothing, clears C
    (ROXL and ROXR copy X into it) and V, and keeps X."""
    n = 8 * size
    top = 1 << (n - 1)
    x = (ccr >> 4) & 1
    c = x if op in ('roxl', 'roxr') else 0
    v = 0
    r = s
    for _ in range(count & 63):
        if op.endswith('l'):
            out = 1 if r & top else 0
            enter = {'asl': 0, 'lsl': 0, 'roxl': x, 'rol': out}[op]
            new = ((r << 1) & ((1 << n) - 1)) | enter
            if op == 'asl' and (new & top) != (r & top):
                v = 1
        else:
            out = r & 1
            enter = {'asr': 1 if r & top else 0, 'lsr': 0, 'roxr': x, 'ror': out}[op]
            new = (r >> 1) | (top if enter else 0)
        r = new
        c = out
        if op not in ('rol', 'ror'):
            x = out
    n_flag = 1 if r & top else 0
    return r, (x << 4) | (n_flag << 3) | ((r == 0) << 2) | (v << 1) | c


def shift_reg_cases(path):
    rng = random.Random(0x5352)
    counts = list(range(65)) + [0x41]
    lines = []
    for size in (1, 2, 4):
        mask = (1 << (8 * size)) - 1
        if size == 1:
            values = list(range(256))
        else:
            values = sorted(set(v & mask for v in EDGES) | {1 << (8 * size - 2), 3 << (8 * size - 2)})
        for op in SHIFTS:
            for s in values:
                for count in counts:
                    for x in (0, 1):
                        ccr = (x << 4) | rng.getrandbits(4)
                        r, out = shift_by(op, size, s, count, ccr)
                        lines.append('%s %d %x %x %x %x %x' % (op, size, s, count, ccr, r, out))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def shift_cases(path):
    rng = random.Random(0x5348)
    words = sorted(set(v & 0xffff for v in EDGES) | {0x4000, 0xc000, 0x8001, 0x3fff, 0xaaaa, 0x5555})
    words += [rng.getrandbits(16) for _ in range(300)]
    lines = []
    for op in SHIFTS:
        for s in words:
            for x in (0, 1):
                ccr = (x << 4) | rng.getrandbits(4)
                r, out = shift(op, s, ccr)
                lines.append('%s %x %x %x %x' % (op, s, ccr, r, out))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def bit7(v):
    # bit 7 of the two's complement, also of a negative value
    return (v % 256) >> 7


def bcd(op, s, d, ccr):
    """ABCD (D + S + X), SBCD (D - S - X) or NBCD (0 - S - X): result byte,
    ccr_out and whether the byte is written; Z only ever cleared"""
    x, z = (ccr >> 4) & 1, (ccr >> 2) & 1
    if op == 'abcd':
        low = (s & 0x0f) + (d & 0x0f) + x
        uncorrected = (s & 0xf0) + (d & 0xf0) + low
        r = uncorrected + (6 if low > 9 else 0)
        c = 1 if r > 0x9f else 0
        if c:
            r -= 0xa0
        v = 1 if bit7(uncorrected) == 0 and bit7(r) == 1 else 0
        r %= 256
        written = True
    elif op == 'sbcd':
        low = (d & 0x0f) - (s & 0x0f) - x
        uncorrected = (d & 0xf0) - (s & 0xf0) + low
        r1 = uncorrected - (6 if low < 0 else 0)
        c = 1 if r1 < 0 else 0
        r = (r1 % 256 + (0xa0 if uncorrected < 0 else 0)) % 256
        v = 1 if bit7(uncorrected) == 1 and bit7(r) == 0 else 0
        written = True
    else:
        if s + x == 0:
            return 0, z << 2, False
        if x == 0 and s & 0x0f == 0:
            r = (0xa0 - s) % 256
        else:
            r = (0x9a - s - x) % 256
        v = 1 if bit7(0 - s - x) == 1 and bit7(r) == 0 else 0
        c = 1
        written = True
    if r != 0:
        z = 0
    return r, (c << 4) | (bit7(r) << 3) | (z << 2) | (v << 1) | c, written


def bcd_cases(path):
    rng = random.Random(0xbcd)
    lines = []
    for op in ('abcd', 'sbcd', 'nbcd'):
        for s in range(256):
            for d in (range(256) if op != 'nbcd' else (0,)):
                for x in (0, 1):
                    for z in (0, 1):
                        ccr = (x << 4) | (z << 2) | (rng.getrandbits(2) << 0) | (rng.getrandbits(1) << 3)
                        r, out, written = bcd(op, s, d, ccr)
                        lines.append('%s %x %x %x %x %x %d' % (op, s, d, ccr, r, out, written))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


MULS = ('mulu_w', 'muls_w', 'mulu_l32', 'muls_l32', 'mulu_l64', 'muls_l64')


def mul(op, s, d, ccr):
    """the product of the source and Dn (its low word for .W): low and high
    32 bits and ccr_out; X kept, C cleared"""
    signed = op.startswith('muls')
    if op.endswith('_w'):
        a, b = s & 0xffff, d & 0xffff
        if signed:
            a, b = signed_of(a, 16), signed_of(b, 16)
        p = a * b
        low = p % (1 << 32)
        return low, 0, (ccr & 0x10) | ((low >> 31) << 3) | ((low == 0) << 2)
    a, b = (signed_of(s, 32), signed_of(d, 32)) if signed else (s, d)
    p = a * b
    low, high = p % (1 << 32), (p >> 32) % (1 << 32)
    if op.endswith('64'):
        n, z, v = (p % (1 << 64)) >> 63, p == 0, 0
    else:
        n, z = low >> 31, low == 0
        v = int(p != (signed_of(low, 32) if signed else low))
        high = 0
    return low, high, (ccr & 0x10) | (n << 3) | (z << 2) | (v << 1)


def signed_of(v, n):
    return v - (1 << n) if v >> (n - 1) else v


def mul_cases(path):
    rng = random.Random(0x4d55)
    lines = []
    for op in MULS:
        values = sorted(set(v % (1 << 32) for v in EDGES) | {0xffff7fff, 0x00018000, 0xfffffffd, 0x00010000})
        pairs = [(s, d) for s in values for d in values]
        pairs += [(rng.getrandbits(32), rng.getrandbits(32)) for _ in range(400)]
        for s, d in pairs:
            if op.endswith('_w'):
                s &= 0xffff
            ccr = rng.getrandbits(5)
            low, high, out = mul(op, s, d, ccr)
            lines.append('%s %x %x %x %x %x %x' % (op, s, d, ccr, low, high, out))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def chk(size, reg, bound, ccr):
    """CHK: ccr_out and whether it traps; X and (in bounds) N kept"""
    n = 8 * size
    value, limit = signed_of(reg % (1 << n), n), signed_of(bound % (1 << n), n)
    out = ccr & 0x18
    if value == 0:
        out |= 4
    if value < 0:
        return out | 8, True
    if value > limit:
        return out & ~8, True
    return out, False


def cmp2(size, address_register, reg, lower, upper, ccr):
    """CHK2 and CMP2: ccr_out and whether the value is out of bounds"""
    n = 8 * size
    signed = (lower >> (n - 1)) & 1
    lo = signed_of(lower, n) if signed else lower
    hi = signed_of(upper, n) if signed else upper
    if size == 4 or address_register:
        value = reg
        if size == 4 and signed:
            value = signed_of(reg, 32)
        elif size != 4:
            # all of An, against bounds as 32-bit values: compared signed
            value = signed_of(reg, 32)
            lo, hi = signed_of(lo % (1 << 32), 32), signed_of(hi % (1 << 32), 32)
    else:
        low = reg % (1 << n)
        value = signed_of(low, n) if signed else low
    out_of_bounds = value < lo or value > hi
    z = value == lo or value == hi
    return (ccr & 0x1a) | (z << 2) | int(out_of_bounds), out_of_bounds


def bound_cases(path):
    rng = random.Random(0xb0d)
    lines = []
    for size in (2, 4):
        values = sorted(set(v % (1 << (8 * size)) for v in EDGES) | {3, 5, (1 << (8 * size)) - 5})
        for reg in values:
            for bound in values:
                ccr = rng.getrandbits(5)
                hi_bits = rng.getrandbits(16) << 16 if size == 2 else 0
                out, trap = chk(size, reg | hi_bits, bound, ccr)
                lines.append('chk_%s %x 0 %x %x %x %d' % ('wl'[size // 4], reg | hi_bits, bound, ccr, out, trap))
    for size in (1, 2, 4):
        n = 8 * size
        bounds = sorted(set(v % (1 << n) for v in EDGES) | {0x10, 0x20, (1 << n) - 0x10, (1 << n) - 0x20})
        regs = sorted(set(v % (1 << 32) for v in EDGES) | {0x15, 0x115, 0xff15, 0xfff8, 0xfffffff8})
        for kind in ('d', 'a'):
            if size == 4 and kind == 'a':
                continue
            for lower in bounds:
                for upper in bounds[::3]:
                    for reg in regs[::2]:
                        ccr = rng.getrandbits(5)
                        out, trap = cmp2(size, kind == 'a', reg, lower, upper, ccr)
                        op = rng.choice(('cmp2', 'chk2'))
                        lines.append('%s_%s_%s %x %x %x %x %x %d' % (op, 'bwl'[size // 2], kind, reg, lower, upper, ccr, out, trap and op == 'chk2'))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def truncated(a, b):
    """quotient toward zero and the remainder with the dividend's sign"""
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return q, a - q * b


def div(op, divisor, high, low, ccr):
    """quotient register, remainder register, ccr_out, trap"""
    if divisor == 0:
        return low, high, ccr, True
    signed = op.startswith('divs')
    if op.endswith('_w'):
        d = signed_of(divisor & 0xffff, 16) if signed else divisor & 0xffff
        n = signed_of(low, 32) if signed else low
        q, r = truncated(n, d)
        fits = -0x8000 <= q <= 0x7fff if signed else q <= 0xffff
        if not fits:
            return low, high, (ccr & 0x1c) | 2, False
        reg = ((r % 0x10000) << 16) | (q % 0x10000)
        return reg, high, (ccr & 0x10) | (((q >> 15) & 1) << 3) | ((q % 0x10000 == 0) << 2), False
    wide = op.endswith('64')
    n = (high << 32) | low if wide else low
    if signed:
        n = signed_of(n, 64 if wide else 32)
        d = signed_of(divisor, 32)
    else:
        d = divisor
    q, r = truncated(n, d)
    fits = -(1 << 31) <= q < (1 << 31) if signed else q < (1 << 32)
    if not fits:
        return low, high, (ccr & 0x1d) | 2, False
    q32 = q % (1 << 32)
    return q32, r % (1 << 32), (ccr & 0x10) | ((q32 >> 31) << 3) | ((q32 == 0) << 2), False


def div_cases(path):
    rng = random.Random(0xd17)
    lines = []
    edges = sorted(set(v % (1 << 32) for v in EDGES) | {3, 7, 0xfffffff9, 0xfffffffd, 0x10000, 0x8000, 0xffff8000})
    for op in ('divu_w', 'divs_w', 'divu_l32', 'divs_l32', 'divu_l64', 'divs_l64'):
        cases = []
        for divisor in edges:
            for low in edges:
                high = 0
                if op.endswith('64'):
                    high = rng.choice((0, 1, 0x7fffffff, 0x80000000, 0xffffffff, rng.getrandbits(32)))
                cases.append((divisor, high, low))
        for _ in range(400):
            divisor = rng.getrandbits(rng.choice((4, 16, 32)))
            high = rng.getrandbits(rng.choice((1, 8, 32))) if op.endswith('64') else 0
            cases.append((divisor, high, rng.getrandbits(32)))
        # the most negative dividends by -1
        cases.append((0xffffffff, 0, 0x80000000))
        cases.append((0xffffffff, 0x80000000, 0))
        for divisor, high, low in cases:
            if op.endswith('_w'):
                divisor &= 0xffff
            if op.endswith('_w') or op.endswith('32'):
                high = rng.getrandbits(32)
            ccr = rng.getrandbits(5)
            q, r, out, trap = div(op, divisor, high, low, ccr)
            lines.append('%s %x %x %x %x %x %x %x %d' % (op, divisor, high, low, ccr, q, r, out, trap))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def ccr_in(index, x):
    # X as given; Z, N, V, C varied so that each is seen set and clear
    return (x << 4) | ((index & 1) << 2) | (((index >> 1) & 1) << 3) | (((index >> 2) & 1) << 1) | ((index >> 3) & 1)


def chain(op, size, count, a, b, rng):
    """the whole of an ADDX, SUBX or NEGX chain as one number of count parts,
    most significant first, after MOVE #4,CCR (X clear, Z set); a is the
    source, b the destination (NEGX: b alone)"""
    n = 8 * size * count
    top = 1 << n
    join = lambda parts: sum(v << (8 * size * (count - 1 - k)) for k, v in enumerate(parts))
    A, B = join(a), join(b)
    if op == 'add':
        wide, swide = B + A, signed(B, n) + signed(A, n)
    elif op == 'sub':
        wide, swide = B - A, signed(B, n) - signed(A, n)
    else:
        wide, swide = -B, -signed(B, n)
    r = wide % top
    carry = wide >= top or wide < 0
    overflow = not (-(top >> 1) <= swide < (top >> 1))
    ccr = (carry << 4) | (bool(r & (top >> 1)) << 3) | ((r == 0) << 2) | (overflow << 1) | int(carry)
    parts = [(r >> (8 * size * (count - 1 - k))) & ((1 << (8 * size)) - 1) for k in range(count)]
    return parts, ccr


def program(inc_path, expected_path):
    rng = random.Random(68000)
    directive = {1: '.byte', 2: '.word', 4: '.long'}
    inc = ['| written by m68k_alu_reference.py; linked at 0x2000', '\t.data']
    expected = []
    address = 0x2000

    def place(label, size, values):
        nonlocal address
        inc.append('%s:\t%s\t%s' % (label, directive[size], ', '.join('0x%x' % v for v in values)))
        at = address
        address += size * len(values)
        return at

    def rand(size, count):
        return [rng.getrandbits(8 * size) for _ in range(count)]

    sr = {}
    for label in ('sr_add_l', 'sr_sub_l', 'sr_neg_l', 'sr_add_w', 'sr_sub_b', 'sr_neg_w', 'sr_copy'):
        sr[label] = place(label, 2, [0])
    # the chains, with a carry that ripples through every part in the long add
    chains = [('add', 4, 4, 'mp_add_a', 'mp_add_b', 'sr_add_l', [0, 0, 0, 1], [0x7fffffff, 0xffffffff, 0xffffffff, 0xffffffff]),
              ('sub', 4, 4, 'mp_sub_a', 'mp_sub_b', 'sr_sub_l', rand(4, 4), rand(4, 4)),
              ('neg', 4, 4, None, 'mp_neg', 'sr_neg_l', None, [0, 0, 0x80000000, 0]),
              ('add', 2, 6, 'mp_addw_a', 'mp_addw_b', 'sr_add_w', rand(2, 6), rand(2, 6)),
              ('sub', 1, 8, 'mp_subb_a', 'mp_subb_b', 'sr_sub_b', rand(1, 8), rand(1, 8)),
              ('neg', 2, 3, None, 'mp_negw', 'sr_neg_w', None, rand(2, 3))]
    for op, size, count, a_label, b_label, sr_label, a, b in chains:
        if a_label:
            place(a_label, size, a)
        at = place(b_label, size, b)
        parts, ccr = chain(op, size, count, a or [0] * count, b, rng)
        for k, v in enumerate(parts):
            expected.append('mem %x %d %x' % (at + size * k, size, v))
        expected.append('ccr %x %x' % (sr[sr_label], ccr))
    # the copies: every word, long and byte arrives; the last byte sets N and
    # Z, V and C clear, X as MOVE #$10,CCR left it
    copies = [('w', 2, 14), ('l', 4, 8), ('b', 1, 8)]
    last = None
    for name, size, count in copies:
        values = rand(size, count)
        if name == 'b':
            values[-1] = 0x80
        place('copy_' + name, size, values)
        at = place('out_' + name, size, [0] * count)
        for k, v in enumerate(values):
            expected.append('mem %x %d %x' % (at + size * k, size, v))
        inc.append('\t.equ\tCOPY_%s%d, 0x%x' % (name.upper(), {'w': 8, 'l': 3, 'b': 6}[name], values[{'w': 8, 'l': 3, 'b': 6}[name]]))
        last = values[-1]
        if size == 1:
            inc.append('\t.even')
            address += address & 1
    expected.append('ccr %x %x' % (sr['sr_copy'], 0x10 | (bool(last & 0x80) << 3) | ((last == 0) << 2)))
    with open(inc_path, 'w') as f:
        f.write('\n'.join(inc) + '\n')
    with open(expected_path, 'w') as f:
        f.write('\n'.join(expected) + '\n')


class data_block:
    """assembler data from 0x2000 on, and the lines the test checks"""

    def __init__(self):
        self.inc = ['| written by m68k_alu_reference.py; linked at 0x2000', '\t.data']
        self.expected = []
        self.address = 0x2000

    def place(self, label, size, values):
        directive = {1: '.byte', 2: '.word', 4: '.long'}[size]
        self.inc.append('%s:\t%s\t%s' % (label, directive, ', '.join('0x%x' % v for v in values)))
        at = self.address
        self.address += size * len(values)
        if self.address & 1:
            self.inc.append('\t.even')
            self.address += 1
        return at

    def expect(self, at, size, values):
        for k, v in enumerate(values):
            self.expected.append('mem %x %d %x' % (at + size * k, size, v))

    def write(self, inc_path, expected_path):
        with open(inc_path, 'w') as f:
            f.write('\n'.join(self.inc) + '\n')
        with open(expected_path, 'w') as f:
            f.write('\n'.join(self.expected) + '\n')


def bcd_string(rng, count):
    return [rng.randrange(10) << 4 | rng.randrange(10) for _ in range(count)]


def bcd_chain(op, a, b):
    """b OP a over the strings, last byte first, X clear and Z set before"""
    ccr = 0x04
    out = list(b)
    for k in reversed(range(len(b))):
        out[k], ccr, _ = bcd(op, a[k], b[k], ccr)
    return out, ccr


def program_bcd(inc_path, expected_path):
    rng = random.Random(0xbcdd)
    block = data_block()
    count = 8
    block.inc.append('\t.equ\tBCD_BYTES, %d' % count)
    sr_add = block.place('sr_bcd_add', 2, [0])
    sr_sub = block.place('sr_bcd_sub', 2, [0])
    zero = block.place('zero_count', 2, [0])
    # the sum carries out of the top byte; the difference borrows through it
    a, b = bcd_string(rng, count), bcd_string(rng, count)
    a[0], b[0] = 0x63, 0x58
    c, d = bcd_string(rng, count), bcd_string(rng, count)
    c[0], d[0] = 0x71, 0x20
    block.place('bcd_a', 1, a)
    at = block.place('bcd_sum', 1, b)
    out, ccr = bcd_chain('abcd', a, b)
    block.expect(at, 1, out)
    block.expected.append('ccr %x %x' % (sr_add, ccr))
    block.place('bcd_c', 1, c)
    at = block.place('bcd_diff', 1, d)
    out, ccr = bcd_chain('sbcd', c, d)
    block.expect(at, 1, out)
    block.expected.append('ccr %x %x' % (sr_sub, ccr))
    # divisions: ordinary, by zero twice, overflowing, signed edges
    pairs = [(100000, 7), (0x12345678, 0), (7, 2), (0xfffffff9, 2), (0x10000, 1), (0x80000000, 0xffff),
             (0x8000, 1), (0xffff8000, 0xffff), (0, 0), (0x7fffffff, 0x7fff)]
    pairs += [(rng.getrandbits(32), rng.getrandbits(16)) for _ in range(6)]
    block.inc.append('\t.equ\tDIVISIONS, %d' % len(pairs))
    block.place('dividends', 4, [p[0] for p in pairs])
    block.place('divisors', 2, [p[1] for p in pairs])
    zeros = 0
    for op in ('divu_w', 'divs_w'):
        quotients, srs = [], []
        for dividend, divisor in pairs:
            q, _, out, trap = div(op, divisor, 0, dividend, 0x1f)
            zeros += trap
            quotients.append(q)
            srs.append(out)
        at = block.place('quotients_' + op[3], 4, [0] * len(pairs))
        block.expect(at, 4, quotients)
        at = block.place('srs_' + op[3], 2, [0] * len(pairs))
        block.expected += ['ccr %x %x' % (at + 2 * k, v) for k, v in enumerate(srs)]
    block.expect(zero, 2, [zeros])
    block.write(inc_path, expected_path)


def program_long(inc_path, expected_path):
    rng = random.Random(0x1020)
    block = data_block()
    # (high, low, source) for MULU.L 32-bit, MULS.L 64-bit, DIVUL.L and DIVS.L 64-bit
    rounds = [
        [(0xa5a5a5a5, 0x00010000, 0x00010000), (0, 0xffffffff, 2), (0x1234, 100, 7), (0x80000000, 0, 0xffffffff)],
        [(0, 0xffffffff, 0xffffffff), (0, 0x80000000, 0x80000000), (0, 0xfffffff9, 2), (0xffffffff, 0xfffffff8, 4)],
        [(0, 7, 0), (0, 0x7fffffff, 0x7fffffff), (0, 0xffffffff, 0x10), (1, 0, 1)],
    ]
    rounds += [[(rng.getrandbits(32), rng.getrandbits(32), rng.getrandbits(32)),
                (rng.getrandbits(32), rng.getrandbits(32), rng.getrandbits(32)),
                (rng.getrandbits(32), rng.getrandbits(32), rng.getrandbits(20) + 1),
                (rng.getrandbits(4), rng.getrandbits(32), rng.getrandbits(32))] for _ in range(3)]
    block.inc.append('\t.equ\tOPS_EACH, %d' % len(rounds))
    block.place('ops_in', 4, [v for r in rounds for t in r for v in t])
    outs, srs = [], []
    for r in rounds:
        for (high, low, source), op in zip(r, ('mulu_l32', 'muls_l64', 'divu_l32', 'divs_l64')):
            if op.startswith('mul'):
                lo, hi, ccr = mul(op, source, low, 0x10)
                dh = hi if op.endswith('64') else high
                outs += [lo, dh]
            else:
                # DIVUL.L: a 32-bit dividend, the remainder into D2
                q, rem, ccr, trap = div(op, source, high, low, 0x11)
                assert not trap
                outs += [q, rem]
            srs.append(ccr)
    at = block.place('ops_out', 4, [0] * len(outs))
    block.expect(at, 4, outs)
    at = block.place('ops_sr', 2, [0] * len(srs))
    block.expected += ['ccr %x %x' % (at + 2 * k, v) for k, v in enumerate(srs)]
    # CHK2.W: in, at either bound, below, above, signed, reversed
    checks = [(0x10, 0x20, 0x15), (0x10, 0x20, 0x10), (0x10, 0x20, 0x20), (0x10, 0x20, 0x0f), (0x10, 0x20, 0x21),
              (0xfff0, 0x0010, 0xfff8), (0x0010, 0xfff0, 0xfff8), (0x0020, 0x0010, 0x0015), (0x8000, 0x7fff, 0x1234)]
    block.inc.append('\t.equ\tCHECKS, %d' % len(checks))
    block.place('bounds', 2, [v for lo, hi, _ in checks for v in (lo, hi)])
    block.place('values', 2, [v for _, _, v in checks])
    traps, ccrs = 0, []
    for lo, hi, v in checks:
        ccr, out = cmp2(2, False, v, lo, hi, 0)
        traps += out
        ccrs.append(ccr)
    at = block.place('chk_sr', 2, [0] * len(checks))
    block.expected += ['ccr %x %x' % (at + 2 * k, v) for k, v in enumerate(ccrs)]
    at = block.place('trap_count', 2, [0])
    block.expect(at, 2, [traps])
    block.write(inc_path, expected_path)


BITFIELD_OPS = ('bftst', 'bfextu', 'bfchg', 'bfexts', 'bfclr', 'bfffo', 'bfset', 'bfins')


def bitfield(op, dy, dn, offset, width, ccr):
    """the field {offset:width} of dy, one bit at a time from its most
    significant bit: dy_out, dn_out and ccr_out; X kept, V and C cleared"""
    at = offset % 32
    w = (width - 1) % 32 + 1
    places = [31 - (at + i) % 32 for i in range(w)]
    field = [(dy >> p) & 1 for p in places]
    value = 0
    for b in field:
        value = value * 2 + b
    n, z = field[0], value == 0
    dy_out, dn_out = dy, dn
    if op == 'bfextu':
        dn_out = value
    elif op == 'bfexts':
        dn_out = (value - (1 << w) if n else value) % (1 << 32)
    elif op == 'bfffo':
        count = field.index(1) if 1 in field else w
        dn_out = at + count
    elif op in ('bfchg', 'bfclr', 'bfset', 'bfins'):
        inserted = [(dn >> (w - 1 - i)) & 1 for i in range(w)]
        for i, p in enumerate(places):
            bit = {'bfchg': field[i] ^ 1, 'bfclr': 0, 'bfset': 1, 'bfins': inserted[i]}[op]
            dy_out = (dy_out & ~(1 << p)) | (bit << p)
        if op == 'bfins':
            n, z = inserted[0], 1 not in inserted
    return dy_out, dn_out, (ccr & 0x10) | (n << 3) | (int(z) << 2)


def bitfield_cases(path):
    rng = random.Random(0xbf)
    lines = []
    values = [0, 0xffffffff, 0x80000001, 0x00100000, 0x00000080, 0x12345678]
    offsets = list(range(32)) + [35, 0x80000003, 0xffffffff]
    widths = list(range(34)) + [0x40, 0xffffffff]
    for op in BITFIELD_OPS:
        for dy in values + [rng.getrandbits(32) for _ in range(2)]:
            for offset in offsets:
                for width in widths:
                    dn = rng.choice((0, 0xffffffff, rng.getrandbits(32)))
                    ccr = rng.getrandbits(5)
                    dy_out, dn_out, out = bitfield(op, dy, dn, offset, width, ccr)
                    lines.append('%s %x %x %x %x %x %x %x %x' % (op, dy, dn, offset, width, ccr, dy_out, dn_out, out))
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == '--program-bcd':
        program_bcd(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) == 4 and sys.argv[1] == '--program-long':
        program_long(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) == 4 and sys.argv[1] == '--program':
        program(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--logic':
        logic_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--bitfield':
        bitfield_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--div':
        div_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--bounds':
        bound_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--mul':
        mul_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--bcd':
        bcd_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--shift-reg':
        shift_reg_cases(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--shift':
        shift_cases(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = []

    def case(op, size, s, d, ccr):
        r, out = compute(op, size, s, d, ccr)
        lines.append('%s %d %x %x %x %x %x' % (op, size, s, d, ccr, r, out))

    k = 0
    for op in OPS:
        sources = [0] if op in ('neg', 'negx') else range(256)
        for s in sources:
            for d in range(256):
                for x in (0, 1):
                    # both values of Z under each X for the extended forms
                    case(op, 1, s, d, ccr_in(k, x) | (4 if (op.endswith('x') and (s ^ d) & 1) else 0))
                    k += 1
    rng = random.Random(680)
    for size in (2, 4):
        mask = (1 << BITS[size]) - 1
        values = sorted(set(v & mask for v in EDGES))
        for op in OPS:
            sources = [0] if op in ('neg', 'negx') else values
            for s in sources:
                for d in values:
                    for x in (0, 1):
                        case(op, size, s, d, ccr_in(k, x) | (4 * x))
                        k += 1
            for _ in range(500):
                s = 0 if op in ('neg', 'negx') else rng.getrandbits(BITS[size])
                case(op, size, s, rng.getrandbits(BITS[size]), rng.getrandbits(5))
    with open(sys.argv[1] + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(sys.argv[1] + '.tmp', sys.argv[1])


main()
