#!/usr/bin/env python3
"""The bytes of the audit fixtures' files and their hashes.

audit_sets.py hashes            the CRC32 and SHA-1 of every file, one a line
audit_sets.py write DIR NAME... each named file (NAME or NAME=SEED:LENGTH) into DIR
audit_sets.py chdsha1 SEED LENGTH  the SHA-1 an image of those bytes without metadata records
audit_sets.py hash SEED LENGTH  the CRC32 and SHA-1 of those bytes
audit_sets.py jedec             the hashes of the JEDEC fixture's fuse binary
audit_sets.py writejedec FILE   the JEDEC fixture as text
"""
import hashlib
import os
import sys
import zlib

# name: (seed, length)
FILES = {
    'a1.bin': (1, 0x1000),
    'a2.bin': (2, 0x1000),
    'c1.bin': (3, 0x1000),
    'opt.bin': (4, 0x800),
    'nd.bin': (0, 0x800),
    'bd.bin': (5, 0x800),
    's1.bin': (6, 0x800),
    'd1.bin': (7, 0x800),
    'd2.bin': (8, 0x800),
    'k1.bin': (9, 0x800),
    'adisk': (10, 0x4000),
    'o1.bin': (12, 0x800),
    'n1.bin': (13, 0x800),
    'n2.bin': (14, 0x800),
    'nc.bin': (15, 0x800),
}

JEDEC_FUSES = '1011001110001111'
JEDEC_TEXT = '\x02\r\nQF16*\r\nF0*\r\nL0000 %s*\r\n\x030000' % JEDEC_FUSES


def data(seed, length):
    return bytes(((i * (2 * seed + 1)) ^ (i >> 8) ^ (seed * 37)) & 0xff for i in range(length))


def main(args):
    if args[0] == 'hashes':
        for name, (seed, length) in FILES.items():
            block = data(seed, length)
            print('%-8s R%08x S%s' % (name, zlib.crc32(block), hashlib.sha1(block).hexdigest()))
    elif args[0] == 'jedec':
        # the fuse binary of JEDEC_TEXT: the fuse count big-endian, then fuse n as bit n % 8 of byte n / 8
        fuses = JEDEC_FUSES
        image = bytearray(len(fuses).to_bytes(4, 'big') + bytes((len(fuses) + 7) // 8))
        for index, fuse in enumerate(fuses):
            if fuse == '1':
                image[4 + index // 8] |= 1 << (index % 8)
        print('R%08x S%s' % (zlib.crc32(image), hashlib.sha1(image).hexdigest()))
    elif args[0] == 'writejedec':
        with open(args[1], 'wb') as out:
            out.write(JEDEC_TEXT.encode('ascii'))
    elif args[0] == 'hash':
        block = data(int(args[1]), int(args[2], 0))
        print('%08x %s' % (zlib.crc32(block), hashlib.sha1(block).hexdigest()))
    elif args[0] == 'chdsha1':
        raw = hashlib.sha1(data(int(args[1]), int(args[2], 0))).digest()
        print(hashlib.sha1(raw).hexdigest())
    elif args[0] == 'write':
        folder = args[1]
        os.makedirs(folder, exist_ok=True)
        for item in args[2:]:
            if '=' in item:
                name, spec = item.split('=')
                seed, length = spec.split(':')
                block = data(int(seed), int(length, 0))
            else:
                name = item
                block = data(*FILES[name])
            with open(os.path.join(folder, name), 'wb') as out:
                out.write(block)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
