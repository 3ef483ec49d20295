// Hand-built ZIP archives for the reader's tests: a Python script writes each
// record with struct, so every field can be made exactly as wrong as needed.
#ifndef VEXO_TESTS_LIB_UTIL_UNZIP_TEST_FIXTURES_H
#define VEXO_TESTS_LIB_UTIL_UNZIP_TEST_FIXTURES_H

namespace unzip_test {

// argv[1]: output directory. Prints nothing; every archive is a file there.
inline constexpr char FIXTURE_SCRIPT[] = R"PY(
import os, struct, sys, zlib

out = sys.argv[1]
DOS_TIME = (13 << 11) | (45 << 5) | (30 // 2)       # 13:45:30
DOS_DATE = ((2019 - 1980) << 9) | (7 << 5) | 14      # 2019-07-14

def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()

def entry(name, data=b'', method=0, payload=None, **kw):
    e = dict(name=name, data=data, method=method, flags=0, version=20, extra=b'',
             crc=zlib.crc32(data), usize=len(data), disk=0, local_offset=None)
    e['payload'] = payload if payload is not None else (deflate(data) if method == 8 else data)
    e['csize'] = len(e['payload'])
    e.update(kw)
    return e

def build(path, entries, comment=b'', cd_size=None, cd_offset=None, zip64=None, trailer=b''):
    body = b''
    for e in entries:
        e['offset'] = len(body)
        body += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, e['flags'], e['method'], DOS_TIME, DOS_DATE,
                            e['crc'] & 0xffffffff, len(e['payload']), len(e['data']), len(e['name']), 0)
        body += e['name'] + e['payload']
    cd = b''
    for e in entries:
        offset = e['offset'] if e['local_offset'] is None else e['local_offset']
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x031e, e['version'], e['flags'], e['method'],
                          DOS_TIME, DOS_DATE, e['crc'] & 0xffffffff, e['csize'], e['usize'], len(e['name']),
                          len(e['extra']), 0, e['disk'], 0, 0, offset)
        cd += e['name'] + e['extra']
    start = len(body)
    size = len(cd) if cd_size is None else cd_size
    ecd_offset = start if cd_offset is None else cd_offset
    tail = b''
    if zip64 is not None:
        # zip64: (cd size, version needed, record size)
        z64_size, z64_version, z64_record = zip64
        z64_size = len(cd) if z64_size is None else z64_size
        z64_pos = start + len(cd)
        tail += struct.pack('<IQHHIIQQQQ', 0x06064b50, z64_record, 45, z64_version, 0, 0,
                            len(entries), len(entries), z64_size, start)
        tail += struct.pack('<IIQI', 0x07064b50, 0, z64_pos, 1)
        size, ecd_offset = 0xffffffff, 0xffffffff
    n = len(entries)
    tail += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n, n, size & 0xffffffff, ecd_offset & 0xffffffff, len(comment))
    with open(os.path.join(out, path), 'wb') as f:
        f.write(body + cd + tail + comment + trailer)

def unicode_path(name, utf8, crc_delta=0):
    data = struct.pack('<BI', 1, (zlib.crc32(name) + crc_delta) & 0xffffffff) + utf8
    return struct.pack('<HH', 0x7075, len(data)) + data

def ntfs(mtime_ticks):
    attr = struct.pack('<HHQQQ', 1, 24, mtime_ticks, 0, 0)
    data = b'\0\0\0\0' + attr
    return struct.pack('<HH', 0x000a, len(data)) + data

def zip64_block(*values):
    return struct.pack('<HH', 0x0001, 8 * len(values)) + b''.join(struct.pack('<Q', v) for v in values)

text = b'The quick brown fox jumps over the lazy dog.\n' * 20

with open(os.path.join(out, 'tiny.bin'), 'wb') as f:
    f.write(b'PK\x05\x06' + b'\0' * 17)
open(os.path.join(out, 'empty.bin'), 'wb').close()

fake_ecd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0, 0, 0, 0, 200)
build('fake_ecd.zip', [entry(b'a.txt', text)], comment=fake_ecd)
build('far_ecd.zip', [entry(b'a.txt', text)], comment=b'c' * 65535)
build('mid_ecd.zip', [entry(b'a.txt', text)], comment=b'c' * 40000)

name = b'caf\x82.txt'
build('unicode.zip', [
    entry(name, text, extra=unicode_path(name, 'café.txt'.encode())),
    entry(b'bad\x82.txt', text, extra=unicode_path(b'bad\x82.txt', 'bád.txt'.encode(), 1)),
    entry(b'flag.txt', text, flags=0x0800, extra=unicode_path(b'flag.txt', 'fläg.txt'.encode())),
])

# every size and offset of the second entry comes from its ZIP64 block
entries = [entry(b'short.bin', text, csize=0xffffffff, usize=0xffffffff, extra=zip64_block(len(text)))]
d = entry(b'full.bin', text, method=8, usize=0xffffffff, csize=0xffffffff, local_offset=0xffffffff)
first_len = 30 + len(b'short.bin') + len(text)
d['extra'] = zip64_block(len(text), len(deflate(text)), first_len)
build('zip64_fields.zip', entries + [d])

build('checks.zip', [
    entry(b'v64.bin', text, version=64),
    entry(b'v63.bin', text, version=63),
    entry(b'badcrc_stored.bin', text, crc=zlib.crc32(text) ^ 1),
    entry(b'badcrc_deflate.bin', text, method=8, crc=zlib.crc32(text) ^ 0x80000000),
    entry(b'stored_longer.bin', text, csize=len(text) + 10),
    entry(b'stored_shorter.bin', text, csize=len(text) - 10),
    entry(b'other_disk.bin', text, disk=1),
    entry(b'patch.bin', text, flags=0x0020),
    entry(b'strong.bin', text, flags=0x0040),
    entry(b'deflate.bin', text, method=8),
    entry(b'ntfs.bin', text, extra=ntfs(132_000_000_000_000_000 + 1234567)),
    entry(b'empty.bin', b''),
    entry(b'empty_deflate.bin', b'', method=8),
])

build('cd_beyond.zip', [entry(b'a.txt', text)], cd_size=0xfffffff0)
build('cd_offset_beyond.zip', [entry(b'a.txt', text)], cd_offset=0x7ffffff0)
build('zip64_huge_cd.zip', [entry(b'a.txt', text)], zip64=(3 << 40, 45, 44))
build('zip64_ok.zip', [entry(b'a.txt', text)], zip64=(None, 45, 44))
build('zip64_small.zip', [entry(b'a.txt', text)], zip64=(0, 45, 43))
build('zip64_version.zip', [entry(b'a.txt', text)], zip64=(0, 64, 44))

build('names.zip', [
    entry(b'seta.bin', b'seta'),
    entry(b'set/a.bin', b'set/a'),
    entry(b'roms/'),
    entry(b'A.Bin', b'A.Bin'),
    entry(b'x/set/a.bin', b'set/a'),
    entry(b'empty.dat', b''),
])

# sizes no data of theirs could hold; beside them a deflate stream near the
# method's densest, which must still be taken
build('lying.zip', [
    entry(b'deflate_huge.bin', text, method=8, usize=0xfffffff0),
    entry(b'stored_huge.bin', text, usize=0xfffffff0),
    entry(b'zip64_huge.bin', text, method=8, usize=0xffffffff, extra=zip64_block(0xfffffffe)),
    entry(b'lzma_huge.bin', text, method=14, usize=0xfffffff0),
    entry(b'packed_beyond.bin', text, method=8, csize=0x7ffffff0),
    entry(b'dense.bin', bytes(1 << 20), method=8),
])

# two entries on one local header; one whose data runs into the next header
build('shared.zip', [
    entry(b'one.bin', text, method=8),
    entry(b'two.bin', text, method=8, local_offset=0),
    entry(b'long.bin', text, method=8, csize=len(deflate(text)) + 40),
    entry(b'after.bin', text, method=8),
])

# a fixture small enough to damage at every offset: stored, deflate, a
# directory, NTFS and ZIP64 blocks
build('small.zip', [
    entry(b'dir/'),
    entry(b'dir/s.txt', b'stored text\n'),
    entry(b'dir/d.txt', text[:200], method=8, extra=ntfs(132_000_000_000_000_000)),
    entry(b'z.bin', b'zip64', extra=zip64_block(5), usize=0xffffffff),
], comment=b'hi')
)PY";

} // namespace unzip_test

#endif // VEXO_TESTS_LIB_UTIL_UNZIP_TEST_FIXTURES_H
