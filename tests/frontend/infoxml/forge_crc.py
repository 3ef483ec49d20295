#!/usr/bin/env python3
"""Writes a file whose CRC-32 is the one given: a text and four bytes chosen for it.

Usage: forge_crc.py OUTPUT CRC

The CRC of the text with four bytes appended is linear in those bytes, so
the bytes come from solving 32 equations over GF(2).
"""

import sys
import zlib


def forge(prefix, target):
    base = zlib.crc32(prefix + bytes(4))
    # the change each of the 32 bits of the tail makes to the CRC
    columns = [zlib.crc32(prefix + (1 << bit).to_bytes(4, 'little')) ^ base for bit in range(32)]
    want = target ^ base
    # Gaussian elimination over the 32 columns, each row a bit of the CRC
    rows = []
    for crc_bit in range(32):
        mask = sum(((columns[bit] >> crc_bit) & 1) << bit for bit in range(32))
        rows.append([mask, (want >> crc_bit) & 1])
    solution = 0
    pivots = []
    for bit in range(32):
        pivot = next(i for i in range(len(pivots), 32) if (rows[i][0] >> bit) & 1)
        rows[len(pivots)], rows[pivot] = rows[pivot], rows[len(pivots)]
        for i in range(32):
            if i != len(pivots) and (rows[i][0] >> bit) & 1:
                rows[i][0] ^= rows[len(pivots)][0]
                rows[i][1] ^= rows[len(pivots)][1]
        pivots.append(bit)
    for index, bit in enumerate(pivots):
        solution |= rows[index][1] << bit
    data = prefix + solution.to_bytes(4, 'little')
    assert zlib.crc32(data) == target
    return data


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], 'wb') as f:
        f.write(forge(b'vexo listing fixture ' + argv[2].encode(), int(argv[2], 16)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
