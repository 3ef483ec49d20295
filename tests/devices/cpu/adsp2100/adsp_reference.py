#!/usr/bin/env python3
"""Expected ALU and MAC results of the ADSP-21xx, from Python's integers.

With no argument, prints one case per line:
  alu CODE X Y ASTAT_IN RESULT ASTAT_OUT
  mac CODE INTEGER TARGET X Y MR_IN RESULT MV
with TARGET 0 for MR (RESULT the 64-bit MR, MV the flag) or 1 for MF
(RESULT the 16-bit MF, MV unused). Numbers are decimal.

"fir" prints the 16-tap FIR of programs/fir.dsp: "dm ADDRESS VALUE" and
"pm ADDRESS VALUE" for its buffers, then "sum MR MV" for the exact sum and
"mr MR" for MR after IF MV SAT MR.

"divide" prints, per case of programs/divide.dsp, "divide HIGH LOW DIVISOR
AY0 AF": one DIVS and fifteen DIVQ steps with X the divisor.
"""

import sys

AZ, AN, AV, AC, AS = 0x01, 0x02, 0x04, 0x08, 0x10
M64 = (1 << 64) - 1

GRID = sorted({0x0000, 0x0001, 0x0002, 0x0003, 0x0005, 0x000f, 0x0010, 0x007f, 0x0080, 0x00ff, 0x0100,
               0x0fff, 0x1000, 0x3fff, 0x4000, 0x5555, 0x7ffd, 0x7ffe, 0x7fff, 0x8000, 0x8001, 0x8002,
               0xaaaa, 0xbfff, 0xc000, 0xefff, 0xf000, 0xff00, 0xff7f, 0xff80, 0xfffd, 0xfffe, 0xffff,
               0x0004, 0x0007, 0x0008, 0x0020, 0x0040, 0x0200, 0x0400, 0x0800, 0x2000, 0x1234, 0x4321,
               0x6000, 0x7000, 0x9000, 0xa000, 0xd000, 0xe000, 0xfff0, 0xfff8, 0x8fff, 0x9999, 0x0f0f,
               0xf0f0, 0x00f0, 0x3333, 0xcccc, 0x6666, 0x7f00, 0x80ff, 0xfeff, 0x0101})
assert len(GRID) == 64


def bit(value, n):
    return (value >> n) & 1


def alu(code, x, y, astat):
    carry = 1 if astat & AC else 0
    out = astat & ~(AZ | AN | AV | AC)
    r = 0

    def add_rule(a, b, res):
        return (AC if bit(res, 16) else 0) | (AV if bit(a ^ b ^ res ^ (res >> 1), 15) else 0)

    def sub_rule(a, b, res):
        return (AC if not bit(res, 16) else 0) | (AV if bit(a ^ b ^ res ^ (res >> 1), 15) else 0)

    if code == 0:
        r = y
    elif code == 1:
        r = y + 1
        out |= AV if y == 0x7fff else 0
        out |= AC if y == 0xffff else 0
    elif code == 2:
        r = x + y + carry
        out |= add_rule(x, y + carry, r)
    elif code == 3:
        r = x + y
        out |= add_rule(x, y, r)
    elif code == 4:
        r = ~y
    elif code == 5:
        r = -y
        out |= AV if y == 0x8000 else 0
        out |= AC if y == 0 else 0
    elif code == 6:
        r = x - y + carry - 1
        out |= sub_rule(x, y, r)
    elif code == 7:
        r = x - y
        out |= sub_rule(x, y, r)
    elif code == 8:
        r = y - 1
        out |= AV if y == 0x8000 else 0
        out |= AC if y == 0 else 0
    elif code == 9:
        r = y - x
        out |= sub_rule(y, x, r)
    elif code == 10:
        r = y - x + carry - 1
        out |= sub_rule(y, x, r)
    elif code == 11:
        r = ~x
    elif code == 12:
        r = x & y
    elif code == 13:
        r = x | y
    elif code == 14:
        r = x ^ y
    else:
        r = x
        if x & 0x8000:
            r = -x
            out |= AS
            if x == 0x8000:
                out |= AV
    r &= 0xffffffff
    if r & 0xffff == 0:
        out |= AZ
    if r & 0x8000:
        out |= AN
    return r & 0xffff, out


def signed16(v):
    return v - 0x10000 if v & 0x8000 else v


def product(code, x, y, integer):
    if code < 4:
        xs, ys = True, True
    else:
        kind = code & 3
        xs, ys = kind < 2, kind % 2 == 0
    xv = signed16(x) if xs else x
    yv = signed16(y) if ys else y
    p = xv * yv
    return p if integer else p * 2


def mac(code, integer, target, x, y, mr):
    p = product(code, x, y, integer)
    accumulate = code == 2 or 8 <= code <= 11
    subtract = code == 3 or code >= 12
    base = mr if target == 0 else mr & 0xffffffff
    r = base + p if accumulate else base - p if subtract else p
    if code <= 3:
        r += 0x8000
        if p & 0xffff == 0x8000:
            r &= ~0x10000
    if target == 0:
        r &= M64
        guard = (r >> 31) & 0x1ff
        return r, 0 if guard in (0, 0x1ff) else 1
    return (r >> 16) & 0xffff, 0


def sat_mr(mr, mv):
    """IF MV SAT MR on the 64-bit MR field: only bits 0-47 change."""
    if not mv:
        return mr
    top = mr & ~((1 << 48) - 1) & M64
    if mr & (1 << 39):
        return top | 0xffff80000000
    return top | 0x00007fffffff


def fir():
    # the first eight products near 2 ** 31 each, so the sum needs MR2 and sets MV
    x = [(0x8000 + n) if n < 8 else (n * 0x1234 + 0x0777) & 0xffff for n in range(16)]
    c = [(0x8000 + 2 * n) if n < 8 else (n * 0x2345 + 0x0101) & 0xffff for n in range(16)]
    start = 5
    for n in range(16):
        print("dm", 0x200 + n, x[n])
        print("pm", 0x100 + n, c[n] << 8)
    mr, mv = 0, 0
    for k in range(16):
        n = (start + k) % 16
        mr, mv = mac(8, 0, 0, x[n], c[n], mr)
    print("sum", mr, mv)
    print("mr", sat_mr(mr, mv))


def divide_steps(high, low, divisor):
    """AY0 and AF after DIVS AF,AX0 and fifteen DIVQ AX0, AF = high, AY0 = low."""
    af, ay0 = high, low
    aq = bit(divisor ^ af, 15)
    af = ((af << 1) | bit(ay0, 15)) & 0xffff
    ay0 = ((ay0 << 1) | aq) & 0xffff
    for _ in range(15):
        r = af + divisor if aq else af - divisor
        aq = bit(divisor ^ r, 15)
        old = ay0
        ay0 = ((ay0 << 1) | (1 - aq)) & 0xffff
        af = ((r << 1) | bit(old, 15)) & 0xffff
    return ay0, af


DIVIDE_CASES = [(0x0000, 0x0064, 0x0007), (0x0000, 0x7fff, 0x0001), (0x0001, 0x2345, 0x1234),
                (0x0012, 0x3456, 0x7fff), (0x0000, 0x0000, 0x0005), (0xffff, 0xff9c, 0x0007),
                (0x0000, 0x0064, 0xfff9), (0x0040, 0x0000, 0x0080)]


def divide():
    for high, low, divisor in DIVIDE_CASES:
        ay0, af = divide_steps(high, low, divisor)
        dividend = ((high << 16) | low) - ((high & 0x8000) << 17)
        if dividend >= 0 and divisor < 0x8000 and dividend // (2 * divisor) < 0x8000:
            # the steps divide the dividend shifted right one bit (the signed
            # format's sign bit): a check on the model itself
            assert ay0 == dividend // (2 * divisor), (high, low, divisor, ay0)
        print("divide", high, low, divisor, ay0, af)


def main():
    if sys.argv[1:] == ["fir"]:
        return fir()
    if sys.argv[1:] == ["divide"]:
        return divide()
    for code in range(16):
        for x in GRID:
            for y in GRID:
                for astat in (0x00, AC | AS):
                    r, out = alu(code, x, y, astat)
                    print("alu", code, x, y, astat, r, out)
    mac_grid = [0x0000, 0x0001, 0x7fff, 0x8000, 0x8001, 0xffff, 0x4000, 0xc000, 0x1234, 0xfedc, 0x0100, 0xff00]
    mr_grid = [0, 1, 0x7fff8000, 0x80000000, 0xffffffff80000000, 0x007fffffffff, 0xffffff8000000000 & M64]
    for code in range(1, 16):
        for integer in (0, 1):
            for target in (0, 1):
                for x in mac_grid:
                    for y in mac_grid:
                        for mr in mr_grid:
                            r, mv = mac(code, integer, target, x, y, mr)
                            print("mac", code, integer, target, x, y, mr, r, mv)


if __name__ == "__main__":
    main()
