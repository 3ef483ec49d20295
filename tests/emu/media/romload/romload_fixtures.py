#!/usr/bin/env python3
"""Fixtures of the ROM loader tests.

romload_fixtures.py hash FILE...
    prints "NAME CRC32 SHA1" per file, as zlib and hashlib compute them
romload_fixtures.py random FILE SIZE SEED
    writes SIZE seeded pseudo-random bytes
romload_fixtures.py nibbles SOURCE LOW HIGH
    writes the low and the high nibble of every source byte, each in the low nibble
romload_fixtures.py chd FILE VERSION SHA1 [FIELD=VALUE ...]
    writes a compressed hunk image of versions 3, 4 or 5 whose hunks are not
    stored (a map of empty entries; a compressed version 5 image has map
    offset 0, as one still being built); the fields length, hunkbytes,
    unitbytes, logical, codec and parent override the defaults; magic=TEXT
    replaces the magic, truncate=N cuts the file
"""

import hashlib
import random
import struct
import sys
import zlib


def hash_files(paths):
    for path in paths:
        data = open(path, 'rb').read()
        print('%s %08x %s' % (path, zlib.crc32(data) & 0xffffffff, hashlib.sha1(data).hexdigest()))


def write_random(path, size, seed):
    rng = random.Random(seed)
    open(path, 'wb').write(bytes(rng.getrandbits(8) for _ in range(size)))


def write_nibbles(source, low, high):
    data = open(source, 'rb').read()
    open(low, 'wb').write(bytes(b & 0x0f for b in data))
    open(high, 'wb').write(bytes(b >> 4 for b in data))


def write_chd(path, version, sha1, overrides):
    fields = {'hunkbytes': 4096, 'unitbytes': 512, 'logical': 0x100000, 'codec': 0, 'parent': '', 'magic': 'VComprHD'}
    for item in overrides:
        key, value = item.split('=', 1)
        fields[key] = value if key in ('parent', 'magic') else int(value, 0)
    digest = bytes.fromhex(sha1)
    parent = bytes.fromhex(fields['parent']) if fields['parent'] else bytes(20)
    magic = fields['magic'].encode()
    hunkbytes = fields['hunkbytes']
    if version == 5:
        mapoffset = 0 if fields['codec'] else 124
        body = struct.pack('>IIII QQQ II', fields['codec'], 0, 0, 0, fields['logical'], mapoffset, 0,
                           hunkbytes, fields['unitbytes']) + digest + digest + parent
        length = 124
        hunks = (fields['logical'] + hunkbytes - 1) // hunkbytes if hunkbytes else 0
        mapbytes = 0 if fields['codec'] or hunks > 0xffffffff else hunks * 4
    else:
        # as many hunks as hold the logical size, as a real image has
        hunks = (fields['logical'] + hunkbytes - 1) // hunkbytes if hunkbytes else 256
        flags = 1 if fields['parent'] else 0
        if version == 4:
            body = struct.pack('>III QQ I', flags, fields['codec'], hunks, fields['logical'], 0, fields['hunkbytes'])
            body += digest + parent + digest
            length = 108
        else:
            body = struct.pack('>III QQ', flags, fields['codec'], hunks, fields['logical'], 0) + bytes(32)
            body += struct.pack('>I', fields['hunkbytes']) + digest + parent
            length = 120
        mapbytes = hunks * 16
    maplength = length
    length = fields.get('length', length)
    data = magic + struct.pack('>II', length, version) + body
    data = data[:maplength] + bytes(mapbytes)
    data = data.ljust(124, b'\0')
    if 'truncate' in fields:
        data = data[:fields['truncate']]
    open(path, 'wb').write(data)


def main(argv):
    command = argv[1]
    if command == 'hash':
        hash_files(argv[2:])
    elif command == 'random':
        write_random(argv[2], int(argv[3], 0), int(argv[4]))
    elif command == 'nibbles':
        write_nibbles(argv[2], argv[3], argv[4])
    elif command == 'chd':
        write_chd(argv[2], int(argv[3]), argv[4], argv[5:])
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)
