#!/usr/bin/env python3
"""The exception stack frames as byte images, laid out from the frame
format tables by offset (not by push order): each frame's bytes from the new A7
up, over memory filled with 0xee, so unwritten words keep 0xee.

usage: m68k_frames_model.py KIND VALUE...   (hexadecimal)
  buserr STATUS ADDRESS IR SR PC
  1000 PC SR VECTOR
  1010 SR VECTOR PC FAULT SSW        1011 SR VECTOR PC FAULT SSW
  1111 PC SR VECTOR IR
  0000 PC SR VECTOR   0001 PC SR VECTOR   0010 SR VECTOR PC PPC
  0111 SR PPC EA SSW
Prints the image as hexadecimal bytes.
"""
import sys


def frame(kind, v):
    if kind == 'buserr':
        status, address, ir, sr, pc = v
        return 14, [(0, 2, status), (2, 4, address), (6, 2, ir), (8, 2, sr), (10, 4, pc)]
    if kind == '1000':
        pc, sr, vector = v
        return 58, [(0, 2, sr), (2, 4, pc), (6, 2, 0x8000 | vector * 4), (8, 2, 0), (10, 4, 0),
                    (16, 2, 0), (20, 2, 0), (24, 2, 0)]
    if kind in ('1010', '1011'):
        sr, vector, pc, fault, ssw = v
        size = 32 if kind == '1010' else 92
        fmt = 0xa000 if kind == '1010' else 0xb000
        fields = [(0, 2, sr), (2, 4, pc), (6, 2, fmt | vector * 4), (8, 2, 0), (10, 2, ssw),
                  (12, 2, 0), (14, 2, 0), (16, 4, fault)]
        fields += [(o, 2, 0) for o in range(20, size, 2)]
        return size, fields
    if kind == '1111':
        pc, sr, vector, ir = v
        return 34, [(0, 2, sr), (2, 4, pc), (6, 2, 0xf000 | vector * 4), (8, 2, 0), (10, 2, 0),
                    (16, 4, 0), (20, 4, 0), (24, 4, 0), (28, 2, ir), (30, 2, 0)]
    if kind in ('0000', '0001'):
        pc, sr, vector = v
        fmt = 0x1000 if kind == '0001' else 0
        return 8, [(0, 2, sr), (2, 4, pc), (6, 2, fmt | vector * 4)]
    if kind == '0010':
        sr, vector, pc, ppc = v
        return 12, [(0, 2, sr), (2, 4, pc), (6, 2, 0x2000 | vector * 4), (8, 4, ppc)]
    if kind == '0111':
        sr, ppc, ea, ssw = v
        fields = [(0, 2, sr), (2, 4, ppc), (6, 2, 0x7008), (8, 4, ea), (0x0c, 2, ssw), (0x0e, 2, 0),
                  (0x10, 4, 0), (0x14, 4, ea)]
        fields += [(o, 4, 0) for o in range(0x18, 0x3c, 4)]
        return 60, fields
    raise SystemExit('unknown frame ' + kind)


def main():
    size, fields = frame(sys.argv[1], [int(x, 16) for x in sys.argv[2:]])
    image = bytearray([0xee] * size)
    for offset, width, value in fields:
        image[offset:offset + width] = value.to_bytes(width, 'big')
    print(image.hex())


main()
