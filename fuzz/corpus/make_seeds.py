#!/usr/bin/env python3
"""Writes the seed inputs that Python makes itself, and the source files the
archive, image and movie tools turn into seeds.

usage: make_seeds.py WORK OUT
  WORK gets tree/ (files to archive) and pnm/ (images for pnmtopng);
  OUT/<target>/ gets the seeds made here."""

import os
import random
import struct
import sys

work, out = sys.argv[1], sys.argv[2]
rng = random.Random(1234)


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode('utf-8'))


def seed(target, name, data):
    put(os.path.join(out, target, name), data)


# ---------------------------------------------------------------- archives

put(os.path.join(work, 'tree', 'readme.txt'), 'A short text that compresses.\n' * 20)
put(os.path.join(work, 'tree', 'empty.txt'), b'')
put(os.path.join(work, 'tree', 'UPPER.TXT'), 'upper case name\n')
put(os.path.join(work, 'tree', 'dir', 'sub', 'data.bin'), bytes(rng.randrange(256) for _ in range(700)))
put(os.path.join(work, 'tree', 'dir', 'code.bin'), bytes([0xe8, 0, 0, 0, 0, 0x90] * 40))
put(os.path.join(work, 'tree', 'caf\u00e9.txt'), 'unicode name\n')


# ---------------------------------------------------------------- images

def pnm(name, magic, width, height, maxval, samples):
    header = '%s\n%d %d\n' % (magic, width, height)
    if maxval:
        header += '%d\n' % maxval
    body = bytearray()
    for value in samples:
        body += struct.pack('>H', value) if maxval > 255 else bytes([value])
    put(os.path.join(work, 'pnm', name), header.encode() + bytes(body))


w, h = 11, 7
pnm('grey8.pgm', 'P5', w, h, 255, [(x * 23 + y * 5) & 255 for y in range(h) for x in range(w)])
pnm('grey16.pgm', 'P5', w, h, 65535, [(x * 5000 + y * 333) & 0xffff for y in range(h) for x in range(w)])
pnm('grey4.pgm', 'P5', w, h, 15, [(x + y) & 15 for y in range(h) for x in range(w)])
pnm('rgb8.ppm', 'P6', w, h, 255, [v for y in range(h) for x in range(w) for v in (x * 20, y * 30, (x ^ y) * 9)])
pnm('rgb16.ppm', 'P6', w, h, 65535, [v for y in range(h) for x in range(w) for v in (x * 6000, y * 9000, 0x1234)])
pnm('few.ppm', 'P6', w, h, 255, [v for y in range(h) for x in range(w) for v in ((255, 0, 0) if (x + y) % 3 else (0, 0, 255))])
pnm('mask.pgm', 'P5', w, h, 255, [255 if x > y else 0 for y in range(h) for x in range(w)])
bits = bytearray()
for y in range(h):
    row = 0
    for x in range(8):
        row = (row << 1) | ((x + y) & 1)
    bits += bytes([row, 0xa0])
put(os.path.join(work, 'pnm', 'mono.pbm'), b'P4\n%d %d\n' % (w, h) + bytes(bits))
put(os.path.join(work, 'pnm', 'text.txt'), 'Title A small image\nAuthor nobody\n')


# ---------------------------------------------------------------- JEDEC

STX, ETX = b'\x02', b'\x03'


def jedec_text(fuses, default=0, with_sums=True):
    count = len(fuses)
    body = b'\x02Made by hand*\nQP20* QF%d*\nF%d*\n' % (count, default)
    for start in range(0, count, 32):
        body += b'L%05d ' % start + bytes(ord('1') if f else ord('0') for f in fuses[start:start + 32]) + b'*\n'
    packed = bytearray((count + 7) // 8)
    for i, f in enumerate(fuses):
        if f:
            packed[i // 8] |= 1 << (i % 8)
    if with_sums:
        body += b'C%04X*\n' % (sum(packed) & 0xffff)
    body += ETX
    xmit = sum(b & 0x7f for b in body) & 0xffff
    return b'header text\r\n' + body + (b'%04X' % xmit if with_sums else b'0000')


def jedec_binary(fuses):
    packed = bytearray((len(fuses) + 7) // 8)
    for i, f in enumerate(fuses):
        if f:
            packed[i // 8] |= 1 << (i % 8)
    return struct.pack('>I', len(fuses)) + bytes(packed)


for count in (1, 37, 2194):
    fuses = [rng.randrange(2) for _ in range(count)]
    seed('fuzz_jedec', 'map%d.jed' % count, jedec_text(fuses))
    seed('fuzz_jedec', 'map%d.bin' % count, jedec_binary(fuses))
seed('fuzz_jedec', 'nosums.jed', jedec_text([1, 0, 1, 1] * 10, default=1, with_sums=False))


# ---------------------------------------------------------------- VBI lines

def manchester_line(code, width, shift, low=0x10, high=0xe0):
    """24 bits, each a low-high (1) or high-low (0) pair of halves."""
    clock = (width - 24) / 24.0
    start = 6
    line = [low] * width
    for bit in range(24):
        value = (code >> (23 - bit)) & 1
        first, second = (low, high) if value else (high, low)
        left = start + bit * clock - clock / 2
        for x in range(int(left), int(left + clock)):
            if 0 <= x < width:
                line[x] = first if x < left + clock / 2 else second
    return [v << shift for v in line]


def vbi_seed(shift, bits, rows):
    return bytes([shift, bits]) + b''.join(struct.pack('<H', v & 0xffff) for row in rows for v in row)


seed('fuzz_vbi', 'line.vbi', vbi_seed(0, 24, [manchester_line(0xf81234, 720, 0)]))
seed('fuzz_vbi', 'line-shift8.vbi', vbi_seed(8, 24, [manchester_line(0x88ffff, 400, 8)]))
for name, codes in (('frame.vbi', (0x8ba000, 0xf80123, 0xf80123)), ('frame-split.vbi', (0x80eeee, 0xf81000, 0xf81001))):
    width = 256
    rows = [[0x10] * width for _ in range(19)]
    rows[11] = [0xe8] * width
    for index, code in enumerate(codes):
        rows[16 + index] = manchester_line(code, width, 0)
    seed('fuzz_vbi', name, vbi_seed(0, 24, rows))


# ---------------------------------------------------------------- text

text = 'first line\nsecond \u00e9\u00e8 line\r\nthird \u20ac\rfourth \U0001f600 end'
seed('fuzz_corefile', 'plain.txt', text)
seed('fuzz_corefile', 'utf8-bom.txt', b'\xef\xbb\xbf' + text.encode('utf-8'))
seed('fuzz_corefile', 'utf16le.txt', b'\xff\xfe' + text.encode('utf-16-le'))
seed('fuzz_corefile', 'utf16be.txt', b'\xfe\xff' + text.encode('utf-16-be'))
seed('fuzz_corefile', 'utf32le.txt', b'\xff\xfe\x00\x00' + text.encode('utf-32-le'))
seed('fuzz_corefile', 'utf32be.txt', b'\x00\x00\xfe\xff' + text.encode('utf-32-be'))
seed('fuzz_corefile', 'latin1.txt', 'caf\u00e9 na\u00efve\n'.encode('latin-1'))
seed('fuzz_corefile', 'bad-utf16.txt', b'\xff\xfe' + b'\x00\xd8a\x00' + b'\x00\xdc' + b'\n\x00')
import zlib
seed('fuzz_corefile', 'deflated.z', zlib.compress(text.encode('utf-8') * 10))

seed('fuzz_unicode', 'mixed.txt', text)
seed('fuzz_unicode', 'utf16.bin', text.encode('utf-16-le'))
seed('fuzz_unicode', 'utf32.bin', text.encode('utf-32-le'))
seed('fuzz_unicode', 'decomposed.txt', 'e\u0301 A\u030a \ufb01 \u2460 \u00df \u0130')
seed('fuzz_unicode', 'ill-formed.bin', b'\xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xf8\x88\x80\x80\x80 \xe2\x82 \x80')


# ---------------------------------------------------------------- XML

def nested(depth):
    return ''.join('<n d="%d">' % i for i in range(depth)) + 'core' + '</n>' * depth


seed('fuzz_xml', 'nested.xml', '<?xml version="1.0"?>\n<root>' + nested(40) + '</root>\n')
seed('fuzz_xml', 'settings.xml', '''<?xml version="1.0" encoding="UTF-8"?>
<!-- settings -->
<mameconfig version="10">
    <system name="pacman">
        <counters coins="3" tickets="0x10" />
        <input><port tag=":IN0" type="P1_UP" mask="$1" defvalue="#1" value="1.5e3">KEYCODE_UP</port></input>
        <video screen="0" value="&lt;&amp;&gt;&quot;&#x41;&#66;"/>
    </system>
</mameconfig>
''')
seed('fuzz_xml', 'utf16.xml', '<?xml version="1.0" encoding="UTF-16"?><a b="\u00e9">\u20ac</a>'.encode('utf-16'))
seed('fuzz_xml', 'doctype.xml', '<?xml version="1.0"?>\n<!DOCTYPE r [<!ENTITY e "expanded">]>\n<r>&e; <![CDATA[<raw>]]> <?pi data?></r>\n')


# ---------------------------------------------------------------- floppy images

def mfi(cylinders, resolution, heads, tracks, form=0x20203533, variant=0x44445344):
    """tracks: (position index, head, cell words, write splice) in table order"""
    entries = (cylinders << resolution) * heads
    table = bytearray(16 * entries)
    data = b''
    offset = 32 + len(table)
    for index, head, words, splice in tracks:
        packed = zlib.compress(struct.pack('<%dI' % len(words), *words))
        struct.pack_into('<IIII', table, 16 * (index * heads + head), offset + len(data), len(packed), 4 * len(words), splice)
        data += packed
    header = b'ZARNFLOPPYIMAGE\0' + struct.pack('<IIII', cylinders | (resolution << 30), heads, form, variant)
    return header + bytes(table) + data


# every cell 2,000 units, flux changes of an MFM-like pattern
cells = [(0x10000000 if i & 1 else 0) | 2000 * (1 + (i % 3)) for i in range(50000)]
total = sum(c & 0x0fffffff for c in cells)
cells = [c for c in cells]
while total > 200000000:
    total -= cells.pop() & 0x0fffffff
cells.append(200000000 - total)
seed('fuzz_mfi', 'two-tracks.mfi', mfi(2, 0, 2, [(0, 0, cells, 100), (1, 1, [0x20000000 | 200000000], 0)]))
seed('fuzz_mfi', 'half-tracks.mfi', mfi(2, 1, 1, [(0, 0, [100000000, 0x10000000 | 100000000], 5), (1, 0, [200000000], 0)]))
seed('fuzz_mfi', 'empty.mfi', mfi(0, 0, 2, []))


# ---------------------------------------------------------------- flux floppy formats

def hfe(cylinders, sides, encoding=0, rate=250, length=1024):
    """every side's bytes an MFM-like pattern; cylinder i at block 2 + 2 i"""
    head = b'HXCPICFE' + struct.pack('<BBBBHHBBHBBBBBB', 0, cylinders, sides, encoding, rate, 0, 7, 0, 1, 0xff, 0xff, 0xff, 0, 0xff, 0)
    head += b'\xff' * (512 - len(head))
    blocks = (length + 511) // 512
    table = b''.join(struct.pack('<HH', 2 + blocks * i, length) for i in range(cylinders))
    table += b'\xff' * (512 - len(table))
    data = b''.join(bytes((0x92, 0x24, 0x49)[k % 3] for k in range(512 * blocks)) for i in range(cylinders))
    return head + table + data


def hxcmfm(tracks, sides, stream):
    head = b'HXCMFM\0' + struct.pack('<HBHHBI', tracks, sides, 0, 250, 4, 19)
    table = b''
    offset = 19 + 11 * tracks * sides
    for i in range(tracks * sides):
        table += struct.pack('<HBII', i // sides, i % sides, len(stream), offset + len(stream) * i)
    return head + table + stream * (tracks * sides)


def ipf_record(kind, body):
    r = kind + struct.pack('>I', 12 + len(body)) + bytes(4) + body
    return r[:8] + struct.pack('>I', zlib.crc32(r)) + r[12:]


def ipf_words(*w):
    return struct.pack('>%dI' % len(w), *w)


def ipf(density, mode, gap_stream, index=0):
    """one track: a coded data element and a gap of 200 cells"""
    data = bytes([0x22, 4, 0x44, 0x89, 0x4e, 0x4e, 0x00])
    payload = ipf_words(64, 200, 32 + 16 + len(data), 0, 0, mode, 0x4e, 32 + 16) + ipf_words(0, 0, 0, 0x55) + data + gap_stream
    return (ipf_record(b'CAPS', b'') + ipf_record(b'INFO', ipf_words(1, 0, 0, 0, 0, 0, 0, 83, 0, 1, *([0] * 11)))
            + ipf_record(b'IMGE', ipf_words(2, 1, density, 0, 0, 0, index, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0))
            + ipf_record(b'DATA', ipf_words(len(payload), 0, zlib.crc32(payload), 1)) + payload)


def dfi(blocks):
    """blocks: (track, head, flux bytes)"""
    return b'DFE2' + b''.join(struct.pack('>HHHI', t, h, 0, len(d)) + d for t, h, d in blocks)


seed('fuzz_flux_formats', 'mfm-44.hfe', hfe(44, 2))
seed('fuzz_flux_formats', 'fm-22.hfe', hfe(22, 1, encoding=2, rate=125))
seed('fuzz_flux_formats', 'mfm-2.hfe', hfe(2, 2))
seed('fuzz_flux_formats', 'fm-2.hfe', hfe(2, 1, encoding=2, rate=125))
seed('fuzz_flux_formats', 'two.mfm', hxcmfm(2, 2, bytes((0x92, 0x49, 0x24)[k % 3] for k in range(1500))))
seed('fuzz_flux_formats', 'mode0.ipf', ipf(2, 0, b''))
seed('fuzz_flux_formats', 'mode3.ipf', ipf(4, 3, bytes([0x21, 10, 0x22, 8, 0x4e, 0x00, 0x21, 8, 0x22, 8, 0x00, 0x00]), index=20))
seed('fuzz_flux_formats', 'index.dfi', dfi([(0, 0, bytes([100, 120, 0x7f, 0x7f, 50, 0x80 | 90]) * 4), (1, 0, bytes([200, 60, 250 & 0x7f]))]))

# sector images for fuzz_sector_formats, behind their selector byte: 0 IMD,
# 1 D88, 2 CPC DSK, 3 TD0, 4 CopyQM, 5 FDI
def imd_seed():
    head = b'IMD 1.18: seed\r\n\x1a'
    numbers = bytes([1, 2, 3])
    records = b'\x01' + bytes(range(256)) * 2 + b'\x02\x6b' + b'\x00'
    return head + bytes([5, 0, 0, 3, 2]) + numbers + records + bytes([4, 1, 0xc1, 1, 1]) + b'\x01' + b'\x01' + bytes([2]) + b'\x04\x33'

def d88_seed(kind):
    table = bytearray(0x2b0)
    body = bytearray()
    for track in range(2):
        struct.pack_into('<I', table, 0x20 + 4 * track * 2, 0x2b0 + len(body))
        for sector in range(2):
            body += bytes([track, 0, sector + 1, 1]) + struct.pack('<H', 2) + bytes([0, sector, 0xb0 * sector, 0, 0, 0, 0, 0]) + struct.pack('<H', 256) + bytes([sector]) * 256
    table[0x1b] = kind
    struct.pack_into('<I', table, 0x1c, len(table) + len(body))
    return bytes(table) + bytes(body)

def edsk_seed():
    info = bytearray(256)
    info[0:34] = b'EXTENDED CPC DSK File\r\nDisk-Info\r\n'
    info[0x30], info[0x31] = 2, 1
    info[0x34], info[0x35] = 5, 0
    track = bytearray(256)
    track[0:12] = b'Track-Info\r\n'
    track[0x14:0x18] = bytes([2, 2, 0x52, 0xe5])
    track[0x18:0x20] = bytes([0, 0, 0xc1, 2, 0, 0]) + struct.pack('<H', 512)
    track[0x20:0x28] = bytes([0, 0, 0xc2, 2, 4, 0x40]) + struct.pack('<H', 512)
    return bytes(info) + bytes(track) + bytes(range(256)) * 4

def dsk_seed():
    info = bytearray(256)
    info[0:23] = b'MV - CPCEMU Disk-File\r\n'
    info[0x30], info[0x31] = 1, 1
    struct.pack_into('<H', info, 0x32, 256 + 2 * 256)
    track = bytearray(256)
    track[0x14:0x17] = bytes([1, 2, 0x2a])
    track[0x18:0x20] = bytes([0, 0, 1, 1, 0x20, 0x20, 0, 0])
    track[0x20:0x28] = bytes([0, 0, 2, 1, 0, 0, 0, 0])
    return bytes(info) + bytes(track) + bytes([7]) * 512

seed('fuzz_sector_formats', 'two-tracks.imd', b'\x00' + imd_seed())
seed('fuzz_sector_formats', 'dd.d88', b'\x01' + d88_seed(0x00))
seed('fuzz_sector_formats', 'hd.d88', b'\x01' + d88_seed(0x20))
seed('fuzz_sector_formats', 'extended.dsk', b'\x02' + edsk_seed())
seed('fuzz_sector_formats', 'standard.dsk', b'\x02' + dsk_seed())

def td0_seed(signature=b'TD'):
    header = signature + bytes([0, 0, 0x15, 0x00, 1, 0, 0, 1, 0, 0])
    track = bytes([3, 0, 0, 0])
    plain = bytes([0, 0, 1, 2, 0, 0]) + struct.pack('<H', 513) + b'\x00' + bytes(range(256)) * 2
    pattern = bytes([0, 0, 2, 2, 0x04, 0]) + struct.pack('<H', 5) + b'\x01' + struct.pack('<H', 100) + b'\xe5\xf6'
    runs = bytes([2, 3]) + b'ABCD' + bytes([0, 255]) + bytes(range(255)) + bytes([0, 237]) + bytes(range(237)) + bytes([3, 1]) + b'abcdefgh'
    packed = bytes([0, 0, 3, 2, 0x02, 0]) + struct.pack('<H', len(runs) + 1) + b'\x02' + runs
    return header + track + plain + pattern + packed + bytes([1, 1, 1, 0]) + bytes([1, 1, 1, 2, 0x10, 0]) + b'\xff\x00\x00\x00'

def cqm_seed():
    header = bytearray(133)
    header[0:3] = b'CQ\x14'
    struct.pack_into('<H', header, 3, 512)
    struct.pack_into('<H', header, 0x10, 2)
    struct.pack_into('<H', header, 0x12, 2)
    header[0x5b] = 2
    header[0x71] = 0
    runs = b''
    for s in range(8):
        runs += struct.pack('<h', 256) + bytes([s]) * 256 + struct.pack('<h', -256) + bytes([s + 0x40])
    return bytes(header) + runs

def fdi_seed():
    header = bytearray(512)
    header[0:25] = b'Formatted Disk Image file'
    header[0x8e:0x91] = bytes([0, 1, 1])
    header[0x98:0x9c] = bytes([0, 1, 0, 1])
    return bytes(header) + bytes(512)

seed('fuzz_sector_formats', 'methods.td0', b'\x03' + td0_seed())
seed('fuzz_sector_formats', 'two-tracks.cqm', b'\x04' + cqm_seed())
seed('fuzz_sector_formats', 'two-tracks.fdi', b'\x05' + fdi_seed())
