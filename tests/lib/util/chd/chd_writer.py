#!/usr/bin/env python3
"""Compressed hunk images written independently of the C++ code.

chd_writer.py sample OUT HUNKBYTES SEED
    writes 8 hunks: random, text, an 8-byte pattern, a copy of hunk 1, zeros,
    random, a copy of hunk 5, text again
chd_writer.py v3|v4 OUT DATA HUNKBYTES [parent=DATA] [parentsha1=HEX] [nocrc=N]
        [metaloop=1] [nosha1=1] [geometry=TEXT]
    an image of DATA with every entry type the data allows: mini patterns,
    copies of earlier hunks, hunks equal to the parent's hunk at the same
    place, deflated hunks and stored ones; nocrc=N sets the no-CRC flag of
    hunk N over a wrong CRC; metaloop=1 adds one metadata entry whose next
    entry is itself; nosha1=1 leaves the image's SHA-1 field zero
chd_writer.py v5 OUT DATA HUNKBYTES UNITBYTES [flipcrc=N] [nomap=1] [geometry=TEXT]
    a compressed image (slot 0 "zlib"): deflated hunks, stored hunks and
    copies of earlier hunks, the hunk map coded; flipcrc=N flips a bit of
    hunk N's CRC-16 in the coded map; nomap=1 leaves the map out and the
    header's map offset 0
geometry=TEXT adds a hard disk's geometry entry as the image's only metadata
Prints the image's SHA-1 as the header holds it.
"""

import binascii
import hashlib
import heapq
import random
import struct
import sys
import zlib


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def crc16(data):
    return binascii.crc_hqx(data, 0xffff)


def write_sample(path, hunkbytes, seed):
    rng = random.Random(seed)
    text = (b'the quick brown fox jumps over the lazy dog ' * (hunkbytes // 16 + 1))[:hunkbytes]
    pattern = bytes([1, 2, 3, 4, 5, 6, 7, 8]) * (hunkbytes // 8)
    rand0 = bytes(rng.getrandbits(8) for _ in range(hunkbytes))
    rand5 = bytes(rng.getrandbits(8) for _ in range(hunkbytes))
    text2 = text.replace(b'fox', b'cat')
    hunks = [rand0, text, pattern, text, bytes(hunkbytes), rand5, rand5, text2]
    open(path, 'wb').write(b''.join(hunks))


def split(data, hunkbytes):
    return [data[i:i + hunkbytes].ljust(hunkbytes, b'\0') for i in range(0, len(data), hunkbytes)]


def geometry_entry(text):
    """a hard disk's geometry entry, the last of its chain"""
    data = text.encode() + b'\0'
    return b'GDDD' + struct.pack('>B', 1) + len(data).to_bytes(3, 'big') + struct.pack('>Q', 0) + data


def write_v34(path, version, data, hunkbytes, options):
    hunks = split(data, hunkbytes)
    parent = split(open(options['parent'], 'rb').read(), hunkbytes) if 'parent' in options else []
    headerbytes = 120 if version == 3 else 108
    mapbytes = 16 * len(hunks)
    offset = headerbytes + mapbytes
    entries = []
    blobs = []
    for index, hunk in enumerate(hunks):
        crc = zlib.crc32(hunk) & 0xffffffff
        flags = 0
        if 'nocrc' in options and int(options['nocrc']) == index:
            crc ^= 0x5a5a5a5a
            flags = 0x10
        if hunk == hunk[:8] * (hunkbytes // 8) and hunkbytes % 8 == 0 and any(hunk[:8]):
            entries.append(hunk[:8] + struct.pack('>IHBB', crc, 0, 0, 3 | flags))
            continue
        if hunk in hunks[:index]:
            entries.append(struct.pack('>QIHBB', hunks.index(hunk), crc, 0, 0, 4 | flags))
            continue
        if index < len(parent) and parent[index] == hunk:
            entries.append(struct.pack('>QIHBB', index, crc, 0, 0, 5 | flags))
            continue
        packed = deflate(hunk)
        if len(packed) < hunkbytes:
            entries.append(struct.pack('>QIHBB', offset, crc, len(packed) & 0xffff, len(packed) >> 16, 1 | flags))
        else:
            packed = hunk
            entries.append(struct.pack('>QIHBB', offset, crc, hunkbytes & 0xffff, hunkbytes >> 16, 2 | flags))
        blobs.append(packed)
        offset += len(packed)

    metadata = b''
    metaoffset = 0
    if options.get('metaloop') == '1':
        metaoffset = offset
        text = b'CYLS:1,HEADS:1,SECS:8,BPS:512\0'
        metadata = b'GDDD' + struct.pack('>B', 1) + len(text).to_bytes(3, 'big') + struct.pack('>Q', metaoffset) + text
    elif 'geometry' in options:
        metaoffset = offset
        metadata = geometry_entry(options['geometry'])

    sha1 = hashlib.sha1(data).digest()
    parentsha1 = bytes.fromhex(options['parentsha1']) if 'parentsha1' in options else bytes(20)
    flags = 1 if 'parentsha1' in options else 0
    common = struct.pack('>III QQ', flags, 1 if blobs else 0, len(hunks), len(data), metaoffset)
    if version == 3:
        body = common + bytes(32) + struct.pack('>I', hunkbytes) + sha1 + parentsha1
    else:
        # no metadata: the image digest is the data's digest over no records
        overall = hashlib.sha1(sha1).digest()
        if options.get('nosha1') == '1':
            overall = bytes(20)
        body = common + struct.pack('>I', hunkbytes) + overall + parentsha1 + sha1
        sha1 = overall
    header = b'VComprHD' + struct.pack('>II', headerbytes, version) + body
    assert len(header) == headerbytes
    open(path, 'wb').write(header + b''.join(entries) + b''.join(blobs) + metadata)
    print(sha1.hex())


class bit_writer:
    def __init__(self):
        self.bits = []

    def write(self, value, count):
        for bit in range(count - 1, -1, -1):
            self.bits.append((value >> bit) & 1)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def huffman_lengths(histogram, maxbits):
    """Plain Huffman code lengths; the symbols used here never need more than maxbits."""
    heap = [(count, symbol, [symbol]) for symbol, count in enumerate(histogram) if count]
    lengths = [0] * len(histogram)
    if len(heap) == 1:
        lengths[heap[0][1]] = 1
        return lengths
    heapq.heapify(heap)
    while len(heap) > 1:
        a = heapq.heappop(heap)
        b = heapq.heappop(heap)
        for symbol in a[2] + b[2]:
            lengths[symbol] += 1
        heapq.heappush(heap, (a[0] + b[0], min(a[1], b[1]), a[2] + b[2]))
    assert max(lengths) <= maxbits
    return lengths


def canonical_codes(lengths):
    """Longer codes take the smaller values; within a length, symbol order."""
    codes = [0] * len(lengths)
    start = 0
    first = {}
    for length in range(32, 0, -1):
        count = lengths.count(length)
        first[length] = start
        start = (start + count) >> 1
    for symbol, length in enumerate(lengths):
        if length:
            codes[symbol] = first[length]
            first[length] += 1
    return codes


def write_lengths_rle(bits, lengths, fieldbits):
    runs = []
    for length in lengths:
        if runs and runs[-1][0] == length:
            runs[-1][1] += 1
        else:
            runs.append([length, 1])
    for value, count in runs:
        while count:
            if value == 1:
                bits.write(1, fieldbits)
                bits.write(1, fieldbits)
                count -= 1
            elif count <= 2:
                bits.write(value, fieldbits)
                count -= 1
            else:
                this = min(count - 3, (1 << fieldbits) - 1)
                for item in (1, value, this):
                    bits.write(item, fieldbits)
                count -= this + 3


def nbits(value):
    return value.bit_length()


def write_v5(path, data, hunkbytes, unitbytes, options):
    hunks = split(data, hunkbytes)
    offset = 124
    entries = []   # (type, length, offset, crc)
    blobs = []
    for index, hunk in enumerate(hunks):
        if hunk in hunks[:index]:
            entries.append((5, 0, hunks.index(hunk), 0))
            continue
        packed = deflate(hunk)
        kind = 0
        if len(packed) >= hunkbytes:
            packed = hunk
            kind = 4
        entries.append((kind, len(packed), offset, crc16(hunk)))
        blobs.append(packed)
        offset += len(packed)
    rawmap = b''.join(struct.pack('>B', t) + l.to_bytes(3, 'big') + o.to_bytes(6, 'big') + struct.pack('>H', c)
                      for t, l, o, c in entries)
    mapcrc = crc16(rawmap)

    # the coded types: self copies of the last hunk or the one after it, then runs
    coded = []
    last_self = 0
    for kind, length, ref, crc in entries:
        if kind == 5:
            kind = 9 if ref == last_self else 10 if ref == last_self + 1 else 5
            last_self = ref
        coded.append(kind)
    # runs of the previous type, which starts as 0
    symbols = []
    previous = 0
    count = 0
    for index, kind in enumerate(coded):
        if kind == previous:
            count += 1
            if index != len(coded) - 1:
                continue
        elif count == 0:
            symbols.append(kind)
            previous = kind
            continue
        while count:
            if count < 3:
                symbols.append(previous)
                count -= 1
            elif count <= 18:
                symbols += [7, count - 3]
                count = 0
            else:
                this = min(count, 274)
                symbols += [8, (this - 19) >> 4, (this - 19) & 15]
                count -= this
        if kind != previous:
            symbols.append(kind)
            previous = kind

    histogram = [0] * 16
    for symbol in symbols:
        histogram[symbol] += 1
    lengths = huffman_lengths(histogram, 8)
    codes = canonical_codes(lengths)
    bits = bit_writer()
    write_lengths_rle(bits, lengths, 4)
    for symbol in symbols:
        bits.write(codes[symbol], lengths[symbol])

    lengthbits = nbits(max([l for t, l, o, c in entries if t <= 4] + [0]))
    selfbits = nbits(max([o for (t, l, o, c), k in zip(entries, coded) if k == 5] + [0]))
    flip = int(options.get('flipcrc', -1))
    for index, ((kind, length, ref, crc), k) in enumerate(zip(entries, coded)):
        if index == flip:
            crc ^= 1
        if k <= 3:
            bits.write(length, lengthbits)
            bits.write(crc, 16)
        elif k == 4:
            bits.write(crc, 16)
        elif k == 5:
            bits.write(ref, selfbits)
    stream = bits.data()
    firstoffs = next((o for t, l, o, c in entries if t <= 4 and o), 0)
    maphead = struct.pack('>I', len(stream)) + firstoffs.to_bytes(6, 'big') + struct.pack('>HBBBB', mapcrc, lengthbits, selfbits, 0, 0)
    mapoffset = offset
    if options.get('nomap') == '1':
        maphead = stream = b''
        mapoffset = 0

    metadata = b''
    metaoffset = 0
    if 'geometry' in options:
        metaoffset = offset + len(maphead) + len(stream)
        metadata = geometry_entry(options['geometry'])

    rawsha1 = hashlib.sha1(data).digest()
    sha1 = hashlib.sha1(rawsha1).digest()
    header = b'VComprHD' + struct.pack('>II', 124, 5) + b'zlib' + bytes(12)
    header += struct.pack('>QQQII', len(data), mapoffset, metaoffset, hunkbytes, unitbytes) + rawsha1 + sha1 + bytes(20)
    open(path, 'wb').write(header + b''.join(blobs) + maphead + stream + metadata)
    print(sha1.hex())


def main(argv):
    command = argv[1]
    if command == 'sample':
        write_sample(argv[2], int(argv[3]), int(argv[4]))
        return
    options = dict(item.split('=', 1) for item in argv[5:] if '=' in item)
    data = open(argv[3], 'rb').read()
    if command in ('v3', 'v4'):
        write_v34(argv[2], int(command[1]), data, int(argv[4]), options)
    elif command == 'v5':
        options = dict(item.split('=', 1) for item in argv[6:])
        write_v5(argv[2], data, int(argv[4]), int(argv[5]), options)
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)
