#!/usr/bin/env python3
"""Reference results for attotime arithmetic, from Python's exact integers.

Prints one case per line: an operation name, its operands, then the expected
seconds and attoseconds (or the expected text for "str").
"""
import random

PER_SECOND = 10 ** 18
MAX_SECONDS = 10 ** 9
NEVER = (MAX_SECONDS, 0)
U32_MAX = 2 ** 32 - 1


def total(t):
    return t[0] * PER_SECOND + t[1]


def split(value):
    return divmod(value, PER_SECOND)


def is_never(t):
    return t[0] >= MAX_SECONDS


def add(a, b):
    if is_never(a) or is_never(b):
        return NEVER
    s, f = split(total(a) + total(b))
    return NEVER if s >= MAX_SECONDS else (s, f)


def sub(a, b):
    if is_never(a):
        return NEVER
    return split(total(a) - total(b))


def mul(a, factor):
    if is_never(a):
        return NEVER
    if factor == 0:
        return (0, 0)
    s, f = split(total(a) * factor)
    # negative seconds are multiplied as unsigned 32-bit values
    return NEVER if s >= MAX_SECONDS or a[0] < 0 else (s, f)


def div(a, divisor):
    if is_never(a):
        return NEVER
    if divisor == 0:
        return a
    q, r = divmod(total(a), divisor)
    if 2 * r >= divisor:
        q += 1
    return split(q)


def as_ticks(a, frequency):
    return total(a) * frequency // PER_SECOND


def from_ticks(ticks, frequency):
    if frequency == 0:
        return NEVER
    period = PER_SECOND // frequency
    s, rest = divmod(ticks, frequency)
    return NEVER if s >= MAX_SECONDS else (s, rest * period)


def as_string9(a):
    if a == NEVER:
        return "(never)__"
    return "%d.%09d" % (a[0], a[1] // 10 ** 9)


def main():
    rng = random.Random(0x5EED)
    edge_seconds = [0, 1, 2, 3, 59, 1000, 999_999_998, 999_999_999, MAX_SECONDS]
    edge_fractions = [0, 1, 2, 499_999_999_999_999_999, 500_000_000_000_000_000,
                      999_999_999, 1_000_000_000, PER_SECOND - 1]
    edge_u32 = [0, 1, 2, 3, 7, 10, 1000, 999_999_999, 1_000_000_000, 2 ** 31, U32_MAX]

    def any_fraction():
        return rng.choice(edge_fractions) if rng.random() < 0.3 else rng.randrange(PER_SECOND)

    def finite():
        kind = rng.random()
        if kind < 0.3:
            s = rng.choice(edge_seconds[:-1])
        elif kind < 0.6:
            s = rng.randrange(100)
        else:
            s = rng.randrange(MAX_SECONDS)
        return (s, any_fraction())

    def operand():
        kind = rng.random()
        if kind < 0.05:
            return NEVER
        if kind < 0.15:
            return (-rng.randrange(1, 1000), any_fraction())
        return finite()

    def any_u32():
        kind = rng.random()
        if kind < 0.3:
            return rng.choice(edge_u32)
        if kind < 0.6:
            return rng.randrange(1, 100_000)
        return rng.randrange(U32_MAX + 1)

    out = []
    for _ in range(3000):
        a, b = operand(), operand()
        out.append("add %d %d %d %d %d %d" % (a + b + add(a, b)))
        out.append("sub %d %d %d %d %d %d" % (a + b + sub(a, b)))
    for _ in range(3000):
        a = operand() if rng.random() < 0.2 else finite()
        f = any_u32()
        # small factors keep many products finite
        if rng.random() < 0.5:
            f = rng.randrange(1, 1000)
        out.append("mul %d %d %d %d %d" % (a + (f,) + mul(a, f)))
    for _ in range(3000):
        a = NEVER if rng.random() < 0.03 else finite()
        d = any_u32()
        out.append("div %d %d %d %d %d" % (a + (d,) + div(a, d)))
    for _ in range(3000):
        a = NEVER if rng.random() < 0.03 else finite()
        f = any_u32()
        out.append("ticks %d %d %d %d" % (a + (f, as_ticks(a, f))))
    for _ in range(3000):
        f = any_u32()
        kind = rng.random()
        if kind < 0.3:
            t = rng.randrange(max(f, 1))
        elif kind < 0.6:
            t = rng.randrange(2 ** 40)
        else:
            t = rng.randrange(2 ** 64)
        out.append("from_ticks %d %d %d %d" % ((t, f) + from_ticks(t, f)))
    for _ in range(1000):
        a = NEVER if rng.random() < 0.05 else operand()
        out.append("str %d %d %s" % (a + (as_string9(a),)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
