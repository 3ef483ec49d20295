#!/usr/bin/env python3
"""A model of the YMZ280B's voices: registers, the three generators, the
per-update chunk with its 15/16 fade at an end, linear resampling, pan and
the mix.

usage: ymz280b_model.py SCRIPT RENDERED

SCRIPT lines: "rom BYTE_ADDRESS VALUE", "w REGISTER VALUE" (a latch and a
data write), "render COUNT" (one stream update of COUNT samples). RENDERED
holds left and right as little-endian 32-bit values, sample by sample.
Exits 1 at the first difference."""

import struct
import sys

INDEX_SCALE = [230, 230, 230, 230, 307, 409, 512, 614]
DIFF = [1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15]
CAP = 10000


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


class Voice:
    def __init__(self):
        self.playing = 0
        self.ended = False
        self.keyon = 0
        self.looping = 0
        self.mode = 0
        self.fnum = 0
        self.level = 0
        self.pan = 0
        self.addr = [0, 0, 0, 0]   # start, loop start, loop end, stop
        self.position = 0
        self.signal = self.step = self.loop_signal = self.loop_step = 0
        self.loop_count = 0
        self.left = self.right = 0
        self.pos_step = 32
        self.output_pos = 0x4000
        self.last = self.curr = 0


class Chip:
    def __init__(self, rom):
        self.rom = rom
        self.v = [Voice() for _ in range(8)]
        self.keyon_enable = 0

    def byte(self, address):
        return self.rom.get(address & 0xFFFFFF, 0)

    def volumes(self, v):
        if v.pan == 8:
            v.left = v.right = v.level
        elif v.pan < 8:
            v.left = v.level
            v.right = 0 if v.pan == 0 else v.level * (v.pan - 1) // 7
        else:
            v.left = v.level * (15 - v.pan) // 7
            v.right = v.level

    def steps(self, v):
        f = (v.fnum & 0xFF) if v.mode == 1 else (v.fnum & 0x1FF)
        v.pos_step = (f + 1) * 32

    def write(self, reg, data):
        if reg == 0xFF:
            enable = data >> 7
            if self.keyon_enable and not enable:
                for v in self.v:
                    v.playing = 0
            elif not self.keyon_enable and enable:
                for v in self.v:
                    if v.keyon and v.looping:
                        v.playing = 1
            self.keyon_enable = enable
            return
        if reg >= 0x80:
            return
        v = self.v[(reg >> 2) & 7]
        func = reg & 0xE3
        if func == 0x00:
            v.fnum = (v.fnum & 0x100) | data
            self.steps(v)
        elif func == 0x01:
            v.fnum = (v.fnum & 0xFF) | ((data & 1) << 8)
            v.looping = (data >> 4) & 1
            mode = (data >> 5) & 3
            key = data >> 7
            if mode == 0:
                key = 0
            else:
                v.mode = mode
            if not v.keyon and key and self.keyon_enable:
                v.playing = 1
                v.position = v.addr[0]
                v.signal = v.loop_signal = 0
                v.step = v.loop_step = 127
                v.loop_count = 0
            elif v.keyon and not key:
                v.playing = 0
            v.keyon = key
            self.steps(v)
        elif func == 0x02:
            v.level = data
            self.volumes(v)
        elif func == 0x03:
            v.pan = data & 15
            self.volumes(v)
        else:
            k = func & 3
            a = v.addr[k]
            if func & 0xE0 == 0x20:
                a = (a & 0x1FFFE) | (data << 17)
            elif func & 0xE0 == 0x40:
                a = (a & 0x1FE01FE) | (data << 9)
            else:
                a = (a & 0x1FFFE00) | (data << 1)
            v.addr[k] = a

    def generate(self, v, n):
        out = []
        start, loop_start, loop_end, stop = v.addr
        while len(out) < n:
            if v.mode == 1:
                b = self.byte(v.position >> 1)
                nib = (b & 15) if v.position & 1 else (b >> 4)
                v.signal = max(-32768, min(32767, v.signal + tdiv(v.step * DIFF[nib], 8)))
                v.step = max(127, min(24576, (v.step * INDEX_SCALE[nib & 7]) >> 8))
                out.append(v.signal)
                v.position += 1
                if v.looping:
                    if v.position == loop_start and v.loop_count == 0:
                        v.loop_signal, v.loop_step = v.signal, v.step
                    if v.position >= loop_end and v.keyon:
                        v.position = loop_start
                        v.signal, v.step = v.loop_signal, v.loop_step
                        v.loop_count += 1
            else:
                a = v.position >> 1
                if v.mode == 2:
                    out.append(s16(self.byte(a) << 8))
                    v.position += 2
                else:
                    out.append(s16((self.byte(a + 1) << 8) | self.byte(a)))
                    v.position += 4
                if v.looping and v.keyon and v.position >= loop_end:
                    v.position = loop_start
            if v.position >= stop:
                v.ended = True
                break
        return out, n - len(out)

    @staticmethod
    def between(v, prev, curr, left, right, i):
        """Output samples from i on between two source samples; the next i."""
        while i < len(left) and v.output_pos < 0x4000:
            s = (prev * (0x4000 - v.output_pos) + curr * v.output_pos) >> 14
            left[i] += s * v.left
            right[i] += s * v.right
            v.output_pos += v.pos_step
            i += 1
        return i

    def update(self, count):
        left = [0] * count
        right = [0] * count
        for v in self.v:
            prev, curr = v.last, v.curr
            if not v.playing and prev == 0 and curr == 0:
                v.output_pos = 0x4000
                continue
            i = self.between(v, prev, curr, left, right, 0)
            if v.output_pos < 0x4000:
                continue
            v.output_pos -= 0x4000
            n = min((v.output_pos + (count - i) * v.pos_step + 0x4000) >> 14, CAP)
            if v.playing and v.mode in (1, 2, 3):
                chunk, missing = self.generate(v, n)
            else:
                chunk, missing = [0] * n, 0
            if missing > 0 or v.ended:
                v.ended = False
                base = n - missing
                t = curr if base == 0 else chunk[base - 1]
                for _ in range(missing):
                    t = (t * 15) >> 4 if t >= 0 else -((-t * 15) >> 4)
                    chunk.append(t)
                if base:
                    v.playing = 0
            prev, curr = curr, chunk[0]
            at = 0
            while i < count:
                i = self.between(v, prev, curr, left, right, i)
                while v.output_pos >= 0x4000:
                    v.output_pos -= 0x4000
                    prev = curr
                    at = min(at + 1, n - 1)
                    curr = chunk[at]
            v.last, v.curr = prev, curr
        return [tdiv(x, 256) for x in left], [tdiv(x, 256) for x in right]


def main():
    with open(sys.argv[2], 'rb') as f:
        data = f.read()
    theirs = struct.unpack('<%di' % (len(data) // 4), data)
    lines = [line.split() for line in open(sys.argv[1]) if line.strip()]
    rom = {int(w[1], 0): int(w[2], 0) for w in lines if w[0] == 'rom'}
    chip = Chip(rom)
    n = 0
    for w in lines:
        if w[0] == 'w':
            chip.write(int(w[1], 0), int(w[2], 0))
        elif w[0] == 'render':
            left, right = chip.update(int(w[1]))
            for l, r in zip(left, right):
                got = list(theirs[2 * n:2 * n + 2])
                if [l, r] != got:
                    print('sample %d: model %s, chip %s' % (n, [l, r], got))
                    return 1
                n += 1
    if 2 * n != len(theirs):
        print('the chip rendered %d samples, the script %d' % (len(theirs) // 2, n))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
