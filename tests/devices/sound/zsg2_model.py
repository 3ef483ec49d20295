#!/usr/bin/env python3
"""A model of the ZSG-2's channel path: block decoding, the emphasis filter,
interpolation, the low-pass, volume, four gains and the ramps, which move on
every other output sample.

usage: zsg2_model.py SCRIPT RENDERED

SCRIPT lines: "rom WORD_INDEX VALUE", "w OFFSET VALUE" (a host write),
"render COUNT". RENDERED holds the chip's four outputs as little-endian
32-bit values, sample by sample. Exits 1 at the first difference."""

import math
import struct
import sys

MASK32 = 0xFFFFFFFF


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def s32(v):
    v &= MASK32
    return v - 0x100000000 if v & 0x80000000 else v


def ramp_step(value):
    nib = value & 0x0F
    nib = nib - 16 if nib & 8 else nib
    shifted = s16((nib ^ 8) << (value >> 4))
    return shifted >> 4


GAINS = [0] + [int(10 ** ((n - 31) / 20) * 65535) for n in range(1, 32)]


def decode(word):
    shift = (word >> 4) & 0x0F
    values = [(word >> 8) & 0x7F, (word >> 16) & 0x7F, (word >> 24) & 0x7F,
              (word & 0x0F) | (((word >> 31) & 1) << 4) | (((word >> 23) & 1) << 5) | (((word >> 15) & 1) << 6)]
    return [s16(v << 9) >> shift for v in values]


class Channel:
    def __init__(self):
        self.regs = [0] * 16
        self.active = False
        self.cur = 0
        self.ptr = 0
        self.step = 1
        self.start = self.end = self.loop = self.page = 0
        self.vol = self.vol_target = 0
        self.vol_delta = 0
        self.cut = self.cut_initial = self.cut_target = 0
        self.cut_delta = 0
        self.emph = 0
        self.lp = 0
        self.gain = [0, 0, 0, 0]
        self.win = [0] * 5


class Chip:
    def __init__(self, rom):
        self.rom = rom
        self.ch = [Channel() for _ in range(48)]
        self.count = 0

    def write(self, offset, data):
        if offset >= 0x300:
            reg = offset - 0x300
            if reg <= 2:
                for b in range(16):
                    if data & (1 << b):
                        c = self.ch[16 * reg + b]
                        c.active = True
                        c.cur = (c.start - 1) & MASK32
                        c.ptr = 0x10000
                        c.vol = 0
                        c.vol_delta = 0x400
                        c.cut = c.cut_initial
                        c.lp = 0
            elif 4 <= reg <= 6:
                for b in range(16):
                    if data & (1 << b):
                        c = self.ch[16 * (reg - 4) + b]
                        c.vol = 0
                        c.active = False
            return
        c = self.ch[offset >> 4]
        reg = offset & 15
        c.regs[reg] = data
        if reg == 0:
            c.start = (c.start & 0xFF00) | (data >> 8)
        elif reg == 1:
            c.start = (c.start & 0x00FF) | ((data & 0xFF) << 8)
            c.page = (data >> 8) << 16
        elif reg == 4:
            c.step = data + 1
        elif reg == 5:
            c.loop = (c.loop & 0xFF00) | (data & 0xFF)
            c.gain[3] = data >> 8
        elif reg == 6:
            c.end = data
        elif reg == 7:
            c.loop = (c.loop & 0x00FF) | ((data & 0xFF) << 8)
            c.gain[2] = data >> 8
        elif reg == 8:
            c.cut_initial = data
        elif reg == 9:
            c.cut = data
        elif reg == 11:
            c.vol = data
        elif reg == 12:
            c.cut_target = data
        elif reg == 13:
            c.gain[1] = data >> 8
            c.cut_delta = ramp_step(data & 0xFF)
        elif reg == 14:
            c.vol_target = data
        elif reg == 15:
            c.gain[0] = data >> 8
            c.vol_delta = ramp_step(data & 0xFF)

    def block(self, c):
        word = self.rom.get(c.page | c.cur, 0)
        raw = decode(word) if word else [0, 0, 0, 0]
        c.win[0] = c.win[4]
        for i, x in enumerate(raw):
            c.emph = s32(c.emph + x - ((c.emph + 32) >> 6))
            c.win[i + 1] = 0x7FFF if c.emph > 0xFFFF else max(c.emph >> 1, -0x8000)

    @staticmethod
    def towards(value, delta, target):
        return min(value + delta, target) if delta >= 0 else max(value + delta, target)

    def sample(self):
        sums = [0, 0, 0, 0]
        for c in self.ch:
            if not c.active:
                continue
            c.ptr = (c.ptr + c.step) & MASK32
            if c.ptr >= 0x10000:
                c.cur = (c.cur + 1) & MASK32
                if c.cur >= c.end:
                    c.cur = c.loop
                    if c.loop + 1 >= c.end:
                        c.vol = 0
                        c.active = False
                        continue
                if c.cur == c.start:
                    c.emph = 0
                c.ptr &= 0xFFFF
                self.block(c)
            index = (c.ptr >> 14) & 3
            frac = (c.ptr << 2) & 0xFFFF
            a = c.win[index]
            d = s16(c.win[index + 1] - a)
            s = a + ((d * frac) >> 16)
            state = s32(c.lp + (s - (c.lp >> 16)) * c.cut)
            y = state >> 16
            c.lp = state if c.cut else state >> 1
            v = (y * c.vol) >> 16
            for k in range(4):
                g = c.gain[k]
                sums[k] += ((-v if g & 0x80 else v) * GAINS[g & 31]) >> 16
            if self.count & 1:
                c.vol = self.towards(c.vol, c.vol_delta, c.vol_target)
                c.cut = self.towards(c.cut, c.cut_delta, c.cut_target)
        self.count += 1
        return [max(-32768, min(32767, x)) for x in sums]


def main():
    script, rendered = sys.argv[1], sys.argv[2]
    with open(rendered, 'rb') as f:
        data = f.read()
    theirs = struct.unpack('<%di' % (len(data) // 4), data)
    rom = {}
    lines = [line.split() for line in open(script) if line.strip()]
    for words in lines:
        if words[0] == 'rom':
            rom[int(words[1], 0)] = int(words[2], 0)
    chip = Chip(rom)
    n = 0
    for words in lines:
        if words[0] == 'w':
            chip.write(int(words[1], 0), int(words[2], 0))
        elif words[0] == 'render':
            for _ in range(int(words[1])):
                ours = chip.sample()
                got = list(theirs[4 * n:4 * n + 4])
                if ours != got:
                    print('sample %d: model %s, chip %s' % (n, ours, got))
                    return 1
                n += 1
    if n * 4 != len(theirs):
        print('the chip rendered %d samples, the script %d' % (len(theirs) // 4, n))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
