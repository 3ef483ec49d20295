#!/usr/bin/env python3
"""The 680x0 index extension word, brief and full, from the rules alone: the
address it gives, the words it takes from the instruction stream and the
extra cycles of the full format.

Input (argv[1]), a case a line, hexadecimal fields:
  oldest base r0 .. r15 at w0 w1 w2 w3 w4
where oldest is 1 for the 68000, 68008, 68010 and SCC68070 (brief words only,
never scaled), r0-r15 are D0-D7 and A0-A7 and w0-w4 the words at address
at, from the extension word on. Memory holds those words, and at every other
byte address a the value (a * 7 + (a >> 8)) & 0xff.
Output: a line per case, "address words cycles" in hexadecimal and decimal.
"""
import sys

M32 = 0xffffffff
CYCLES = [
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7,
    2, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9,
    6, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13,
]


def memory_byte(a, at, words):
    if at <= a < at + 2 * len(words):
        w = words[(a - at) // 2]
        return (w >> 8) if (a - at) % 2 == 0 else (w & 0xff)
    return (a * 7 + (a >> 8)) & 0xff


def memory_long(a, at, words):
    value = 0
    for i in range(4):
        value = (value << 8) | memory_byte((a + i) & M32, at, words)
    return value


def sext(value, bits):
    value &= (1 << bits) - 1
    return value - (1 << bits) if value >> (bits - 1) else value


def evaluate(oldest, base, regs, at, words):
    taken = [0]

    def word():
        w = words[taken[0]]
        taken[0] += 1
        return w

    def long():
        return (word() << 16) | word()

    ext = word()
    index = regs[ext >> 12]
    if not ext & 0x800:
        index = sext(index, 16) & M32
    scale = (ext >> 9) & 3
    if oldest:
        return (base + sext(ext, 8) + index) & M32, taken[0], 0
    if not ext & 0x100:
        return (base + sext(ext, 8) + (index << scale)) & M32, taken[0], 0
    cycles = CYCLES[ext & 0x3f]
    if ext & 0x80:
        base = 0
    index = 0 if ext & 0x40 else (index << scale) & M32
    size = (ext >> 4) & 3
    bd = sext(word(), 16) if size == 2 else long() if size == 3 else 0
    if ext & 7 == 0:
        return (base + bd + index) & M32, taken[0], cycles
    outer = ext & 3
    od = sext(word(), 16) if outer == 2 else long() if outer == 3 else 0
    if ext & 4:
        address = memory_long((base + bd) & M32, at, words) + index + od
    else:
        address = memory_long((base + bd + index) & M32, at, words) + od
    return address & M32, taken[0], cycles


def main():
    out = []
    with open(sys.argv[1]) as f:
        for line in f:
            fields = [int(x, 16) for x in line.split()]
            if not fields:
                continue
            oldest, base, regs, at, words = fields[0], fields[1], fields[2:18], fields[18], fields[19:24]
            address, taken, cycles = evaluate(oldest, base, regs, at, words)
            out.append('%x %d %d' % (address, taken, cycles))
    print('\n'.join(out))


main()
