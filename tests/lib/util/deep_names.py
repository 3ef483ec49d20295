#!/usr/bin/env python3
# Archives whose entries have long names of many folders, a/a/.../x, for the
# archive readers' search indexes: each tail of such a name is a key.
#   usage: deep_names.py CASE OUT
# zip_deep   a zip of 2 empty entries of 16,000-character names (64 KB)
# 7z_deep    a 7z of one empty entry of a 32,768-character name (Copy coder,
#            plain header)
import struct
import sys
import zipfile
import zlib


def number(value):
    # 7z numbers: the first byte's leading ones count the bytes that follow
    for extra in range(8):
        if value < 1 << (7 * (extra + 1)):
            prefix = (0xff00 >> extra) & 0xff
            return bytes([prefix | (value >> (8 * extra))]) + value.to_bytes(8, 'little')[:extra]
    return b'\xff' + value.to_bytes(8, 'little')


def seven_zip(name):
    # one entry of no bytes: an empty stream, no pack streams
    names = b'\0' + name.encode('utf-16-le') + b'\0\0'
    h = b'\x01'                                   # header
    h += b'\x05' + number(1)                      # files info: one file
    h += b'\x0e' + number(1) + b'\x80'            # empty stream
    h += b'\x0f' + number(1) + b'\x80'            # empty file
    h += b'\x11' + number(len(names)) + names     # names
    h += b'\x00\x00'
    start = struct.pack('<QQI', 0, len(h), zlib.crc32(h))
    return b'7z\xbc\xaf\x27\x1c\x00\x04' + struct.pack('<I', zlib.crc32(start)) + start + h


def main():
    case, out = sys.argv[1], sys.argv[2]
    if case == 'zip_deep':
        with zipfile.ZipFile(out, 'w') as z:
            for i in range(2):
                z.writestr('a/' * 7999 + 'x%d' % i, b'')
        return
    if case == '7z_deep':
        data = seven_zip('a/' * 16383 + 'x')
    else:
        raise SystemExit('unknown case ' + case)
    with open(out, 'wb') as f:
        f.write(data)


main()
