#!/usr/bin/env python3
"""The 680x0 dispatch tables by brute force, for comparison with the core's
subset walk: every opcode of every column against every row, the last row
that covers it and exists on the column winning.

Input (argv[1]): a first line "illegal N", then one row per line,
"match mask c0 c1 ... c7" in hexadecimal, in table order.
Output (argv[2]): for each of the eight columns, 65536 little-endian u16
handler indices, then 65536 u8 base costs.
"""
import struct
import sys


def main():
    with open(sys.argv[1]) as f:
        lines = [line.split() for line in f if line.strip()]
    illegal = int(lines[0][1], 16)
    rows = [[int(x, 16) for x in line] for line in lines[1:]]
    states = [[illegal] * 65536 for _ in range(8)]
    cycles = [[0] * 65536 for _ in range(8)]
    for index, row in enumerate(rows):
        match, mask = row[0], row[1]
        for opcode in range(65536):
            if opcode & mask != match:
                continue
            for column in range(8):
                if row[2 + column] != 0xff:
                    states[column][opcode] = index
                    cycles[column][opcode] = row[2 + column]
    out = bytearray()
    for column in range(8):
        out += struct.pack('<65536H', *states[column])
        out += bytes(cycles[column])
    with open(sys.argv[2], 'wb') as f:
        f.write(out)
    print(len(rows))


main()
