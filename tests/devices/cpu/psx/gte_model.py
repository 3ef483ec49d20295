#!/usr/bin/env python3
"""A model of the geometry engine, in Python's exact integers, and a generator
of seeded random cases worked out by it.

  gte_model.py OUTPUT [SEED [CASES_PER_CODE]]

writes OUTPUT as a run of fixed-size records of little-endian 32-bit words:

  kind, argument, value, data registers[32], control registers[32] (before),
  result, data registers[32], control registers[32] (after)

kind 0 is a command (argument: the command word; result: 1 when the code is
defined); kinds 1-4 are one register access: 1 a data write, 2 a data read,
3 a control write, 4 a control read (argument: the register; value: what is
written; result: what a read returns). Exits non-zero when the model gets a
case worked by hand wrong, or when the cases missed a flag bit or a branch of
the division, so that a weakened generator shows.
"""
import random
import struct
import sys

MASK32 = 0xFFFFFFFF
MASK64 = (1 << 64) - 1
INT44_MAX = (1 << 43) - 1
INT44_MIN = -(1 << 43)
RECORD_WORDS = 3 + 64 + 1 + 64


def s16(value):
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def s32(value):
    value &= MASK32
    return value - (1 << 32) if value & 0x80000000 else value


def wrap44(value):
    value &= (1 << 44) - 1
    return value - (1 << 44) if value & (1 << 43) else value


def lo(word):
    return s16(word)


def hi(word):
    return s16(word >> 16)


def set_lo(word, value):
    return (word & 0xFFFF0000) | (value & 0xFFFF)


def set_hi(word, value):
    return (word & 0x0000FFFF) | ((value & 0xFFFF) << 16)


def shift_by_sf(value, sf):
    if sf > 0:
        return value >> 12
    if sf < 0:
        return value << 12
    return value


class Int44:
    """The accumulator: the value as summed so far and two sticky marks."""

    def __init__(self, value, positive=None, negative=None):
        self.value = value
        self.positive = value > INT44_MAX if positive is None else positive
        self.negative = value < INT44_MIN if negative is None else negative

    def __add__(self, x):
        total = wrap44(self.value + x)
        positive = self.positive or (total < 0 and self.value >= 0 and x >= 0)
        negative = self.negative or (total >= 0 and self.value < 0 and x < 0)
        return Int44(total, positive, negative)


def chain(first, *rest):
    acc = Int44(first)
    for term in rest:
        acc = acc + term
    return acc


def leading_zeros16(value):
    return 16 - value.bit_length()


RECIPROCALS = [max(0, (0x40000 // (i + 0x100) + 1) // 2 - 0x101) for i in range(257)]


def divide(n, d):
    if n >= 2 * d:
        return MASK32
    s = leading_zeros16(d)
    n <<= s
    d <<= s
    u = RECIPROCALS[(d - 0x7FC0) >> 7] + 0x101
    d2 = (s32(0x80 - d * u) >> 8) & 0x1FFFF
    d3 = (0x80 + d2 * u) >> 8
    return ((n * d3 + 0x8000) >> 16) & MASK32


# data registers
VXY0, VZ0, RGB, OTZ, IR0, IR1, IR2, IR3 = 0, 1, 6, 7, 8, 9, 10, 11
SXY0, SXY1, SXY2, SXYP, SZ0, SZ1, SZ2, SZ3 = 12, 13, 14, 15, 16, 17, 18, 19
RGB0, RGB1, RGB2, MAC0, MAC1, MAC2, MAC3 = 20, 21, 22, 24, 25, 26, 27
IRGB, ORGB, LZCS, LZCR = 28, 29, 30, 31
# control registers
TRX, RBK, RFC, OFX, OFY, H, DQA, DQB, ZSF3, ZSF4, FLAG = 5, 13, 21, 24, 25, 26, 27, 28, 29, 30, 31
ROTATION, LIGHT, LIGHT_COLOUR = 0, 8, 16

A_MASKS = ((0xC0000000, 0x88000000), (0xA0000000, 0x84000000), (0x90000000, 0x82000000))
B_MASKS = (0x81000000, 0x80800000, 0x00400000)
C_MASKS = (0x00200000, 0x00100000, 0x00080000)


def matrix(cr, base):
    """The nine signed elements of a packed matrix, rows first."""
    return [hi(cr[base + k // 2]) if k & 1 else lo(cr[base + k // 2]) for k in range(9)]


class Gte:
    def __init__(self, dr, cr):
        self.dr = list(dr)
        self.cr = list(cr)
        self.sf = 0
        self.mac = [0, 0, 0, 0]
        # for the generator's coverage: a quotient past 0x1FFFF without overflow
        self.quotient_limited = False

    def report(self, mask):
        self.cr[FLAG] |= mask

    # limiters

    def lim(self, value, high, low, mask):
        if value > high:
            self.report(mask)
            return high
        if value < low:
            self.report(mask)
            return low
        return value

    def a(self, i, acc):
        """A1-A3 for i 0-2."""
        self.mac[i + 1] = acc.value
        if acc.positive:
            self.report(A_MASKS[i][0])
        if acc.negative:
            self.report(A_MASKS[i][1])
        return shift_by_sf(acc.value, self.sf)

    def lm_b(self, i, value, lm):
        return self.lim(value, 0x7FFF, 0 if lm else -0x8000, B_MASKS[i])

    def lm_b3_sf(self, value, sf, lm):
        if not -0x8000 <= value >> 12 <= 0x7FFF:
            self.report(0x00400000)
        shifted = s32(shift_by_sf(value, sf))
        return max(0 if lm else -0x8000, min(0x7FFF, shifted))

    def lm_c(self, i, value):
        return self.lim(value, 0xFF, 0, C_MASKS[i])

    def lm_d(self, value, sf):
        return self.lim(s32(shift_by_sf(value, sf)), 0xFFFF, 0, 0x80040000)

    def lm_e(self, quotient):
        if quotient == MASK32:
            self.report(0x80020000)
            return 0x1FFFF
        self.quotient_limited |= quotient > 0x1FFFF
        return min(quotient, 0x1FFFF)

    def f(self, value):
        self.mac[0] = value
        if value > 0x7FFFFFFF:
            self.report(0x80010000)
        if value < -0x80000000:
            self.report(0x80008000)
        return value

    def lm_g(self, i, value):
        return self.lim(value, 0x3FF, -0x400, (0x80004000, 0x80002000)[i])

    def lm_h(self, value, sf):
        if (shift_by_sf(value, sf) & MASK64) > 0x1000:
            self.report(0x00001000)
        return max(0, min(0x1000, s32(value >> 12)))

    # register access

    def read_dr(self, reg):
        dr = self.dr
        if reg in (1, 3, 5, IR0, IR1, IR2, IR3):
            dr[reg] = s16(dr[reg]) & MASK32
        elif reg in (OTZ, SZ0, SZ1, SZ2, SZ3):
            dr[reg] &= 0xFFFF
        elif reg == SXYP:
            dr[reg] = dr[SXY2]
        elif reg in (IRGB, ORGB):
            packed = 0
            for i in range(3):
                packed |= max(0, min(31, lo(dr[IR1 + i]) >> 7)) << (5 * i)
            dr[reg] = packed
        return dr[reg]

    def write_dr(self, reg, value):
        dr = self.dr
        if reg == SXYP:
            dr[SXY0], dr[SXY1], dr[SXY2], dr[SXYP] = dr[SXY1], dr[SXY2], value, value
        elif reg == IRGB:
            for i in range(3):
                dr[IR1 + i] = set_lo(dr[IR1 + i], ((value >> (5 * i)) & 0x1F) << 7)
            dr[IRGB] = value
        elif reg == LZCS:
            dr[LZCS] = value
            top = value >> 31
            count = 0
            while count < 32 and (value >> (31 - count)) & 1 == top:
                count += 1
            dr[LZCR] = count
        elif reg != LZCR:
            dr[reg] = value

    def read_cr(self, reg):
        return self.cr[reg]

    def write_cr(self, reg, value):
        if reg in (4, 12, 20, H, DQA, ZSF3, ZSF4):
            value = s16(value) & MASK32
        elif reg == FLAG:
            value = (value & 0x7FFFF000) | (0x80000000 if value & 0x7F87E000 else 0)
        self.cr[reg] = value

    # shared steps

    def ir_from_mac(self, lm):
        for i in range(3):
            self.dr[IR1 + i] = set_lo(self.dr[IR1 + i], self.lm_b(i, s32(self.dr[MAC1 + i]), lm))

    def set_macs(self, accs):
        """MACi = Ai(acc) for already-formed accumulators, in order."""
        for i, acc in enumerate(accs):
            self.dr[MAC1 + i] = self.a(i, acc) & MASK32

    def vertex(self, n):
        return lo(self.dr[VXY0 + 2 * n]), hi(self.dr[VXY0 + 2 * n]), lo(self.dr[VZ0 + 2 * n])

    def ir(self):
        return [lo(self.dr[IR1 + i]) for i in range(3)]

    def light(self, n, lm):
        x, y, z = self.vertex(n)
        m = matrix(self.cr, LIGHT)
        for i in range(3):
            self.dr[MAC1 + i] = self.a(i, chain(m[3 * i] * x, m[3 * i + 1] * y, m[3 * i + 2] * z)) & MASK32
        self.ir_from_mac(lm)

    def light_colour(self, lm):
        ir = self.ir()
        m = matrix(self.cr, LIGHT_COLOUR)
        for i in range(3):
            acc = chain(s32(self.cr[RBK + i]) << 12, m[3 * i] * ir[0], m[3 * i + 1] * ir[1], m[3 * i + 2] * ir[2])
            self.dr[MAC1 + i] = self.a(i, acc) & MASK32
        self.ir_from_mac(lm)

    def colour(self, reg, i):
        return (self.dr[reg] >> (8 * i)) & 0xFF

    def colour_push(self):
        dr = self.dr
        dr[RGB0], dr[RGB1] = dr[RGB1], dr[RGB2]
        word = dr[RGB] & 0xFF000000
        for i in range(3):
            word |= self.lm_c(i, s32(dr[MAC1 + i]) >> 4) << (8 * i)
        dr[RGB2] = word

    def depth_cue(self, p, lm):
        ir0 = lo(self.dr[IR0])
        for i in range(3):
            t = s32(self.a(i, Int44((s32(self.cr[RFC + i]) << 12) - p[i])))
            u = self.lm_b(i, t, 0)
            self.dr[MAC1 + i] = self.a(i, Int44(p[i] + ir0 * u)) & MASK32
        self.ir_from_mac(lm)
        self.colour_push()

    def colour_times_ir(self):
        ir = self.ir()
        return [(self.colour(RGB, i) << 4) * ir[i] for i in range(3)]

    def colour_multiply(self, lm):
        self.set_macs([Int44(p) for p in self.colour_times_ir()])
        self.ir_from_mac(lm)
        self.colour_push()

    def perspective(self, n, lm, last):
        dr, cr = self.dr, self.cr
        x, y, z = self.vertex(n)
        r = matrix(cr, ROTATION)
        for i in range(3):
            acc = chain(s32(cr[TRX + i]) << 12, r[3 * i] * x, r[3 * i + 1] * y, r[3 * i + 2] * z)
            dr[MAC1 + i] = self.a(i, acc) & MASK32
        ir1 = self.lm_b(0, s32(dr[MAC1]), lm)
        ir2 = self.lm_b(1, s32(dr[MAC2]), lm)
        dr[IR1] = set_lo(dr[IR1], ir1)
        dr[IR2] = set_lo(dr[IR2], ir2)
        dr[IR3] = set_lo(dr[IR3], self.lm_b3_sf(self.mac[3], self.sf, lm))
        for k in range(3):
            dr[SZ0 + k] = set_lo(dr[SZ0 + k], dr[SZ1 + k])
        sz3 = self.lm_d(self.mac[3], 1)
        dr[SZ3] = set_lo(dr[SZ3], sz3)
        q = self.lm_e(divide(cr[H] & 0xFFFF, sz3))
        dr[SXY0], dr[SXY1] = dr[SXY1], dr[SXY2]
        dr[SXY2] = set_lo(dr[SXY2], self.lm_g(0, self.f(s32(cr[OFX]) + ir1 * q) >> 16))
        dr[SXY2] = set_hi(dr[SXY2], self.lm_g(1, self.f(s32(cr[OFY]) + ir2 * q) >> 16))
        if last:
            dr[MAC0] = self.f(s32(cr[DQB]) + lo(cr[DQA]) * q) & MASK32
            dr[IR0] = set_lo(dr[IR0], self.lm_h(self.mac[0], 1))

    def mvmva(self, command, lm):
        dr, cr = self.dr, self.cr
        mx, v, cv = (command >> 17) & 3, (command >> 15) & 3, (command >> 13) & 3
        if mx == 3:
            r = (self.colour(RGB, 0)) << 4
            r13, r22 = lo(cr[1]), lo(cr[2])
            m = [-r, r, lo(dr[IR0]), r13, r13, r13, r22, r22, r22]
        else:
            m = matrix(cr, (ROTATION, LIGHT, LIGHT_COLOUR)[mx])
        x, y, z = self.ir() if v == 3 else self.vertex(v)
        if cv == 2:
            for i in range(3):
                dr[MAC1 + i] = self.a(i, chain(m[3 * i + 1] * y, m[3 * i + 2] * z)) & MASK32
                dropped = self.a(i, Int44((s32(cr[RFC + i]) << 12) + m[3 * i] * x))
                self.lm_b(i, s32(dropped), 0)
        else:
            t = [0, 0, 0] if cv == 3 else [s32(cr[(TRX, RBK)[cv] + i]) << 12 for i in range(3)]
            for i in range(3):
                acc = chain(t[i], m[3 * i] * x, m[3 * i + 1] * y, m[3 * i + 2] * z)
                dr[MAC1 + i] = self.a(i, acc) & MASK32
        self.ir_from_mac(lm)

    # commands

    def docop2(self, command):
        self.sf = (command >> 19) & 1
        lm = (command >> 10) & 1
        self.cr[FLAG] = 0
        code = command & 0x3F
        dr, cr = self.dr, self.cr
        if code in (0x00, 0x01):
            self.perspective(0, lm, True)
        elif code == 0x06:
            sx = [lo(dr[SXY0 + k]) for k in range(3)]
            sy = [hi(dr[SXY0 + k]) for k in range(3)]
            area = (sx[0] * sy[1] + sx[1] * sy[2] + sx[2] * sy[0]
                    - sx[0] * sy[2] - sx[1] * sy[0] - sx[2] * sy[1])
            dr[MAC0] = self.f(area) & MASK32
        elif code == 0x0C:
            d1, d2, d3 = lo(cr[0]), lo(cr[2]), lo(cr[4])
            ir1, ir2, ir3 = self.ir()
            self.set_macs([Int44(d2 * ir3 - d3 * ir2), Int44(d3 * ir1 - d1 * ir3), Int44(d1 * ir2 - d2 * ir1)])
            self.ir_from_mac(lm)
        elif code == 0x10:
            self.depth_cue([self.colour(RGB, i) << 16 for i in range(3)], lm)
        elif code == 0x11:
            self.depth_cue([value << 12 for value in self.ir()], lm)
        elif code == 0x12:
            self.mvmva(command, lm)
        elif code in (0x13, 0x16):
            for n in range(1 if code == 0x13 else 3):
                self.light(n, lm)
                self.light_colour(lm)
                self.depth_cue(self.colour_times_ir(), lm)
        elif code == 0x14:
            self.light_colour(lm)
            self.depth_cue(self.colour_times_ir(), lm)
        elif code in (0x1A, 0x29):
            self.depth_cue(self.colour_times_ir(), lm)
        elif code in (0x1B, 0x3F):
            for n in range(1 if code == 0x1B else 3):
                self.light(n, lm)
                self.light_colour(lm)
                self.colour_multiply(lm)
        elif code == 0x1C:
            self.light_colour(lm)
            self.colour_multiply(lm)
        elif code in (0x1E, 0x20):
            for n in range(1 if code == 0x1E else 3):
                self.light(n, lm)
                self.light_colour(lm)
                self.colour_push()
        elif code == 0x28:
            self.set_macs([Int44(value * value) for value in self.ir()])
            self.ir_from_mac(lm)
        elif code == 0x2A:
            for _ in range(3):
                self.depth_cue([self.colour(RGB0, i) << 16 for i in range(3)], lm)
        elif code in (0x2D, 0x2E):
            first, scale = (SZ1, ZSF3) if code == 0x2D else (SZ0, ZSF4)
            total = sum(dr[reg] & 0xFFFF for reg in range(first, SZ3 + 1))
            dr[MAC0] = self.f(lo(cr[scale]) * total) & MASK32
            dr[OTZ] = set_lo(dr[OTZ], self.lm_d(self.mac[0], 1))
        elif code == 0x30:
            for n in range(3):
                self.perspective(n, lm, n == 2)
        elif code == 0x3D:
            ir0 = lo(dr[IR0])
            self.set_macs([Int44(ir0 * value) for value in self.ir()])
            self.ir_from_mac(lm)
            self.colour_push()
        elif code == 0x3E:
            ir0 = lo(dr[IR0])
            base = [shift_by_sf(s32(dr[MAC1 + i]), -self.sf) for i in range(3)]
            self.set_macs([Int44(base[i] + ir0 * value) for i, value in enumerate(self.ir())])
            self.ir_from_mac(lm)
            self.colour_push()
        else:
            return False
        return True


DEFINED_CODES = (0x00, 0x01, 0x06, 0x0C, 0x10, 0x11, 0x12, 0x13, 0x14, 0x16, 0x1A, 0x1B,
                 0x1C, 0x1E, 0x20, 0x28, 0x29, 0x2A, 0x2D, 0x2E, 0x30, 0x3D, 0x3E, 0x3F)

# the edges of the 16-bit elements and of the 32-bit words
EDGES16 = (0, 1, 0xFFFF, 0x7FFF, 0x8000, 0x8001, 0x1000, 0xF000, 0x0FFF, 0x00FF, 0x0100)
WIDTHS16 = (4, 8, 12, 12, 14, 15)  # the first four make calm files
WIDTHS32 = (8, 16, 24, 31)
EDGES32 = (0, 1, MASK32, 0x7FFFFFFF, 0x80000000, 0x7FFFF, 0xFFF80000, 0x00001000, 0x0FFFFFFF, 0xF0000000)


class Generator:
    """Register files that reach every limiter: each case draws a width, and
    each element a value within it, an edge, or anything."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.random = self.rng.random
        self.bits = self.rng.getrandbits
        self.calm = False
        self.near_overflow = self.divisions_near_overflow()

    @staticmethod
    def divisions_near_overflow():
        """The few (n, d) just under n = 2d whose quotient still passes 0x1FFFF."""
        pairs = []
        for d in range(2, 0x8001):
            for n in (2 * d - 1, 2 * d - 2):
                q = divide(n, d)
                if n < 0x10000 and 0x1FFFF < q < MASK32:
                    pairs.append((n, d))
        return pairs

    def packed(self, width):
        """Two 16-bit elements: both within the width, one an edge, or anything."""
        pick = self.random()
        if self.calm:
            pick = 1.0
        if pick < 0.2:
            return self.bits(32)
        bits, offset = self.bits, 1 << width
        low = (bits(width + 1) - offset) & 0xFFFF
        high = (bits(width + 1) - offset) & 0xFFFF
        if pick < 0.3:
            low = EDGES16[bits(8) % len(EDGES16)]
        elif pick < 0.4:
            high = EDGES16[bits(8) % len(EDGES16)]
        return low | high << 16

    def word(self, width):
        pick = 1.0 if self.calm else self.random()
        if pick < 0.1:
            return EDGES32[self.bits(8) % len(EDGES32)]
        if pick < 0.2:
            # shifted by 12 these lie next to the 44-bit accumulator's bounds
            return self.bits(16) | (0x7FFF0000 if self.bits(1) else 0x80000000)
        if pick < 0.3:
            return self.bits(32)
        return (self.bits(width + 1) - (1 << width)) & MASK32

    def junk_high(self, value):
        """A 16-bit element with whatever the upper half may hold."""
        return value | (self.bits(16) << 16 if self.bits(1) else 0)

    def depth(self):
        pick = self.bits(2)
        if pick == 0:
            return EDGES16[self.bits(8) % len(EDGES16)]
        return self.bits(16) if pick == 1 else self.bits(10)

    def division_edge(self, dr, cr):
        """Vertices at the translation, so that SZ3 is TRZ, and H about twice it."""
        bits = self.bits
        if bits(1):
            n, d = self.near_overflow[bits(8) % len(self.near_overflow)]
        else:
            d = 1 + bits(15)
            n = min(0xFFFF, 2 * d - 2 + bits(2))
        for reg in range(6):
            dr[reg] &= 0xFFFF0000 if reg & 1 else 0
        cr[TRX + 2] = d
        cr[H] = self.junk_high(n)

    def registers(self):
        bits = self.bits
        # small values report little; large ones saturate and overflow; a
        # calm file holds no edges, so that some commands report nothing
        self.calm = self.random() < 0.25
        width16 = WIDTHS16[bits(8) % len(WIDTHS16[:4] if self.calm else WIDTHS16)]
        width32 = WIDTHS32[bits(1) if self.calm else bits(2)]
        dr = [self.packed(width16) for _ in range(32)]
        for reg in (RGB, RGB0, RGB1, RGB2):
            dr[reg] = bits(32)
        for reg in (OTZ, SZ0, SZ1, SZ2, SZ3):
            dr[reg] = self.junk_high(self.depth())
        for reg in (MAC0, MAC1, MAC2, MAC3, LZCS, IRGB, ORGB, 23):
            dr[reg] = self.word(width32)
        cr = [self.packed(width16) for _ in range(32)]
        for reg in (TRX, TRX + 1, TRX + 2, RBK, RBK + 1, RBK + 2, RFC, RFC + 1, RFC + 2, OFX, OFY, DQB):
            cr[reg] = self.word(width32)
        if self.random() < 0.3:
            # a projection in range: the depth well ahead, an ordinary screen
            cr[TRX + 2] = 0x100 + bits(15)
            cr[H] = self.junk_high(0x80 + bits(10))
            cr[OFX] = bits(25)
            cr[OFY] = bits(25)
        if self.random() < 0.1:
            self.division_edge(dr, cr)
        cr[FLAG] = bits(32)
        return dr, cr

    def command(self, code):
        # every bit outside the code is drawn, so ignored bits are seen ignored
        return (self.bits(25) & ~0x3F) | code


def worked_examples():
    """The model's own check against the cases worked by hand; a list of the
    ones it gets wrong."""
    wrong = []

    def expect(name, got, want):
        if got != want:
            wrong.append("%s: %r, not %r" % (name, got, want))

    def fresh():
        return Gte([0] * 32, [0] * 32)

    for value, count in ((0, 32), (MASK32, 32), (0x80000000, 1), (0x7FFFFFFF, 1), (0x00012345, 15)):
        g = fresh()
        g.write_dr(LZCS, value)
        g.write_dr(LZCR, 7)
        expect("lzcr of 0x%X" % value, g.read_dr(LZCR), count)
    for value, stored in ((MASK32, 0xFFFFF000), (0x1000, 0x1000), (0x400000, 0x400000),
                          (0x2000, 0x80002000), (0x80000000, 0)):
        g = fresh()
        g.write_cr(FLAG, value)
        expect("flag written 0x%X" % value, g.read_cr(FLAG), stored)

    g = fresh()
    g.dr[VZ0], g.dr[OTZ] = 0x12348000, 0x1234FFFF
    expect("vz0 read", g.read_dr(VZ0), 0xFFFF8000)
    expect("vz0 after its read", g.dr[VZ0], 0xFFFF8000)
    expect("otz read", g.read_dr(OTZ), 0xFFFF)
    g.dr[IR1], g.dr[IR2], g.dr[IR3] = 0x0F80, MASK32, 0x7FFF
    expect("irgb read", g.read_dr(IRGB), 0x7C1F)
    g.dr[IR1], g.dr[IR2], g.dr[IR3] = 0x0F7F, 0x1000, 0x0080
    expect("orgb read", g.read_dr(ORGB), 0x07FE)
    g.dr[IR1], g.dr[IR2], g.dr[IR3] = 0x12340000, 0x56780000, 0x9ABC0000
    g.write_dr(IRGB, 0xFFFF7FFF)
    expect("ir1-ir3 after an irgb write", g.dr[IR1:IR3 + 1], [0x12340F80, 0x56780F80, 0x9ABC0F80])
    expect("irgb after its write", g.dr[IRGB], 0xFFFF7FFF)
    for value in (0x11, 0x22, 0x33):
        g.write_dr(SXYP, value)
    expect("sxy0-sxy2 after three pushes", g.dr[SXY0] << 16 | g.dr[SXY1] << 8 | g.dr[SXY2], 0x112233)
    expect("sxyp read", g.read_dr(SXYP), 0x33)
    g.write_cr(H, 0x8000)
    g.write_cr(DQB, 0x8000)
    expect("h read", g.read_cr(H), 0xFFFF8000)
    expect("dqb read", g.read_cr(DQB), 0x8000)

    expect("reciprocals", bytes(RECIPROCALS[:4] + RECIPROCALS[-3:]).hex(), "fffdfbf9000000")
    expect("0 / d", max(divide(0, d) for d in range(1, 0x10000)), 0)
    expect("n / 0", min(divide(n, 0) for n in range(0x10000)), MASK32)
    expect("0x8000 / 0x4000", divide(0x8000, 0x4000), MASK32)
    expect("0x7FFF / 0x4000 overflows", divide(0x7FFF, 0x4000) == MASK32, False)

    g = fresh()
    expect("Lm_B3_sf lm 1", g.lm_b3_sf(-0x1000, 1, 1), 0)
    expect("Lm_B3_sf sf 0", g.lm_b3_sf(0x10000, 0, 0), 0x7FFF)
    expect("Lm_B3_sf reports", g.cr[FLAG], 0)

    g = fresh()
    g.docop2(0x80001)
    expect("rtps on zeros: flag", g.cr[FLAG], 0x80020000)
    expect("rtps on zeros: sxy2, mac0, ir0", g.dr[SXY2] | g.dr[MAC0] | g.dr[IR0], 0)

    g = fresh()
    g.cr[0], g.cr[2], g.cr[4], g.cr[TRX + 2] = 0x1000, 0x1000, 0x1000, 0x400
    g.dr[VXY0], g.cr[H], g.cr[OFX], g.cr[OFY] = 0x00800100, 0x200, 0x1000000, 0x800000
    g.cr[DQA], g.cr[DQB] = 0xFFFFFF00, 0x1000000
    g.docop2(0x80001)
    expect("rtps: ir1-ir3", g.dr[IR1] << 32 | g.dr[IR2] << 16 | g.dr[IR3], 0x0100_0080_0400)
    expect("rtps: sz3", g.dr[SZ3], 0x400)
    expect("rtps: sxy2", g.dr[SXY2], 0x00C00180)
    expect("rtps: mac0", g.dr[MAC0], 0x800000)
    expect("rtps: ir0", g.dr[IR0], 0x800)
    expect("rtps: flag", g.cr[FLAG], 0)

    for corners, area in (((0, 10, 10 << 16), 100), ((0, 10 << 16, 10), -100)):
        g = fresh()
        g.dr[SXY0:SXY2 + 1] = corners
        g.docop2(0x06)
        expect("nclip", s32(g.dr[MAC0]), area)

    g = fresh()
    g.cr[ZSF3] = 0x155
    g.dr[SZ1] = g.dr[SZ2] = g.dr[SZ3] = 0x1000
    g.docop2(0x2D)
    expect("avsz3: mac0", g.dr[MAC0], 0x3FF000)
    expect("avsz3: otz", g.dr[OTZ], 0x3FF)

    g = fresh()
    g.cr[FLAG] = 0x12345678
    expect("undefined code", g.docop2(0x02), False)
    expect("flag after an undefined code", g.cr[FLAG], 0)

    g = fresh()
    g.cr[2], g.dr[IR3] = 0x1000, 0xFFFF  # MAC1 = R22 * IR3 = -0x1000
    g.docop2(0x0C | 0x400)
    expect("op lm 1: ir1", g.dr[IR1], 0)
    expect("op lm 1: flag", g.cr[FLAG], 0x81000000)

    g = fresh()
    g.cr[TRX + 2] = MASK32  # MAC3 accumulator -0x1000
    g.docop2(0x80001 | 0x400)
    expect("rtps lm 1: ir3", g.dr[IR3], 0)
    expect("rtps lm 1: bit 22", g.cr[FLAG] & 0x00400000, 0)

    g = fresh()
    g.cr[RFC], g.cr[0], g.dr[VXY0] = 0x7FFFFFFF, 0x1000, 0x7FFF
    g.docop2(0x80000 | 0x12 | 2 << 13)
    expect("mvmva far colour: mac1 and ir1", g.dr[MAC1] | g.dr[IR1], 0)
    expect("mvmva far colour: flag", g.cr[FLAG], 0xC1000000)
    return wrong


def flags_to_reach(code):
    """The flag bits that the cases of a code must set somewhere: every limiter
    the command runs, and every accumulator bound that its inputs can pass."""
    if code in (0x00, 0x01, 0x30):
        return 0xFFC7F000  # all but the colours
    if code == 0x06:
        return 0x80018000
    if code in (0x2D, 0x2E):
        return 0x80058000
    if code == 0x12:
        return 0xFFC00000
    if code in (0x0C, 0x28):
        return 0x81C00000  # products of two elements stay within 44 bits
    if code == 0x3D:
        return 0x81F80000
    if code in (0x10, 0x2A):
        return 0x8FF80000  # a colour only lowers the far colour's accumulator
    return 0xFFF80000


def pack(values):
    return struct.pack("<%dI" % len(values), *values)


def main():
    wrong = worked_examples()
    if wrong:
        sys.exit("the model is wrong on " + "; ".join(wrong))
    out_path = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 0x6E7E
    per_code = int(sys.argv[3]) if len(sys.argv) > 3 else 1500
    gen = Generator(seed)
    flags_seen = 0
    per_code_flags = {}
    divide_outcomes = set()
    quotient_limited = False
    records = []

    def emit(kind, argument, value, before, result, after):
        records.append(pack([kind, argument, value] + before[0] + before[1] + [result] + after[0] + after[1]))

    for code in range(64):
        count = per_code * (4 if code == 0x12 else 1) if code in DEFINED_CODES else 8
        for _ in range(count):
            dr, cr = gen.registers()
            command = gen.command(code)
            model = Gte(dr, cr)
            defined = model.docop2(command)
            emit(0, command, 0, (dr, cr), int(defined), (model.dr, model.cr))
            flags_seen |= model.cr[FLAG]
            per_code_flags[code] = per_code_flags.get(code, 0) | model.cr[FLAG]
            if code in (0x00, 0x01, 0x30):
                divide_outcomes.add(bool(model.cr[FLAG] & 0x00020000))
                quotient_limited |= model.quotient_limited

    for kind in (1, 2, 3, 4):
        for reg in range(32):
            for _ in range(40):
                dr, cr = gen.registers()
                value = gen.word(WIDTHS32[gen.bits(2)])
                model = Gte(dr, cr)
                result = 0
                if kind == 1:
                    model.write_dr(reg, value)
                elif kind == 2:
                    result = model.read_dr(reg)
                elif kind == 3:
                    model.write_cr(reg, value)
                else:
                    result = model.read_cr(reg)
                emit(kind, reg, value, (dr, cr), result, (model.dr, model.cr))

    with open(out_path, "wb") as out:
        out.write(b"".join(records))

    missing = []
    if flags_seen | 0xFFF != MASK32:
        missing.append("flag bits 0x%08X" % (~flags_seen & 0xFFFFF000 & MASK32))
    for code in DEFINED_CODES:
        need = flags_to_reach(code)
        if per_code_flags[code] & need != need:
            missing.append("code 0x%02X flag bits 0x%08X" % (code, ~per_code_flags[code] & need))
    if divide_outcomes != {False, True} or not quotient_limited:
        missing.append("a branch of the division")
    if missing:
        sys.exit("the cases missed " + ", ".join(missing))
    print(len(records))


if __name__ == "__main__":
    main()
