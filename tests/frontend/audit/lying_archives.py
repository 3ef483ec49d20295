#!/usr/bin/env python3
"""-romident over archives whose entries lie about their sizes.

lying_archives.py VEXO

One run over a folder of small archives: zip entries, deflated, stored and
with a ZIP64 block, that declare about 4 GiB; a 7-Zip entry that declares as
much over eleven packed bytes; a zip whose thousand directory records all
name one local header holding 16 MiB of deflated zeros; and one honest zip.
Every lying entry is refused ("error decompressing file" and why), the honest one is
read, and the run's peak memory and time stay those of the small files.
"""
import os
import resource
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# the program's own start-up under the sanitizers stays well below this; one
# buffer sized by a lying entry is 4 GiB
PEAK_KIB_MAX = 768 * 1024
SECONDS_MAX = 60

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def write_zip(path, name, payload, method, crc, usize, extra=b'', records=1):
    """One local header, then records central directory records naming it."""
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, method, 0, 0x21, crc,
                        len(payload), usize & 0xffffffff, len(name), 0) + name + payload
    cd = b''
    for i in range(records):
        record_name = name if records == 1 else b'%05d.bin' % i
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 45 if extra else 20, 0, method, 0, 0x21,
                          crc, len(payload), usize & 0xffffffff, len(record_name), len(extra), 0, 0, 0, 0, 0)
        cd += record_name + extra
    n = records
    ecd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n, n, len(cd), len(local), 0)
    with open(path, 'wb') as f:
        f.write(local + cd + ecd)


def number_7z(value):
    for extra in range(8):
        if value < (1 << (7 * (extra + 1))):
            prefix = (0xff00 >> extra) & 0xff
            return bytes([prefix | (value >> (8 * extra))]) + value.to_bytes(8, 'little')[:extra]
    return b'\xff' + value.to_bytes(8, 'little')


def write_7z(path, name, pack, declared):
    """One Copy-coded entry whose folder declares declared bytes."""
    h = b'\x01\x04\x06' + number_7z(0) + number_7z(1) + b'\x09' + number_7z(len(pack)) + b'\x00'
    h += b'\x07\x0b' + number_7z(1) + b'\x00' + number_7z(1) + b'\x01\x00\x0c' + number_7z(declared) + b'\x00'
    h += b'\x08\x0d' + number_7z(1) + b'\x09\x0a\x01' + struct.pack('<I', zlib.crc32(pack)) + b'\x00\x00'
    names = b'\x00' + name.encode('utf-16-le') + b'\x00\x00'
    h += b'\x05' + number_7z(1) + b'\x11' + number_7z(len(names)) + names + b'\x00\x00'
    start = struct.pack('<QQI', len(pack), len(h), zlib.crc32(h))
    with open(path, 'wb') as f:
        f.write(b'7z\xbc\xaf\x27\x1c\x00\x04' + struct.pack('<I', zlib.crc32(start)) + start + pack + h)


def main(argv):
    program = argv[1]
    with tempfile.TemporaryDirectory(prefix='lyingarchives') as folder:
        sets = os.path.join(folder, 'sets')
        os.mkdir(sets)
        text = b'a lying entry\n' * 8
        crc = zlib.crc32(text)
        huge = 0xfffffff0
        write_zip(os.path.join(sets, 'deflate.zip'), b'deflate.bin', deflate(text), 8, crc, huge)
        write_zip(os.path.join(sets, 'stored.zip'), b'stored.bin', text, 0, crc, huge)
        zip64 = struct.pack('<HHQ', 0x0001, 8, 0xfffffffe)
        write_zip(os.path.join(sets, 'zip64.zip'), b'zip64.bin', deflate(text), 8, crc, 0xffffffff, zip64)
        write_7z(os.path.join(sets, 'lying.7z'), 'seven.bin', b'eleven byte', huge)
        zeros = bytes(16 << 20)
        write_zip(os.path.join(sets, 'shared.zip'), b'shared.bin', deflate(zeros), 8, zlib.crc32(zeros), len(zeros),
                  records=1000)
        write_zip(os.path.join(sets, 'good.zip'), b'good.bin', deflate(text), 8, crc, len(text))
        check(max(os.path.getsize(os.path.join(sets, f)) for f in os.listdir(sets)) < 128 * 1024, 'the archives are small')

        env = dict(os.environ)
        env.setdefault('ASAN_OPTIONS', 'detect_leaks=0')
        start = time.monotonic()
        result = subprocess.run([program, '-inipath', folder, '-cfg_directory', folder, '-romident', sets],
                                cwd=folder, capture_output=True, text=True, env=env, timeout=600)
        seconds = time.monotonic() - start
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss

        check(result.returncode == 9, 'status %d, not 9 (no match): %s' % (result.returncode, result.stderr[-2000:]))
        for entry in ('deflate.zip/deflate.bin', 'stored.zip/stored.bin', 'zip64.zip/zip64.bin', 'lying.7z/seven.bin'):
            # the reason follows, naming the entry and what its records cannot hold
            check(('\n%s/%s: error decompressing file: %s ' % (sets, entry, entry.split('/')[1])) in '\n' + result.stderr,
                  '%s is not refused: %s' % (entry, result.stderr[-2000:]))
        refused = [line for line in result.stderr.splitlines()
                   if line.startswith(sets + '/shared.zip/') and line.endswith('.bin: error decompressing file')]
        check(len(refused) == 1000, '%d of the shared records refused' % len(refused))
        check(any('good.bin' in line and line.endswith('NO MATCH') for line in result.stdout.splitlines()),
              'the honest entry is not read: %s' % result.stdout)
        check(peak_kib < PEAK_KIB_MAX, 'peak memory %d KiB' % peak_kib)
        check(seconds < SECONDS_MAX, '%.1f s' % seconds)
        print('peak %d KiB, %.1f s' % (peak_kib, seconds))

    for failure in failures:
        print('FAIL:', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
