#!/usr/bin/env python3
"""Reference results for the 32 x 32 and 64 / 32 integer helpers, from
Python's exact integers.

Prints one case per line: the helper's name, its operands, then the expected
result (quotient and remainder for the _rem forms), all in decimal.
"""
import random

S32 = (-2 ** 31, 2 ** 31 - 1)


def wrap32(value):
    value &= 0xFFFFFFFF
    return value - 2 ** 32 if value >= 2 ** 31 else value


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def trunc_rem(a, b):
    return a - b * trunc_div(a, b)


def signed_pairs(rng):
    edges = [S32[0], S32[0] + 1, -1, 0, 1, S32[1]]
    for a in edges:
        for b in edges:
            yield a, b
    for _ in range(200):
        yield rng.randint(*S32), rng.randint(*S32)


def main():
    rng = random.Random(20261228)
    for a, b in signed_pairs(rng):
        p = a * b
        print("mul", a, b, p)
        print("mul_hi", a, b, wrap32(p >> 32))
        print("mul_shift", a, b, 7, wrap32(p >> 7))
        ua, ub = a & 0xFFFFFFFF, b & 0xFFFFFFFF
        print("mulu", ua, ub, ua * ub)
        print("mulu_hi", ua, ub, (ua * ub) >> 32)
        print("mulu_shift", ua, ub, 13, ((ua * ub) >> 13) & 0xFFFFFFFF)
    for _ in range(300):
        # a quotient that fits 32 bits, of either sign
        b = rng.choice([rng.randint(1, S32[1]), -rng.randint(1, 2 ** 31)])
        q = rng.randint(-2 ** 31 + 1, 2 ** 31 - 1)
        a = q * b + rng.randint(-abs(b) + 1, abs(b) - 1)
        if -2 ** 63 <= a < 2 ** 63 and -2 ** 31 <= trunc_div(a, b) < 2 ** 31:
            print("div_rem", a, b, trunc_div(a, b), trunc_rem(a, b))
        ub = rng.randint(1, 2 ** 32 - 1)
        ua = rng.randint(0, 2 ** 32 - 1) * ub + rng.randint(0, ub - 1)
        print("divu_rem", ua, ub, ua // ub, ua % ub)
        x = rng.randint(*S32)
        d = rng.choice([rng.randint(1, S32[1]), -rng.randint(1, 2 ** 31)])
        s = rng.randint(0, 31)
        if -2 ** 31 <= trunc_div(x << s, d) < 2 ** 31:
            print("div_shift", x, d, s, trunc_div(x << s, d))
        ux = rng.randint(0, 2 ** 32 - 1)
        ud = rng.randint(1, 2 ** 32 - 1)
        if (ux << s) // ud < 2 ** 32:
            print("divu_shift", ux, ud, s, (ux << s) // ud)


if __name__ == "__main__":
    main()
