#!/usr/bin/env python3
"""DELTA-T playback written from the chip's rules, for the golden vectors.

  opn_deltat_model.py MEMORY SCRIPT

MEMORY is the sample memory image; SCRIPT holds lines "mode 2610|normal",
"freqbase F", "range R", "shift S", "reset PAN", "w REG VALUE" and
"run N". Every sample of a run prints the value added to the output
accumulator (0 when the unit is silent), one per line, and then
"portstate P" after the run.
"""
import sys

B1 = [1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15]
B2 = [57, 57, 57, 57, 77, 102, 128, 153] * 2
DRAM_SHIFT = [3, 0, 0, 0]


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class DeltaT:
    def __init__(self, memory):
        self.mem = memory
        self.ym2610 = True
        self.freq_base = 0.0
        self.out_range = 1 << 23
        self.addr_shift = 8
        self.regs = [0] * 16
        self.delta_n = 0
        self.pcm_busy = 0
        self.cur_byte = 0
        self.pan = 3
        self.end_events = 0

    def reset(self, pan):
        self.limit = 0xFFFFFFFF
        self.end = 0
        self.pan = pan
        self.addr = self.step = self.step_size = self.start = 0
        self.prev = self.level = self.acc = self.out = 0
        self.d = 127
        self.dram = 0 if self.ym2610 else 3
        self.port = 0x20 if self.ym2610 else 0
        self.control_2 = 1 if self.ym2610 else 0

    def pair(self, lo):
        return (self.regs[lo + 1] << 8) | self.regs[lo]

    def shift(self):
        return (self.addr_shift - self.dram) & 31

    def write(self, r, v):
        self.regs[r] = v
        s = self.shift()
        if r == 0:
            if self.ym2610:
                v = (v | 0x20) & ~0x40
            self.port = v & 0xF1
            if self.port & 0x80:
                self.pcm_busy = 1
                self.step = self.acc = self.out = self.prev = self.cur_byte = 0
                self.d = 127
            self.addr = self.start * 2 if self.port & 0x20 else 0
            if self.port & 1:
                self.port = 0
                self.pcm_busy = 0
        elif r == 1:
            if self.ym2610:
                v |= 1
            self.pan = (v >> 6) & 3
            if (self.control_2 & 3) != (v & 3) and DRAM_SHIFT[v & 3] != self.dram:
                self.dram = DRAM_SHIFT[v & 3]
                s = self.shift()
                self.start = self.pair(2) << s
                self.end = (self.pair(4) << s) + (1 << s) - 1
                self.limit = self.pair(12) << s
            self.control_2 = v
        elif r in (2, 3):
            self.start = self.pair(2) << s
        elif r in (4, 5):
            self.end = (self.pair(4) << s) + (1 << s) - 1
        elif r in (9, 10):
            self.delta_n = self.pair(9)
            self.step_size = int(self.delta_n * self.freq_base)
        elif r == 11:
            old = self.level
            self.level = trunc_div(v * (self.out_range // 256), 32768)
            if old:
                self.out = int(self.level * (self.out / old))
        elif r in (12, 13):
            self.limit = self.pair(12) << s

    def nibble(self, n):
        self.prev = self.acc
        self.acc = max(-32768, min(32767, self.acc + trunc_div(B1[n] * self.d, 8)))
        self.d = max(127, min(24576, trunc_div(self.d * B2[n], 64)))

    def sample(self):
        """the value added this sample"""
        if (self.port & 0xE0) != 0xA0:
            return 0
        self.step += self.step_size
        if self.step >= 0x10000:
            k = self.step >> 16
            self.step &= 0xFFFF
            for _ in range(k):
                if self.addr == (self.limit * 2) & 0xFFFFFFFF:
                    self.addr = 0
                if self.addr == (self.end * 2) & 0xFFFFFFFF:
                    if self.port & 0x10:
                        self.addr = self.start * 2
                        self.acc = self.prev = 0
                        self.d = 127
                    else:
                        self.end_events += 1
                        self.pcm_busy = 0
                        self.port = 0
                        self.out = self.prev = 0
                        return 0
                if self.addr & 1:
                    n = self.cur_byte & 0x0F
                else:
                    self.cur_byte = self.mem[(self.addr >> 1) % len(self.mem)]
                    n = self.cur_byte >> 4
                self.addr = (self.addr + 1) & 0x1FFFFFF
                self.nibble(n)
        mixed = (self.acc * self.step + self.prev * (0x10000 - self.step)) >> 16
        self.out = mixed * self.level
        return self.out


def main(argv):
    memory = open(argv[0], "rb").read()
    unit = DeltaT(memory)
    out = []
    for line in open(argv[1]):
        words = line.split()
        if not words:
            continue
        if words[0] == "mode":
            unit.ym2610 = words[1] == "2610"
        elif words[0] == "freqbase":
            unit.freq_base = float(words[1])
        elif words[0] == "range":
            unit.out_range = int(words[1])
        elif words[0] == "shift":
            unit.addr_shift = int(words[1])
        elif words[0] == "reset":
            unit.reset(int(words[1]))
        elif words[0] == "w":
            unit.write(int(words[1], 0), int(words[2], 0))
        elif words[0] == "run":
            for _ in range(int(words[1])):
                out.append(str(unit.sample()))
            out.append("portstate %d ends %d" % (unit.port, unit.end_events))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
