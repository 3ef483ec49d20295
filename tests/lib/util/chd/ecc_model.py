#!/usr/bin/env python3
"""The P and Q parity of raw CD sectors, from field arithmetic instead of tables.

Usage: ecc_model.py SECTORS PARITY
SECTORS holds whole 2352-byte sectors; PARITY receives the 276 parity bytes
(bytes 2076-2351) each sector should carry.
"""
import sys

POLY = 0x11D


def gf_mul(a, b):
    result = 0
    while b:
        if b & 1:
            result ^= a
        a <<= 1
        if a & 0x100:
            a ^= POLY
        b >>= 1
    return result


def gf_pow(a, n):
    result = 1
    for _ in range(n):
        result = gf_mul(result, a)
    return result


def gf_inv(a):
    # a^254 is the inverse in GF(2^8)
    return gf_pow(a, 254)


ALPHA = 2
INV_ONE_PLUS_ALPHA = gf_inv(1 ^ ALPHA)


def vector_parity(values):
    """The pair (p, q) with p + q = sum and alpha^1 weighting that the sector format asks for."""
    n = len(values)
    total = 0
    weighted = 0
    for k, value in enumerate(values):
        total ^= value
        weighted ^= gf_mul(value, gf_pow(ALPHA, n + 1 - k))
    p = gf_mul(weighted ^ total, INV_ONE_PLUS_ALPHA)
    return p, total ^ p


def sector_parity(sector):
    sector = bytearray(sector)
    mode2 = sector[15] == 2

    def value(position):
        if mode2 and position < 4:
            return 0
        return sector[12 + position]

    for i in range(86):
        p, q = vector_parity([value(i + 86 * j) for j in range(24)])
        sector[2076 + i] = p
        sector[2162 + i] = q
    for i in range(52):
        positions = [2 * ((44 * j + 43 * (i // 2)) % 1118) + (i % 2) for j in range(43)]
        p, q = vector_parity([value(pos) for pos in positions])
        sector[2248 + i] = p
        sector[2300 + i] = q
    return bytes(sector[2076:2352])


def main():
    data = open(sys.argv[1], 'rb').read()
    with open(sys.argv[2], 'wb') as out:
        for start in range(0, len(data) - 2351, 2352):
            out.write(sector_parity(data[start:start + 2352]))


if __name__ == '__main__':
    main()
