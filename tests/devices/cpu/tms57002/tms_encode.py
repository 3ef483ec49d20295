#!/usr/bin/env python3
"""Builds TMS57002 program words from their fields, for the tests.

A word: bits 23-18 the primary opcode (0x3F for a category 3 word), bits
17-11 the secondary or category 3 opcode, bit 10 which operand bits 8-7
address (1 coefficient, 0 data), bit 9 post-increment of the other operand,
bit 8 direct, bit 7 post-increment of an indirect addressed operand, bits 7-0
a direct address or an immediate.

Usage: tms_encode.py FIELD=VALUE ...  with the fields cat1, cat2, cat3,
coef (addressed operand is the coefficient), direct, inc, other_inc, adr;
prints the word in hex. tms_encode.py all prints "category code word" for
every category 1 code (0-0x3E, data operand through id with
post-increment), every category 2 code (0-0x7F, beside no category 1
operation) and every category 3 code (0-0x7F, immediate 0x5A).
"""
import sys


def word(cat1=0, cat2=0, coef=False, direct=False, inc=False, other_inc=False, adr=0):
    w = (cat1 & 0x3F) << 18 | (cat2 & 0x7F) << 11
    if coef:
        w |= 1 << 10
    if other_inc:
        w |= 1 << 9
    if direct:
        w |= 1 << 8 | (adr & 0xFF)
    elif inc:
        w |= 1 << 7
    return w


def cat3(code, imm=0):
    return 0x3F << 18 | (code & 0x7F) << 11 | (imm & 0xFF)


def main(args):
    if args == ['all']:
        for code in range(0x3F):
            print('cat1 %02x %06x' % (code, word(cat1=code, inc=True)))
        for code in range(0x80):
            print('cat2 %02x %06x' % (code, word(cat2=code, coef=True, inc=True)))
        for code in range(0x80):
            print('cat3 %02x %06x' % (code, cat3(code, 0x5A)))
        return
    fields = {}
    for a in args:
        k, v = a.split('=')
        fields[k] = int(v, 0)
    if 'cat3' in fields:
        print('%06x' % cat3(fields['cat3'], fields.get('adr', 0)))
        return
    print('%06x' % word(fields.get('cat1', 0), fields.get('cat2', 0), bool(fields.get('coef', 0)),
                        bool(fields.get('direct', 0)), bool(fields.get('inc', 0)),
                        bool(fields.get('other_inc', 0)), fields.get('adr', 0)))


if __name__ == '__main__':
    main(sys.argv[1:])
