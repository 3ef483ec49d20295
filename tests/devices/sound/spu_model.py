#!/usr/bin/env python3
"""A model of the SPU's voice path, written on its own: ADPCM runs decoded into
caches, loop caches, the pitch counter with pitch modulation, linear
interpolation, the ADSR phases as float ramps, volumes, noise, the output
rings and passes, and the "Room" reverb.

Usage: spu_model.py SCRIPT [RENDERED.raw READ.raw]

The script holds one command a line ('#' starts a comment; numbers are hex):
  ram ADDRESS BYTES...   DMA of the bytes to sound RAM at ADDRESS
  w OFFSET VALUE         register write at the byte offset
  render FRAMES          one output request of FRAMES stereo frames
  read OFFSET            register read at the byte offset
With a rendered file (signed 16-bit stereo frames, little-endian, the requests
one after another) and a file of the values read (unsigned 16-bit), the
model's samples and reads are compared with them: exit 0 when all are equal,
else the first differences are printed and exit 1. Without them the model's
samples are written to standard output.
"""

import struct
import sys

NEVER = 0xffffffff
RAM_SIZE = 0x80000
RING_BYTES = 8192
REVERB_SIZE = 65536


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def u32(x):
    return x & 0xffffffff


def s16(x):
    x &= 0xffff
    return x - 0x10000 if x & 0x8000 else x


def s32(x):
    x &= 0xffffffff
    return x - 0x100000000 if x & 0x80000000 else x


def sat(x):
    return max(-32768, min(32767, x))


def trunc(x):
    return int(x)


# ADPCM filters, 1/64 units
FILTERS = [(0, 0), (60, 0), (115, -52), (98, -55), (122, -60)]

# full-scale sweep times in milliseconds at 44,100 frames per second
LINEAR_MS = [0.05, 0.06, 0.07, 0.09, 0.1, 0.12, 0.15, 0.18, 0.21, 0.24, 0.29, 0.36, 0.41, 0.48, 0.58, 0.73, 0.83,
             0.97, 1.2, 1.5, 1.7, 1.9, 2.3, 2.9, 3.3, 3.9, 4.6, 5.8, 6.6, 7.7, 9.3, 12, 13, 15, 19, 23, 27, 31, 37, 46,
             53, 62, 74, 93, 110, 120, 150, 190, 210, 250, 300, 370, 420, 500, 590, 740, 850, 990, 1200, 1500, 1700,
             2000, 2400, 3000, 3400, 4000, 4800, 5900, 6800, 7900, 9500, 12000, 14000, 16000, 19000, 24000, 27000,
             32000, 38000, 48000, 54000, 63000, 76000, 95000, 109000, 127000, 152000, 190000, 218000, 254000, 304000,
             380000, 436000, 508000, 608000, 760000, 872000, 1016000, 1216000, 1520000, 1744000, 2032000, 2432000,
             3040000, 3488000, 4064000, 4864000, 6080000]
POS_EXP_MS = [0.09, 0.11, 0.13, 0.16, 0.18, 0.21, 0.25, 0.32, 0.36, 0.42, 0.51, 0.64, 0.73, 0.85, 1, 1.3, 1.5, 1.7,
              2, 2.5, 2.9, 3.4, 4.1, 5.1, 5.8, 6.8, 8.1, 10, 12, 14, 16, 20, 23, 27, 33, 41, 46, 54, 65, 81, 93, 110,
              130, 160, 190, 220, 260, 330, 370, 430, 520, 650, 740, 870, 1000, 1300, 1500, 1700, 2100, 2600, 3000,
              3500, 4200, 5200, 5900, 6900, 8300, 10000, 12000, 14000, 17000, 21000, 24000, 28000, 33000, 42000, 48000,
              55000, 67000, 83000, 95000, 111000, 133000, 166000, 190000, 222000, 266000, 333000, 380000, 444000,
              532000, 666000, 760000, 888000, 1064000, 1332000, 1520000, 1776000, 2128000, 2664000]
NEG_EXP_MS = [0.07, 0.09, 0.11, 0.14, 0.18, 0.21, 0.25, 0.31, 0.39, 0.45, 0.53, 0.64, 0.81, 0.93, 1.1, 1.3, 1.6, 1.9,
              2.2, 2.6, 3.3, 3.8, 4.4, 5.3, 6.7, 7.6, 8.9, 11, 13, 15, 18, 21, 27, 31, 36, 43, 53, 61, 71, 86, 110, 120,
              140, 170, 210, 240, 290, 340, 430, 490, 570, 680, 860, 980, 1100, 1400, 1700, 2000, 2300, 2700, 3400,
              3900, 4600, 5500, 6800, 7800, 9100, 11000, 14000, 16000, 18000, 22000, 27000, 31000, 36000, 44000, 55000,
              63000, 73000, 88000, 109000, 125000, 146000, 175000, 219000, 250000, 292000, 350000, 438000, 500000,
              584000, 700000, 876000, 1000000, 1168000, 1400000, 1752000, 2000000, 2336000, 2800000, 3504000, 4000000,
              4672000, 5600000, 7008000, 8000000, 9344000, 11200000]
DECAY_MS = [0.07, 0.18, 0.39, 0.81, 1.6, 3.3, 6.7, 13, 27, 53, 110, 210, 430, 860, 1700, 3400]
LINEAR_RELEASE_MS = [0.04, 0.09, 0.18, 0.36, 0.73, 1.5, 2.9, 5.8, 12, 23, 46, 93, 190, 370, 1740, 1500, 3000, 5900,
                     12000, 24000, 48000, 95000, 190000, 380000, 760000, 1520000, 3040000]
EXP_RELEASE_MS = [0.07, 0.18, 0.39, 0.81, 1.6, 3.3, 6.7, 13, 27, 53, 110, 210, 430, 860, 1700, 3400, 6800, 14000,
                  27000, 55000, 109000, 219000, 438000, 876000, 1752000, 3504000, 7008000]


def rates(times):
    # level units per frame, in single precision
    return [f32(1.0 / f32(f32(t) * f32(44.1))) for t in times]


LINEAR, POS_EXP, NEG_EXP, DECAY, LINEAR_RELEASE, EXP_RELEASE = (
    rates(t) for t in (LINEAR_MS, POS_EXP_MS, NEG_EXP_MS, DECAY_MS, LINEAR_RELEASE_MS, EXP_RELEASE_MS))


def lookup(table, i):
    return table[i] if i < len(table) else 0.0


ROOM_REGISTERS = [0x007d, 0x005b, 0x6d80, 0x54b8, 0xbed0, 0x0000, 0x0000, 0xba80, 0x5800, 0x5300, 0x04d6, 0x0333,
                  0x03f0, 0x0227, 0x0374, 0x01ef, 0x0334, 0x01b5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                  0x0000, 0x0000, 0x01b4, 0x0136, 0x00b8, 0x005c, 0x8000, 0x8000]
# band feedback, band gain, left and right comb delays (ms), comb gain, all-pass delay (ms), all-pass gain
ROOM = (-0.3112, 0.7832, (20.7, 31.3, 40.1711, 51.6803), (21.7025, 30.2, 42.6655, 48.6691), 0.8, 0.0, 0.0)
REVERB_OFF = (0.0, 0.0, (0, 0, 0, 0), (0, 0, 0, 0), 0.0, 0.0, 0.0)
PRESETS = [([0] * 32, REVERB_OFF), (ROOM_REGISTERS, ROOM)]


class Cache:
    """One run of blocks from a start address to its end-flag block, decoded."""

    def __init__(self, start):
        self.start = start
        self.end = start
        self.loop_addr = 0
        self.is_loop = False
        self.data = []
        self.history = (0, 0)
        self.loop_caches = {}

    def index(self, address):
        return 28 * ((address - self.start) // 16)


def decode_block(ram, address, history):
    info = ram[address]
    f0, f1 = FILTERS[info >> 4] if (info >> 4) < len(FILTERS) else (0, 0)
    shift = info & 15
    s1, s2 = history
    out = []
    for b in ram[address + 2:address + 16]:
        for nibble in (b & 15, b >> 4):
            s = ((f0 * s1 + f1 * s2 + 32) >> 6) + (s16(nibble << 12) >> shift)
            s = s16(s)
            out.append(s)
            s1, s2 = s, s1
    return out, (s1, s2)


class Voice:
    def __init__(self):
        self.play = None  # (cache, sample index)
        self.loop = None
        self.loop_cache = None  # decoded samples after the loop point
        self.frac = 0
        self.lc_pos = NEVER
        self.phase = 0
        self.attack = self.decay = self.sustain = self.release = 0.0
        self.sustain_level = 0.0
        self.level = 0.0
        self.env_step = 0.0
        self.volume = [0, 0]
        self.step = 0
        self.to_end = NEVER
        self.to_irq = NEVER
        self.to_env = NEVER
        self.in_lc = False
        self.force_loop = False


class Reverb:
    def __init__(self):
        self.comb = [[[0] * REVERB_SIZE for _ in range(4)] for _ in range(2)]
        self.band = [[0] * REVERB_SIZE for _ in range(2)]
        self.ap_in = [[0] * REVERB_SIZE for _ in range(2)]
        self.ap_out = [[0] * REVERB_SIZE for _ in range(2)]
        self.hist = [[0, 0], [0, 0]]
        self.pos = 0

    def process(self, out, send, first, frames, p, vols):
        a, b, left, right, comb_gain, ap_ms, ap_gain = p
        if not f32(b) > 0.0:
            for i in range(first, first + frames):
                for c in range(2):
                    out[i][c] = sat(out[i][c] + send[i][c])
            return
        mask = REVERB_SIZE - 1
        a_fixed = trunc(f32(a) * 32767.0)
        b_fixed = trunc(32767.0 * f32(b))

        def delay(ms):
            return trunc(f32(f32(f32(ms) / f32(1000.0)) * f32(44100))) & ~3

        delays = [[delay(ms) for ms in left], [delay(ms) for ms in right]]
        g = trunc(f32(f32(comb_gain) * f32(32767.0)))
        d = delay(ap_ms)
        h = trunc(f32(f32(32767.0) * f32(ap_gain)))
        for i in range(first, first + frames):
            pos = self.pos
            for c in range(2):
                x = send[i][c]
                x1, x2 = self.hist[c]
                t = x + x2 + ((a_fixed * self.band[c][(pos - 1) & mask]) >> 15)
                v = s32(t * b_fixed)
                self.band[c][pos] = 0x7fff if v > 0x3fffffff else max(v >> 15, -32768)
                self.hist[c] = [x, x1]
            for c in range(2):
                band = self.band[c]
                total = 0
                for k in range(4):
                    comb = self.comb[c][k]
                    j = (pos - delays[c][k]) & mask
                    comb[pos] = sat(((comb[j] * g) >> 15) + band[j])
                    total += comb[pos]
                s = total >> 2
                if d != 0:
                    j = (pos - d) & mask
                    self.ap_in[c][pos] = s
                    self.ap_out[c][pos] = sat(self.ap_in[c][j] + (((self.ap_out[c][j] - band[pos]) * h) >> 15))
                    s = self.ap_out[c][pos]
                out[i][c] = sat(out[i][c] + ((s * vols[c]) >> 15) + send[i][c])
            self.pos = (pos + 1) & mask


class Spu:
    def __init__(self):
        self.ram = bytearray(RAM_SIZE)
        self.reg = [0] * 256
        self.reg[0x1ac >> 1] = 0x0480
        self.voices = [Voice() for _ in range(24)]
        self.block_map = {}
        self.dirty = 0xffffffff
        self.taddr = 0
        self.ring_read = self.ring_write = self.ring_fill = 0
        self.dry = [[0, 0] for _ in range(RING_BYTES // 4)]
        self.wet = [[0, 0] for _ in range(RING_BYTES // 4)]
        self.scratch = [[0, 0] for _ in range(RING_BYTES // 4)]
        self.noise_ring = [[0, 0] for _ in range(RING_BYTES // 4)]
        self.rendered = 0
        self.requested = 0
        self.noise_acc = 0
        self.noise_seed = 0x181c
        self.noise = 0x7fff
        self.reverb = Reverb()
        self.reverb_params = REVERB_OFF

    # registers

    def r(self, offset):
        return self.reg[(offset >> 1) & 0xff]

    def r32(self, offset):
        return self.r(offset) | ((self.r(offset + 2) & 0xff) << 16)

    def bit(self, offset, v):
        return (self.r32(offset) >> v) & 1

    def set_bit(self, offset, v, on):
        word = self.r32(offset)
        word = (word | (1 << v)) if on else (word & ~(1 << v))
        self.reg[offset >> 1] = word & 0xffff
        self.reg[(offset >> 1) + 1] = (self.reg[(offset >> 1) + 1] & 0xff00) | ((word >> 16) & 0xff)

    def irq_enabled(self):
        return self.r(0x1aa) & 0x40

    def write(self, offset, value):
        r = offset & 0x1fe
        if r == 0x1a6:
            self.reg[r >> 1] = value
            self.taddr = value * 8
        elif r == 0x1a8:
            raise ValueError('the data port is not modelled')
        elif r == 0x1a4:
            self.dirty |= 1 << 26
            self.reg[r >> 1] = value
        elif r == 0x1aa:
            if (value ^ self.r(r)) & 0x40:
                self.dirty |= 1 << 26
            self.reg[r >> 1] = value
        else:
            self.reg[r >> 1] = value
            if 0x1c2 <= r <= 0x1fe:
                self.dirty |= 1 << 24
            if r <= 0x17f:
                v = r >> 4
                if r & 0xf == 0xe:
                    self.voices[v].force_loop = True
                self.dirty |= 1 << v
                if r & 0xf in (0, 2) and not value & 0x8000:
                    volume = value & 0x7fff
                    self.voices[v].volume[(r & 0xf) >> 1] = volume - 0x8000 if volume & 0x4000 else volume
        self.update_key()
        self.update_voice_state()

    def dma(self, address, data):
        self.write(0x1a6, address // 8)
        t = self.taddr
        n = min(len(data), RAM_SIZE - t)
        for block in range(t >> 4, (t + n + 15) >> 4):
            if block in self.block_map:
                self.unmap(self.block_map[block])
        self.ram[t:t + n] = data[:n]
        self.dirty |= 1 << 25

    # caches

    def unmap(self, cache):
        for block in range(cache.start >> 4, cache.end >> 4):
            if self.block_map.get(block) is cache:
                del self.block_map[block]

    def cache_at(self, address):
        found = self.block_map.get(address >> 4)
        if found:
            return found
        cache = Cache(address)
        a = address
        while True:
            if a >= RAM_SIZE:
                cache.end = RAM_SIZE
                break
            old = self.block_map.get(a >> 4)
            if old:
                self.unmap(old)
            self.block_map[a >> 4] = cache
            flags = self.ram[a + 1]
            if flags & 6 == 6:
                cache.loop_addr = a
            if flags & 1:
                cache.is_loop = bool(flags & 2)
                cache.end = a + 16
                break
            a += 16
        history = (0, 0)
        for b in range(cache.start, cache.end, 16):
            samples, history = decode_block(self.ram, b, history)
            cache.data.extend(samples)
        cache.history = history
        return cache

    def translate(self, address):
        cache = self.cache_at(address)
        return (cache, cache.index(address))

    def loop_cache_for(self, jumping, target, loop_start):
        key = (jumping.end, loop_start)
        if key not in target.loop_caches:
            history = jumping.history
            samples = []
            a = loop_start
            while a < target.end and len(samples) < 112:
                block, history = decode_block(self.ram, a, history)
                samples.extend(block)
                a += 16
            target.loop_caches[key] = samples
        return target.loop_caches[key]

    def update_voice_loop(self, v):
        vi = self.voices[v]
        vi.loop = None
        cache = vi.play[0]
        loop_start = 0
        if not vi.force_loop and cache.loop_addr:
            vi.loop = (cache, cache.index(cache.loop_addr))
            loop_start = cache.loop_addr
        if vi.loop is None and cache.is_loop:
            repeat = (self.r(v * 0x10 + 0xe) * 8 + 15) & ~15
            if repeat and repeat < RAM_SIZE and self.ram[repeat + 1] & 2:
                if cache.start <= repeat < cache.end:
                    vi.loop = (cache, cache.index(repeat))
                else:
                    vi.loop = self.translate(repeat)
                loop_start = repeat
        if vi.loop is not None:
            vi.loop_cache = self.loop_cache_for(cache, vi.loop[0], loop_start)

    # keys and envelopes

    def update_key(self):
        on = self.r32(0x188)
        off = self.r32(0x18c)
        self.dirty |= (on | off) & 0xffffff
        for v in range(24):
            if off >> v & 1:
                self.key_off(v)
        for v in range(24):
            if on >> v & 1:
                self.key_on(v)
        self.reg[0x19c >> 1] |= on & 0xffff
        self.reg[0x19e >> 1] |= on >> 16
        for r in (0x188, 0x18a, 0x18c, 0x18e):
            self.reg[r >> 1] = 0

    def key_on(self, v):
        vi = self.voices[v]
        vi.play = self.translate(self.r(v * 0x10 + 0x6) * 8)
        vi.loop = None
        vi.frac = 0
        vi.in_lc = False
        vi.lc_pos = NEVER
        vi.force_loop = False
        self.reg[(v * 0x10 + 0xc) >> 1] = 1
        a = self.r(v * 0x10 + 0x8)
        b = self.r(v * 0x10 + 0xa)
        vi.phase = 0
        vi.level = 0.0
        vi.attack = lookup(POS_EXP if a & 0x8000 else LINEAR, (a >> 8) & 0x7f)
        vi.decay = -DECAY[(a >> 4) & 0xf]
        vi.sustain_level = f32(((a & 0xf) + 1) * f32(0.0625))
        index = (b >> 6) & 0x7f
        if b & 0x8000:
            vi.sustain = -lookup(NEG_EXP, index) if b & 0x4000 else lookup(POS_EXP, index)
        else:
            vi.sustain = -lookup(LINEAR, index) if b & 0x4000 else lookup(LINEAR, index)
        vi.release = -lookup(EXP_RELEASE if b & 0x20 else LINEAR_RELEASE, b & 0x1f)
        vi.to_env = trunc(1.0 / vi.attack) if vi.attack != 0.0 else 0
        vi.env_step = vi.attack

    def key_off(self, v):
        vi = self.voices[v]
        if vi.phase <= 3:
            vi.phase = 3
            vi.to_env = 0

    def update_envelope(self, vi):
        while vi.to_env == 0:
            vi.phase += 1
            if vi.phase == 1:
                vi.level = 1.0
                vi.env_step = vi.decay
                vi.to_env = trunc((vi.sustain_level - 1.0) / vi.decay) if vi.decay != 0.0 else NEVER
            elif vi.phase == 2:
                vi.level = vi.sustain_level
                vi.env_step = vi.sustain
                if vi.sustain > 0.0:
                    vi.to_env = trunc((1.0 - vi.level) / vi.sustain)
                elif vi.sustain < 0.0:
                    vi.to_env = trunc(f32(-vi.level / vi.sustain))
                else:
                    vi.to_env = NEVER
            elif vi.phase == 3:
                vi.to_env = NEVER
                vi.env_step = 0.0
                if vi.sustain <= 0.0:
                    vi.level = 0.0
                    return False
                vi.level = 1.0
            elif vi.phase == 4:
                vi.level = min(max(vi.level, 0.0), 1.0)
                vi.env_step = vi.release
                vi.to_env = trunc(f32(-vi.level / vi.release)) if vi.release != 0.0 else NEVER
            elif vi.phase == 5:
                vi.level = 0.0
                vi.env_step = 0.0
                vi.to_env = NEVER
                return False
        return True

    # timing

    def update_voice_state(self):
        if self.dirty & (3 << 25):
            self.dirty &= ~(3 << 25)
            self.dirty |= 0xffffff
        for v in range(24):
            if not self.dirty >> v & 1:
                continue
            vi = self.voices[v]
            if vi.play is not None and vi.play[1] < len(vi.play[0].data):
                vi.step = self.r(v * 0x10 + 0x4)
                self.update_voice_events(vi)
            else:
                vi.play = None
            self.dirty &= ~(1 << v)

    def update_voice_events(self, vi):
        if vi.step == 0:
            vi.to_end = vi.to_irq = NEVER
            return
        c = u32(vi.step - 1 - vi.frac)
        cache, index = vi.play
        vi.to_end = u32((len(cache.data) - index) * 4096 + c) // vi.step
        if vi.in_lc:
            vi.to_end = min(vi.to_end, u32((len(vi.loop_cache) - vi.lc_pos) * 4096 + c) // vi.step)
        # the interrupt is never enabled by the scripts
        vi.to_irq = NEVER

    # rendering

    def generate(self, frames):
        self.requested += frames
        self.process_until(self.requested)
        if self.dirty & (1 << 24):
            regs = [self.r(0x1c0 + 2 * i) for i in range(32)]
            for values, params in PRESETS:
                if values == regs:
                    self.reverb_params = params
            self.dirty &= ~(1 << 24)
        out = []
        left = frames
        while left:
            if self.ring_fill == 0:
                out.extend([[0, 0] for _ in range(left)])
                break
            n = min(left * 4, self.ring_fill, RING_BYTES - self.ring_read) // 4
            first = self.ring_read // 4
            chunk = [list(self.dry[first + i]) for i in range(n)]
            wet = {i: self.wet[first + i] for i in range(n)}
            self.reverb.process(chunk, wet, 0, n, self.reverb_params,
                                [s16(self.r(0x184)), s16(self.r(0x186))])
            out.extend(chunk)
            self.ring_read = (self.ring_read + 4 * n) & (RING_BYTES - 1)
            self.ring_fill -= 4 * n
            left -= n
        return out

    def process_until(self, target):
        while self.rendered < target:
            n = min(target - self.rendered, 2048)
            excess = self.ring_fill + 4 * n - RING_BYTES
            if excess > 0:
                self.ring_read = (self.ring_read + excess) & (RING_BYTES - 1)
                self.ring_fill -= excess
            n = min(n, (RING_BYTES - self.ring_write) // 4)
            self.ring_fill += 4 * n
            first = self.ring_write // 4
            self.ring_write = (self.ring_write + 4 * n) & (RING_BYTES - 1)
            for i in range(first, first + n):
                self.dry[i] = [0, 0]
                self.wet[i] = [0, 0]
            if self.r32(0x194):
                self.fill_noise(first, n)
            for v in range(24):
                modout = None
                if v < 23 and self.bit(0x190, v + 1):
                    for i in range(first, first + n):
                        self.scratch[i] = [0, 0]
                    modout = self.scratch
                if not self.bit(0x19c, v):
                    self.reg[(v * 0x10 + 0xc) >> 1] = 0
                    continue
                mix = self.wet if self.bit(0x198, v) else self.dry
                if self.bit(0x194, v):
                    source = self.noise_ring
                elif self.bit(0x190, v):
                    source = self.scratch
                else:
                    source = None
                if not self.process_voice(v, n, mix, source, modout, first):
                    self.set_bit(0x19c, v, False)
                    self.voices[v].play = None
                    self.voices[v].loop = None
            self.rendered += n

    def fill_noise(self, first, n):
        k = trunc(f32(f32(65536.0) / f32(64 - ((self.r(0x1aa) >> 8) & 0x3f))))
        increment = (3 * k) >> 1
        for i in range(first, first + n):
            self.noise_ring[i] = [self.noise, self.noise]
            self.noise_acc += increment
            if self.noise_acc > 0xffff:
                self.noise_acc -= 0xffff
                s = self.noise_seed
                s = ((~(s ^ (s >> 1)) << 14) & 0x4000) | (s >> 1)
                self.noise_seed = s
                self.noise = s16(2 * s)

    def process_voice(self, v, n, mix, source, modout, first):
        vi = self.voices[v]
        if vi.play is None:
            return False
        modulated = self.bit(0x190, v)
        noise = self.bit(0x194, v)
        off = first
        result = True
        while n > 0:
            if modulated:
                k = 0
                if min(vi.to_env, vi.to_irq, vi.to_end) != 0:
                    pitch = self.r(v * 0x10 + 0x4)
                    vi.step = u32(((s16(source[off][0]) + 0x8000) * pitch) >> 15)
                    self.generate_voice(v, mix, source, modout, off, 1, False)
                    k = 1
            else:
                k = min(vi.to_env, vi.to_irq, vi.to_end, n)
                if k > 0:
                    self.generate_voice(v, mix, source, modout, off, k, noise)
            n -= k
            off += k
            vi.to_end = u32(vi.to_end - k)
            if vi.to_irq != NEVER:
                vi.to_irq -= k
            if vi.to_env != NEVER:
                vi.to_env -= k
            cache, index = vi.play
            if modulated:
                at_end = index >= len(cache.data)
            else:
                at_end = vi.to_end == 0
            if vi.in_lc and vi.lc_pos >= len(vi.loop_cache):
                vi.in_lc = False
                at_end = index >= len(cache.data)
            if at_end:
                overshoot = index - len(cache.data)
                self.update_voice_loop(v)
                if vi.loop is None:
                    self.set_bit(0x198, v, False)
                    result = False
                    break
                vi.play = (vi.loop[0], vi.loop[1] + overshoot)
                vi.lc_pos = overshoot
                vi.in_lc = overshoot < len(vi.loop_cache)
            if vi.to_env == 0 and not self.update_envelope(vi):
                result = False
                break
            self.update_voice_events(vi)
        self.reg[(v * 0x10 + 0xc) >> 1] = trunc(32767.0 * vi.level) & 0xffff
        return result

    def generate_voice(self, v, mix, source, modout, off, n, noise):
        vi = self.voices[v]
        if modout is not None:
            gl = gr = f32(16383.0)
        else:
            gl, gr = float(vi.volume[0]), float(vi.volume[1])
        e, d = vi.level, vi.env_step
        start_l = trunc(f32(f32(2 * e) * gl))
        start_r = trunc(f32(f32(2 * e) * gr))
        inc_l = trunc(f32(gl * f32(2 * d)))
        inc_r = trunc(f32(f32(2 * d) * gr))
        vi.level = f32(e + f32(f32(n) * d))

        xs = []
        if noise:
            xs = [(source[off + i][0], source[off + i][1]) for i in range(n)]
            advance = (n * vi.step + vi.frac) >> 12
            vi.play = (vi.play[0], vi.play[1] + advance)
            if vi.in_lc:
                vi.lc_pos += advance
            vi.frac = (n * vi.step + vi.frac) & 0xfff
        else:
            cache = vi.play[0]
            for _ in range(n):
                if vi.in_lc:
                    samples, pos = vi.loop_cache, vi.lc_pos
                else:
                    samples, pos = cache.data, vi.play[1]
                s0 = samples[pos]
                if pos + 1 < len(samples):
                    s1 = samples[pos + 1]
                else:
                    s1 = self.sample_after_end(v)
                x = s0 + (((s1 - s0) * vi.frac) >> 12)
                xs.append((x, x))
                vi.frac += vi.step
                advance = vi.frac >> 12
                vi.frac &= 0xfff
                vi.play = (vi.play[0], vi.play[1] + advance)
                if vi.in_lc:
                    vi.lc_pos += advance

        for i, (xl, xr) in enumerate(xs):
            gain_l = start_l + i * inc_l
            gain_r = start_r + i * inc_r
            frame = mix[off + i]
            if modout is None:
                frame[0] = sat(frame[0] + ((xl * gain_l) >> 15))
                frame[1] = sat(frame[1] + ((xr * gain_r) >> 15))
            else:
                ml = (xl * gain_l) >> 15
                mr = (xr * gain_r) >> 15
                modout[off + i] = [ml, mr]
                frame[0] = sat(frame[0] + ((ml * vi.volume[0]) >> 15))
                frame[1] = sat(frame[1] + ((mr * vi.volume[1]) >> 15))

    def sample_after_end(self, v):
        vi = self.voices[v]
        if vi.in_lc:
            cache, index = vi.loop
            following = index + len(vi.loop_cache)
            if following < len(cache.data):
                return cache.data[following]
        self.update_voice_loop(v)
        if vi.loop is not None:
            return vi.loop_cache[0]
        return 0


def run(script_path):
    spu = Spu()
    frames = []
    reads = []
    with open(script_path) as script:
        for line in script:
            words = line.split('#', 1)[0].split()
            if not words:
                continue
            if words[0] == 'ram':
                spu.dma(int(words[1], 16), bytes.fromhex(''.join(words[2:])))
            elif words[0] == 'w':
                spu.write(int(words[1], 16), int(words[2], 16))
            elif words[0] == 'render':
                frames.extend(spu.generate(int(words[1], 16)))
            elif words[0] == 'read':
                reads.append((words[1], spu.r(int(words[1], 16))))
            else:
                raise ValueError('unknown command: ' + line)
    return frames, reads


def main():
    frames, reads = run(sys.argv[1])
    if len(sys.argv) < 3:
        for left, right in frames:
            sys.stdout.buffer.write(struct.pack('<hh', left, right))
        return 0
    with open(sys.argv[2], 'rb') as f:
        raw = f.read()
    rendered = [struct.unpack_from('<hh', raw, 4 * i) for i in range(len(raw) // 4)]
    if len(rendered) != len(frames):
        print('frames: rendered %d, model %d' % (len(rendered), len(frames)))
        return 1
    shown = 0
    for i, (got, want) in enumerate(zip(rendered, frames)):
        if tuple(got) != tuple(want):
            if shown < 10:
                print('frame %d: rendered %d %d, model %d %d' % (i, got[0], got[1], want[0], want[1]))
            shown += 1
    with open(sys.argv[3], 'rb') as f:
        raw = f.read()
    read = struct.unpack('<%dH' % (len(raw) // 2), raw)
    if len(read) != len(reads):
        print('reads: rendered %d, model %d' % (len(read), len(reads)))
        return 1
    wrong = 0
    for i, (got, (offset, want)) in enumerate(zip(read, reads)):
        if got != want:
            if wrong < 10:
                print('read %d of register %s: rendered %04x, model %04x' % (i, offset, got, want))
            wrong += 1
    if shown or wrong:
        print('%d of %d frames and %d of %d reads differ' % (shown, len(frames), wrong, len(reads)))
        return 1
    print('%d frames and %d reads equal' % (len(frames), len(reads)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
