#!/usr/bin/env python3
# Checks a state file against the entry list and the raw body the test
# gathered: python3 savefile_check.py STATE ENTRIES BODY SYSTEM
# ENTRIES holds one line per entry: name, typesize, typecount, blockcount and
# stride, separated by tabs.
import struct
import sys
import zlib


def main():
    state_path, entries_path, body_path, system = sys.argv[1:5]
    data = open(state_path, 'rb').read()
    body = open(body_path, 'rb').read()
    crc = 0
    for line in open(entries_path).read().splitlines():
        name, *shape = line.split('\t')
        crc = zlib.crc32(name.encode(), crc)
        crc = zlib.crc32(struct.pack('<4I', *map(int, shape)), crc)
    expected_name = system.encode().ljust(18, b'\0')
    checks = [
        ('magic', data[0:8] == b'VEXOSAVE'),
        ('version', data[8] == 2),
        ('flags', data[9] == 0),
        ('name', data[10:28] == expected_name),
        ('signature', struct.unpack('<I', data[28:32])[0] == crc),
        ('body', zlib.decompress(data[32:]) == body),
    ]
    failed = [name for name, ok in checks if not ok]
    if failed:
        print('mismatch: ' + ', '.join(failed))
        return 1
    return 0


sys.exit(main())
