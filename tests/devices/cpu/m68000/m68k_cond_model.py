#!/usr/bin/env python3
"""The sixteen 680x0 conditions, from the condition table alone.

usage: m68k_cond_model.py
Prints one line per condition code 0 (T) to 15 (LE): sixteen digits, 1 where
the condition holds, for the flags N Z V C = bits 3-0 of 0 to 15.
"""


def holds(code, n, z, v, c):
    return [
        True,                   # T
        False,                  # F
        not c and not z,        # HI
        c or z,                 # LS
        not c,                  # CC
        c,                      # CS
        not z,                  # NE
        z,                      # EQ
        not v,                  # VC
        v,                      # VS
        not n,                  # PL
        n,                      # MI
        n == v,                 # GE
        n != v,                 # LT
        n == v and not z,       # GT
        z or n != v,            # LE
    ][code]


for code in range(16):
    print(''.join('1' if holds(code, bool(f & 8), bool(f & 4), bool(f & 2), bool(f & 1)) else '0' for f in range(16)))
