#!/usr/bin/env python3
"""A 68000 running NOP, STOP and ILLEGAL (and the words no row serves) in
time slices, from the instruction cost tables alone, for the run loop's cycle totals:
the reset vectors, the interrupt taken at the start of a slice, STOP, the
illegal-instruction exception with its row's base cost, and tracing.

usage: m68k_cycles_model.py PROGRAM.bin STEP...
Each step is a slice length, "irq7" (a rising level-7 edge) or "srXXXX"
(SR written without an interrupt check). Prints, after each slice, the
counter, PC and A7 in hexadecimal.
"""
import sys

RESET, INTERRUPT, ILLEGAL, TRACE = 40, 44, 34, 34
ROW = {0x4e71: 4, 0x4e72: 4, 0x4afc: 4}   # every other word: no row, 0


class Cpu:
    def __init__(self, image):
        self.memory = bytearray(0x10000)
        self.memory[:len(image)] = image
        self.pc = 0
        self.a7 = 0
        self.sr = 0x2700
        self.reset_pending = True
        self.nmi = False
        self.stopped = False

    def word(self, address):
        return (self.memory[address & 0xffff] << 8) | self.memory[(address + 1) & 0xffff]

    def long(self, address):
        return (self.word(address) << 16) | self.word(address + 2)

    def push(self, value, size):
        self.a7 = (self.a7 - size) & 0xffffffff
        for i in range(size):
            self.memory[(self.a7 + i) & 0xffff] = (value >> (8 * (size - 1 - i))) & 0xff

    def exception(self, vector, stacked_pc):
        sr = self.sr
        self.sr = (self.sr & ~0xc000) | 0x2000
        self.push(stacked_pc, 4)
        self.push(sr, 2)
        self.pc = self.long(vector * 4)

    def interrupt(self, level):
        self.stopped = False
        sr = self.sr
        self.sr = (self.sr & ~0xc700) | 0x2000 | (level << 8)
        self.push(self.pc, 4)
        self.push(sr, 2)
        vector = 24 + level
        self.pc = self.long(vector * 4) or self.long(15 * 4)
        return INTERRUPT

    def run(self, cycles):
        count = cycles
        if self.reset_pending:
            self.a7 = self.long(0)
            self.pc = self.long(4)
            self.reset_pending = False
            count -= RESET
            if count <= 0:
                return count
        if self.nmi:
            self.nmi = False
            count -= self.interrupt(7)
        if self.stopped:
            return min(count, 0)
        while count > 0:
            tracing = self.sr & 0x8000
            address = self.pc
            op = self.word(address)
            self.pc += 2
            if op == 0x4e71:
                pass
            elif op == 0x4e72:
                self.sr = self.word(self.pc) & 0xa71f
                self.pc += 2
                self.stopped = True
                count = 0
            else:
                # the whole instruction costs the exception's count
                self.exception(4, address)
                count -= ILLEGAL - ROW.get(op, 0)
                tracing = 0
            count -= ROW.get(op, 0)
            if tracing:
                self.exception(9, self.pc)
                self.stopped = False
                count -= TRACE
        return count


def main():
    with open(sys.argv[1], 'rb') as f:
        cpu = Cpu(f.read())
    for step in sys.argv[2:]:
        if step == 'irq7':
            cpu.nmi = True
        elif step.startswith('sr'):
            cpu.sr = int(step[2:], 16) & 0xa71f
        else:
            count = cpu.run(int(step))
            print('%d %x %x' % (count, cpu.pc, cpu.a7))


main()
