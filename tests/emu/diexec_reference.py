#!/usr/bin/env python3
# Reference figures for the execution interface: the cycle rate, period,
# shift and divisor of a clock, and what successive spans of emulated time
# give one device that runs every cycle it is granted.
#
# Lines: "C clock divider rate period shift divisor", then one line per span:
# "S span cycles local_seconds local_attoseconds total_cycles".

import random

ATTOS = 10 ** 18
INT_MAX = 2 ** 31 - 1
# clocks from here up name a clock derived from the owner's
DERIVED = 0xff000000


def rates(clock, divider):
    rate = (clock // divider) & 0xffffffff
    period = ATTOS // rate
    shift = 0
    divisor = period
    while divisor >= 2 ** 31:
        divisor >>= 1
        shift += 1
    return rate, period, shift, divisor


def run_pass(state, target, rate, period, shift, divisor):
    """One device catching up with the target; returns the target the
    devices after it would run to."""
    tsec, tatt = divmod(target, ATTOS)
    lsec, latt = divmod(state['local'], ATTOS)
    if tsec < lsec:
        return target
    # whole seconds beyond the first are not counted
    delta = tatt - latt
    if delta < 0 and tsec > lsec:
        delta += ATTOS
    if delta < period:
        return target
    cycles = ((delta >> shift) // divisor) & 0xffffffff
    state['local'] += (cycles // rate) * ATTOS + (cycles % rate) * period
    state['total'] += cycles
    state['cycles'] += cycles
    if state['local'] < target:
        return max(state['local'], state['base'])
    return target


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

        # Spans below a second, each granting fewer cycles than an int holds.
        # The quantum of a machine with one executing device is 10^18 - 1
        # attoseconds, so one span is one pass, unless the device stops
        # short and the rest of the span takes further passes.
        quantum = ATTOS - 1
        limit = min(ATTOS - 2, (INT_MAX - 2) * period - period)
        spans = [period - 1, period, period + 1, 3 * period + period // 2, rng.randrange(1, period + 2)]
        spans += [rng.randrange(1, limit) for _ in range(5)]
        state = {'base': 0, 'local': 0, 'total': 0}
        for span in spans:
            span = max(1, min(span, limit))
            stop = state['base'] + span
            state['cycles'] = 0
            while state['base'] < stop:
                target = min(state['base'] + quantum, stop)
                state['base'] = run_pass(state, target, rate, period, shift, divisor)
            local = state['local']
            print('S', span, state['cycles'], local // ATTOS, local % ATTOS, state['total'])


if __name__ == '__main__':
    main()
