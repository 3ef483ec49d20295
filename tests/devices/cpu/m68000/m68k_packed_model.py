#!/usr/bin/env python3
"""Packed decimal stores and loads of the 680x0 FPU, for comparison with
the core: random doubles stored with a k-factor and read back.

A store writes the double's 17-digit text ("%.16e"): with -13 <= k <= 0 the
value is rounded half up at the 10^k position (a carry may reach the
integer digit and the exponent), unless that position lies above the
integer digit (the fraction digits then become zero) or below the last of
the 16 fraction digits (nothing changes); with k > 0 the first k
significant digits are kept and the rest cut; below -13 nothing changes.
A load is the double nearest the stored decimal text.

Output (argv[1]), one case a line, in hexadecimal: the double's bits, k,
the three long words stored, the bits of the double loaded back.
"""
import random
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 400


def scientific(text):
    """sign, 17 digits, exponent of a "%.16e"-style text"""
    negative = text.startswith('-')
    mantissa, exponent = text.lstrip('-').split('e')
    return negative, mantissa.replace('.', ''), int(exponent)


def store(value, k):
    negative, digits, exponent = scientific('%.16e' % value)
    if -13 <= k <= 0:
        last = exponent - k - 1
        if 0 <= last <= 14:
            magnitude = Decimal(digits[0] + '.' + digits[1:]).scaleb(exponent)
            rounded = magnitude.quantize(Decimal(1).scaleb(k), rounding=ROUND_HALF_UP)
            _, digits, exponent = scientific('{:.16e}'.format(rounded))
        elif last < 0:
            digits = digits[0] + '0' * 16
    elif k > 0:
        kept = min(k, 17)
        digits = digits[:kept] + '0' * (17 - kept)
    first = (0x80000000 if negative else 0) | (0x40000000 if exponent < 0 else 0)
    first |= int('%03d' % abs(exponent), 16) << 16
    first |= int(digits[0])
    second = int(digits[1:9], 16)
    third = int(digits[9:17], 16)
    text = ('-' if negative else '') + digits[0] + '.' + digits[1:] + 'e' + ('-' if exponent < 0 else '') + str(abs(exponent))
    loaded = float(Decimal(text))
    return first, second, third, loaded


def bits(value):
    return struct.unpack('>Q', struct.pack('>d', value))[0]


def main():
    rng = random.Random(79)
    values = []
    for _ in range(250):
        # any finite double but zero: every exponent, denormals included
        while True:
            value = struct.unpack('>d', struct.pack('>Q', rng.getrandbits(64)))[0]
            if value == value and abs(value) != float('inf') and value != 0:
                break
        values.append(value)
    # and ordinary magnitudes, where most k-factors round
    for _ in range(250):
        values.append(rng.choice((-1, 1)) * rng.uniform(0.5, 2) * 10.0 ** rng.randint(-12, 15))
    values += [9.9999999999999999e5, 0.099999999999999, 1.996, 9.996, 999.5, 0.5]
    ks = (-64, -20, -14, -13, -10, -5, -3, -2, -1, 0, 1, 2, 5, 9, 10, 16, 17, 30, 63)
    with open(sys.argv[1], 'w') as out:
        for value in values:
            for k in ks:
                first, second, third, loaded = store(value, k)
                out.write('%016x %d %08x %08x %08x %016x\n' % (bits(value), k, first, second, third, bits(loaded)))


if __name__ == '__main__':
    main()
