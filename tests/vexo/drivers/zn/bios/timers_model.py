#!/usr/bin/env python3
"""What the test BIOS's timers module should leave in the EEPROM, from the
chips' timing alone: the root counters' interrupts and final counts over
a frame, the DMA interrupt register and the serial ports' status after
each step, and how many interrupts each source raised.

The counters are read from the CPU's cycles x 2 but expire in ticks of
1/33,868,800 s; a frame is the GPU's 240-line NTSC period. Each counter case
runs from a few instructions after one vertical blank to a few after the
next, so its length is a frame give or take SLACK_CYCLES; a case is
exact only when no expiry falls within that slack, and its count is then a
range.

    timers_model.py TIMERS_C    prints each case's expectation"""
import re
import sys
from fractions import Fraction

# the CPU's cycles a second: its clock over 4, the ZN-1's 118,540,808 Hz by
# default, the ZN-2's 100 MHz where a caller gives it
ZN1_CPU_CLOCK = 118540808
CPU_CYCLES_PER_SECOND = ZN1_CPU_CLOCK // 4
TICK_ATTOSECONDS = 29525699168
FRAME_ATTOSECONDS = 16715113233669674
ATTOSECONDS = 10 ** 18
SLACK_CYCLES = 200

MODE_STOP, MODE_RESET, MODE_TARGET, MODE_IRQ_TARGET, MODE_IRQ_WRAP, MODE_REPEAT = 0x001, 0x004, 0x008, 0x010, 0x020, 0x040


def divider(counter, mode):
    if counter == 0:
        return 5 if mode & 0x100 else 1
    if counter == 1:
        return 2150 if mode & 0x100 else 1
    return 8 if mode & 0x200 else 1


def counter_cases(timers_c):
    """(counter, mode, target, count) of each case in the module's rounds, in order"""
    with open(timers_c, encoding='utf-8') as f:
        text = f.read()
    table = re.search(r's_counter_rounds\[\]\[3\] = \{(.*?)\n\};', text, re.S).group(1)
    cases = []
    for row in re.findall(r'\{ (\{.*?\}), (\{.*?\}), (\{.*?\}) \}', table):
        for counter, case in enumerate(row):
            cases.append((counter,) + tuple(int(v, 0) for v in re.findall(r'\w+', case)))
    return cases


def run_counter(counter, mode, target, count, length, cycles_per_second=CPU_CYCLES_PER_SECOND):
    """(interrupts, the count read) after `length` seconds from the mode write
    to a stopped counter, the count written just before it"""
    if mode & MODE_RESET:
        mode, count = mode & ~(MODE_RESET | MODE_STOP), 0
    if mode & MODE_STOP:
        return 0, count
    div = divider(counter, mode)
    aim = target if mode & (MODE_TARGET | MODE_IRQ_TARGET) else 0x10000

    def ticks_to(current):
        d = aim - (current & 0xffff)
        return (d if d > 0 else d + 0x10000) * div

    irqs, start, base = 0, Fraction(0), count
    expiry = Fraction(ticks_to(count) * TICK_ATTOSECONDS, ATTOSECONDS)
    while expiry <= length:
        base, start = 0, expiry
        if mode & (MODE_IRQ_TARGET | MODE_IRQ_WRAP):
            irqs += 1
        if not mode & MODE_REPEAT:
            break
        expiry = start + Fraction(ticks_to(0) * TICK_ATTOSECONDS, ATTOSECONDS)
    elapsed = int((length - start) * 2 * cycles_per_second)
    return irqs, (elapsed // div + base) & 0xffff


def counter_expectation(case, cpu_clock=ZN1_CPU_CLOCK):
    """(interrupts, lowest count, highest count) or None where the slack makes it inexact"""
    counter, mode, target, count = case
    cycles_per_second = cpu_clock // 4
    whole = Fraction(FRAME_ATTOSECONDS, ATTOSECONDS)
    slack = Fraction(SLACK_CYCLES, cycles_per_second)
    (irqs_lo, count_lo), (irqs_hi, count_hi) = (run_counter(counter, mode, target, count, whole + s, cycles_per_second)
                                                for s in (-slack, slack))
    if irqs_lo != irqs_hi or count_hi < count_lo:
        return None
    return irqs_lo, count_lo, count_hi


class Dicr:
    """the DMA interrupt register and its line towards the interrupt controller"""

    def __init__(self):
        self.value, self.irqs = 0, 0

    def write(self, data):
        v = self.value
        v = (v & 0x80000000) | (data & 0x00ffffff) | (v & ~data & 0x7f000000)
        if v & 0x80000000 and not v & 0x7f000000:
            v &= ~0x80000000
        self.value = v

    def complete(self, channel):
        v = self.value | (1 << (24 + channel))
        if v & 0x00800000 and (v >> 24) & (v >> 16) & 0x7f:
            v |= 0x80000000
            self.irqs += 1
        self.value = v & (((v << 8) | 0x00ffffff) & 0xffffffff)


def dma_steps():
    """(interrupts so far, DICR) after each step of the module's channel 6 sequence"""
    dicr, steps = Dicr(), []
    for action in (('w', 0x00c00000), ('c',), ('s',), ('c',), ('s',), ('w', 0x40c00000), ('s',),
                   ('w', 0x00800000), ('c',), ('s',), ('w', 0x00400000), ('c',), ('s',),
                   ('w', 0x00c00000), ('s',), ('c',), ('s',), ('w', 0x7f3f0000), ('s',)):
        if action[0] == 'w':
            dicr.write(action[1])
        elif action[0] == 'c':
            dicr.complete(6)
        else:
            steps.append((dicr.irqs, dicr.value))
    return steps


# the serial status bits the steps show
TX_READY, RX_READY, TX_EMPTY, IRQ_PENDING = 0x001, 0x002, 0x004, 0x200
CONTROL_TX_IRQ, CONTROL_RX_IRQ = 0x0400, 0x0800


def sio_steps():
    """(interrupts so far, status) after each step: the first port sends a byte
    under each control and is acknowledged and read; the second sends one with
    its transmit interrupt, is acknowledged, and one with its receive interrupt.
    Both interrupts of one bit period reach the controller as one request."""
    steps = []
    irqs, status = 0, TX_READY | TX_EMPTY
    for control in (0x0401, 0x0801, 0x0c01, 0x0001):
        status |= TX_READY | TX_EMPTY | RX_READY
        if control & (CONTROL_TX_IRQ | CONTROL_RX_IRQ):
            status |= IRQ_PENDING
            irqs += 1
        steps.append((irqs, status))
        status &= ~(IRQ_PENDING | RX_READY)
        steps.append((irqs, status))
    irqs, status = 1, TX_READY | TX_EMPTY | IRQ_PENDING
    steps.append((irqs, status))
    status &= ~IRQ_PENDING
    steps.append((irqs, status))
    steps.append((irqs, status))
    return steps


# The board's MCU sends its DIP switches (low four bits, idle 0xf) under 0x20
# and its two analog inputs (idle 0xff), each byte announced by a DSR pulse.
DSR_BYTES = (0x2f, 0xff, 0xff)


def main(argv):
    for case in counter_cases(argv[1]):
        print(case, counter_expectation(case))
    print(dma_steps())
    print(sio_steps())


if __name__ == '__main__':
    main(sys.argv)
