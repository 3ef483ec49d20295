#!/usr/bin/env python3
# Expected figures for the execution interface, worked out from the clock,
# the divider and the spans of emulated time alone.
#
# Lines: "C clock divider rate period shift divisor", then one line per span:
# "S span cycles local_seconds local_attoseconds total_cycles".
#
# The rules the figures follow:
# - The cycle rate is the clock over the divider, rounded down; a cycle lasts
#   10^18 over the rate attoseconds, rounded down.
# - The slice is worked out with a divisor of at most 31 bits: the cycle
#   length shifted right just far enough to fit.
# - A device that runs every cycle it is granted has, once the machine's time
#   is T, run T over the cycle length cycles (rounded down), and its local
#   time is that many cycle lengths. A lag shorter than a cycle runs nothing.
# - The one-second rule: the scheduler sees a device's lag only within one
#   second. When the lag reaches a whole second (the part of a cycle left
#   over from before plus the new span), that second is dropped, and from
#   then on the device runs as though the machine's time were a second less.
#
# Two kinds of span are kept out, so these rules give the figures exactly:
# spans whose cycle count the 31-bit divisor could round up, and spans whose
# lag holds a whole second's cycles (such a pass moves local time by exactly
# a second instead of by its cycle lengths).

from fractions import Fraction
import random

ATTOS = 10 ** 18
INT_MAX = 2 ** 31 - 1
# clocks from here up name a clock derived from the owner's
DERIVED = 0xff000000


def longest_span(period):
    """Below the quantum of a machine with one executing device, so one span
    is one pass of the scheduler, and short enough that a pass, with what was
    left over, grants fewer cycles than an int holds."""
    return min(ATTOS - 2, (INT_MAX - 3) * period)


def rates(clock, divider):
    rate = clock // divider
    period = ATTOS // rate
    shift = max(0, period.bit_length() - 31)
    return rate, period, shift, period >> shift


def cycles_in(lag, period):
    return int(Fraction(lag, period))


def exact(lag, rate, period, shift):
    """Whether the rules above give the cycles of this lag exactly: the
    divisor, cut to 31 bits, is short of the cycle length by less than
    2^shift, so it cannot change the count unless the lag lies that close
    below a whole number of cycles."""
    if lag < period:
        return True
    if lag >= rate * period:
        return False
    return cycles_in(lag, period) == cycles_in(lag, period - (1 << shift) + 1)


class device:
    def __init__(self, rate, period, shift):
        self.rate, self.period, self.shift = rate, period, shift
        self.effective = 0      # the machine's time less the dropped seconds
        self.total = 0

    def lag_after(self, span):
        lag = self.effective - self.total * self.period + span
        return lag - ATTOS if lag >= ATTOS else lag

    def fits(self, span):
        return exact(self.lag_after(span), self.rate, self.period, self.shift)

    def run(self, span):
        lag = self.effective - self.total * self.period + span
        self.effective += span - (ATTOS if lag >= ATTOS else 0)
        before = self.total
        self.total = cycles_in(self.effective, self.period)
        return self.total - before


def main():
    rng = random.Random(0x6e7ec)
    cases = [(1, 1), (1000000, 1), (33868800, 1), (100000000, 1), (3, 1), (7, 1),
             (59, 1), (60, 1), (61, 1), (1000, 3), (14318181, 4), (3579545, 1),
             (2 ** 31 - 1, 1), (2 ** 31, 2), (DERIVED - 1, 4), (50000000, 3)]
    while len(cases) < 40:
        clock = rng.choice([rng.randrange(1, 1000), rng.randrange(1, 2 ** 24), rng.randrange(1, DERIVED)])
        divider = rng.choice([1, 1, 2, 3, 4, 6, 8, 12])
        if clock // divider:
            cases.append((clock, divider))

    for clock, divider in cases:
        rate, period, shift, divisor = rates(clock, divider)
        print('C', clock, divider, rate, period, shift, divisor)

        # around one cycle, a few and a half, the longest span (whose lag
        # reaches a second as soon as anything is left over, where the clock
        # is slow enough), then random ones
        longest = longest_span(period)
        wanted = [period - 1, period, period + 1, 3 * period + period // 2, rng.randrange(1, period + 2), longest]
        wanted += [rng.randrange(1, longest) for _ in range(5)]
        cpu = device(rate, period, shift)
        for span in wanted:
            span = max(1, min(span, longest))
            while not cpu.fits(span):
                span = rng.randrange(1, longest)
            cycles = cpu.run(span)
            local = cpu.total * period
            print('S', span, cycles, local // ATTOS, local % ATTOS, cpu.total)


if __name__ == '__main__':
    main()
