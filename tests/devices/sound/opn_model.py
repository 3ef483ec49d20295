#!/usr/bin/env python3
"""Reference values for the OPN tests, built from the chip's rules alone.

  opn_model.py lfo_pm    the 32768 LFO phase-modulation increments
"""
import sys

# PM contribution by F-number bit (4..10), PMS depth and LFO step
PM_OUTPUT = [
    [[0] * 8] * 7 + [[0, 0, 0, 0, 1, 1, 1, 1]],
    [[0] * 8] * 6 + [[0, 0, 0, 0, 1, 1, 1, 1], [0, 0, 1, 1, 2, 2, 2, 3]],
    [[0] * 8] * 4 + [[0, 0, 0, 0, 0, 0, 0, 1], [0, 0, 0, 0, 1, 1, 1, 1], [0, 0, 1, 1, 2, 2, 2, 3],
                     [0, 0, 2, 3, 4, 4, 5, 6]],
    [[0] * 8] * 2 + [[0, 0, 0, 0, 0, 0, 1, 1], [0, 0, 0, 0, 1, 1, 1, 1], [0, 0, 0, 1, 1, 1, 1, 2],
                     [0, 0, 1, 1, 2, 2, 2, 3], [0, 0, 2, 3, 4, 4, 5, 6], [0, 0, 4, 6, 8, 8, 10, 12]],
    [[0] * 8, [0, 0, 0, 0, 1, 1, 1, 1], [0, 0, 0, 1, 1, 1, 2, 2], [0, 0, 1, 1, 2, 2, 3, 3],
     [0, 0, 1, 2, 2, 2, 3, 4], [0, 0, 2, 3, 4, 4, 5, 6], [0, 0, 4, 6, 8, 8, 10, 12], [0, 0, 8, 12, 16, 16, 20, 24]],
    [[0] * 8, [0, 0, 0, 0, 2, 2, 2, 2], [0, 0, 0, 2, 2, 2, 4, 4], [0, 0, 2, 2, 4, 4, 6, 6],
     [0, 0, 2, 4, 4, 4, 6, 8], [0, 0, 4, 6, 8, 8, 10, 12], [0, 0, 8, 12, 16, 16, 20, 24], [0, 0, 16, 24, 32, 32, 40, 48]],
    [[0] * 8, [0, 0, 0, 0, 4, 4, 4, 4], [0, 0, 0, 4, 4, 4, 8, 8], [0, 0, 4, 4, 8, 8, 12, 12],
     [0, 0, 4, 8, 8, 8, 12, 16], [0, 0, 8, 12, 16, 16, 20, 24], [0, 0, 16, 24, 32, 32, 40, 48], [0, 0, 32, 48, 64, 64, 80, 96]],
]


def lfo_pm():
    table = [0] * (128 * 8 * 32)
    for depth in range(8):
        for group in range(128):
            for step in range(8):
                v = sum(PM_OUTPUT[b][depth][step] for b in range(7) if group >> b & 1) & 0xff
                base = group * 256 + depth * 32
                table[base + step] = v
                table[base + 8 + (step ^ 7)] = v
                table[base + 16 + step] = -v
                table[base + 24 + (step ^ 7)] = -v
    return table


def main():
    if sys.argv[1] == "lfo_pm":
        print(" ".join(str(v) for v in lfo_pm()))
        return 0
    print("unknown command", sys.argv[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
