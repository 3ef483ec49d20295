#!/usr/bin/env python3
"""Writes a small Nero NRG image (version 5.5 chunks, DAOX and CUEX).

Usage: nrg_writer.py OUT MODE,SIZE,PREGAP,FRAMES...
Each track is a DAOX mode (0x0000 data, 0x0700 audio and so on), its sector
size and its pregap and frame counts; the frames of all tracks lie back to
back from the start of the file, each byte numbered by its frame.
"""
import struct
import sys

out, spec = sys.argv[1], sys.argv[2:]
tracks = [tuple(int(x, 0) for x in s.split(',')) for s in spec]
# the track data, then the chunks, then the footer naming the first chunk
data = bytearray()
daox = bytearray()
pos = 0
for mode, size, pregap, frames in tracks:
    index0 = pos
    index1 = pos + pregap * size
    end = index1 + frames * size
    for f in range(pregap + frames):
        data += bytes([(f * 7 + i) & 0xff for i in range(size)])
    daox += b'\0' * 12 + struct.pack('>HHH', size, mode, 0) + struct.pack('>QQQ', index0, index1, end)
    pos = end
# chunk size again, the catalogue number, padding, the TOC type, first and last track
body = struct.pack('>I', 22 + len(daox)) + b'\0' * 13 + b'\0' + b'\0\0' + bytes([1, len(tracks)]) + daox
# control/ADR, BCD track, index and a start relative to the two-second lead-in
cuex = bytearray()
cuex += struct.pack('>BBBBi', 0x41, 0, 0, 0, -150)
lsn = 0
for n, (mode, size, pregap, frames) in enumerate(tracks, 1):
    ctrl = 0x01 if mode == 0x0700 else 0x41
    cuex += struct.pack('>BBBBi', ctrl, int(str(n), 16), 0, 0, lsn - 150 if n == 1 else lsn)
    lsn += pregap
    cuex += struct.pack('>BBBBi', ctrl, int(str(n), 16), 1, 0, lsn)
    lsn += frames
cuex += struct.pack('>BBBBi', 0x01, 0xaa, 1, 0, lsn)
chunks = b'CUEX' + struct.pack('>I', len(cuex)) + bytes(cuex) + b'DAOX' + struct.pack('>I', len(body)) + body + b'END!' + struct.pack('>I', 0)
first = len(data)
open(out, 'wb').write(bytes(data) + chunks + b'NER5' + struct.pack('>Q', first))
