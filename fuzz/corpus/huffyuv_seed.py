#!/usr/bin/env python3
"""Turns a Huffman YUV AVI (as ffmpeg writes it) into an input of the
fuzz_huffyuv target: width u16, height u16, the codec's predictor and bit
depth bytes, table length u16, the tables, then the first frame.

usage: huffyuv_seed.py MOVIE.avi OUT"""

import struct
import sys


def chunks(data, start, end):
    while start + 8 <= end:
        fourcc, size = data[start:start + 4], struct.unpack_from('<I', data, start + 4)[0]
        yield fourcc, start + 8, size
        start += 8 + size + (size & 1)


def find(data, start, end, wanted):
    """The first chunk of type wanted at any depth, as (offset, size)."""
    for fourcc, body, size in chunks(data, start, end):
        if fourcc == wanted:
            return body, size
        if fourcc in (b'RIFF', b'LIST'):
            found = find(data, body + 4, body + size, wanted)
            if found:
                return found
    return None


data = open(sys.argv[1], 'rb').read()
strf, strf_size = find(data, 0, len(data), b'strf')
width, height = struct.unpack_from('<ii', data, strf + 4)
predictor, bits = data[strf + 40], data[strf + 41]
tables = data[strf + 44:strf + strf_size]
frame, frame_size = find(data, 0, len(data), b'00dc')
with open(sys.argv[2], 'wb') as out:
    out.write(struct.pack('<HHBBH', width, abs(height), predictor, bits, len(tables)))
    out.write(tables)
    out.write(data[frame:frame + frame_size])
