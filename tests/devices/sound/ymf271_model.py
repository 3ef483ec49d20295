#!/usr/bin/env python3
"""A PCM slot of the YMF271 rendered from its description alone: the
envelope, the gain tables, the 8- and 12-bit decoders and the loop.

    ymf271_model.py pcm BITS SAMPLES AR D1R D2R D1L TL LEVEL0 LEVEL1 LEVEL2 LEVEL3 END LOOP

The slot plays at one memory sample per output sample (fns 0, block 0,
fs 0, multiple 1) from address 0 of a memory this script makes; keyscale
and LFO are 0. Prints the memory as hex on the first line and then one
line per output channel of the samples as the chip's outputs give them.
"""
import math
import sys

AR_MS = [-1, -1, -1, -1, 6188.12, 4980.68, 4144.76, 3541.04,
         3094.06, 2490.34, 2072.38, 1770.52, 1547.03, 1245.17, 1036.19, 885.26,
         773.51, 622.59, 518.1, 441.63, 386.76, 311.29, 259.05, 221.32,
         193.38, 155.65, 129.52, 110.66, 96.69, 77.82, 64.76, 55.33,
         48.34, 38.91, 32.38, 27.66, 24.17, 19.46, 16.19, 13.83,
         12.09, 9.73, 8.1, 6.92, 6.04, 4.86, 4.05, 3.46,
         3.02, 2.47, 2.14, 1.88, 1.7, 1.38, 1.16, 1.02,
         0.88, 0.7, 0.57, 0.48, 0.43, 0.43, 0.43, 0.07]
DC_MS = [-1, -1, -1, -1, 93599.64, 74837.91, 62392.02, 53475.56,
         46799.82, 37418.96, 31196.01, 26737.78, 23399.91, 18709.48, 15598.0, 13368.89,
         11699.95, 9354.74, 7799.0, 6684.44, 5849.98, 4677.37, 3899.5, 3342.22,
         2924.99, 2338.68, 1949.75, 1671.11, 1462.49, 1169.34, 974.88, 835.56,
         731.25, 584.67, 487.44, 417.78, 365.62, 292.34, 243.72, 208.89,
         182.81, 146.17, 121.86, 104.44, 91.41, 73.08, 60.93, 52.22,
         45.69, 36.55, 33.85, 26.09, 22.83, 18.28, 15.22, 13.03,
         11.41, 9.12, 7.6, 6.51, 5.69, 5.69, 5.69, 5.69]
CHANNEL_DB = [0.0, 2.5, 6.0, 8.5, 12.0, 14.5, 18.1, 20.6, 24.1, 26.6, 30.1, 32.6, 36.1, 96.1, 96.1, 96.1]


def gain_16_16(db):
    return int(65536 / 10 ** (db / 20))


def step(rate, times_ms, span):
    if rate < 4:
        return 0
    samples = times_ms[min(rate, 63)] * 44100 / 1000
    return int(span / samples * 65536)


def memory(size):
    """Bytes of a simple LCG, so every bit pattern shows up."""
    state, out = 12345, []
    for _ in range(size):
        state = (state * 1103515245 + 12345) & 0x7fffffff
        out.append((state >> 16) & 0xff)
    return out


def sample_at(mem, bits, index):
    def byte(a):
        return mem[a] if a < len(mem) else 0
    if bits == 8:
        value = byte(index) << 8
    else:
        base = 3 * (index >> 1)
        if index & 1:
            value = (byte(base + 2) << 8) | ((byte(base + 1) << 4) & 0xf0)
        else:
            value = (byte(base) << 8) | (byte(base + 1) & 0xf0)
    return value - 0x10000 if value & 0x8000 else value


def pcm(bits, samples, ar, d1r, d2r, d1l, tl, levels, end, loop):
    mem = memory(0x400)
    attack = step(2 * ar, AR_MS, 255)
    decay1 = step(2 * d1r, DC_MS, 16 * d1l)
    decay2 = step(2 * d2r, DC_MS, 255)
    volume, state, active = 95 << 16, 0, True
    position = 0
    total = gain_16_16(0.75 * tl)
    outs = [[] for _ in range(4)]
    for _ in range(samples):
        if not active:
            for k in range(4):
                outs[k].append(0)
            continue
        if position > end:
            position += loop - end
            if position > end:
                position = loop
                if position > end:
                    position = end
        value = sample_at(mem, bits, position)
        if state == 0:
            volume += attack
            if volume > 0xfeffff:
                volume, state = 255 << 16, 1
        else:
            volume -= decay1 if state == 1 else decay2
            if volume <= 0:
                volume = 0
            elif state == 1 and (volume >> 16) <= 255 - 16 * d1l:
                state = 2
        env = int(65536 / 10 ** (((255 - (volume >> 16)) / 2.6666666666666665) / 20))
        gain = (env * total) >> 16
        for k in range(4):
            channel = min((gain * gain_16_16(CHANNEL_DB[levels[k]])) >> 16, 65536)
            outs[k].append(((value * channel) >> 16) >> 2)
        position += 1
    return mem, outs


def main():
    if len(sys.argv) != 15 or sys.argv[1] != "pcm":
        sys.exit(__doc__)
    a = [int(x) for x in sys.argv[2:]]
    mem, outs = pcm(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7:11], a[11], a[12])
    print(" ".join("%02x" % b for b in mem))
    for channel in outs:
        print(" ".join(str(v) for v in channel))


if __name__ == "__main__":
    main()
