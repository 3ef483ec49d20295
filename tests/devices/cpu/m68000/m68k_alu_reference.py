#!/usr/bin/env python3
"""Expected results and condition codes of the 680x0's additions,
subtractions, compares and negations, from the instructions' arithmetic on
Python integers (the carry and the overflow as the unbounded sum or
difference leaving the operand's range).

usage: m68k_alu_reference.py OUT

Writes one case a line: "op size s d ccr_in result ccr_out", hexadecimal,
the condition codes as X N Z V C in bits 4-0. Every byte pair under both
values of X (and of Z, which the extended forms only clear) for ADD, ADDX,
SUB, SUBX, CMP, NEG and NEGX; words and longs over edge values and a fixed
random sample.
"""
import os
import random
import sys

OPS = ('add', 'addx', 'sub', 'subx', 'cmp', 'neg', 'negx')
BITS = {1: 8, 2: 16, 4: 32}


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


def ccr_in(index, x):
    # X as given; Z, N, V, C varied so that each is seen set and clear
    return (x << 4) | ((index & 1) << 2) | (((index >> 1) & 1) << 3) | (((index >> 2) & 1) << 1) | ((index >> 3) & 1)


def main():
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
    edges = [0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0x8001, 0xffff, 0x10000,
             0x7fffffff, 0x80000000, 0x80000001, 0xfffffffe, 0xffffffff, 0x12345678]
    rng = random.Random(680)
    for size in (2, 4):
        mask = (1 << BITS[size]) - 1
        values = sorted(set(v & mask for v in edges))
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
