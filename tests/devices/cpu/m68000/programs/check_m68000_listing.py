#!/usr/bin/env python3
"""Refuses a 68000 test program that holds 68020 code: its 68000 listing may
show neither the word 0x61ff (BSR.L, as Debian's libgcc for this target
uses) nor a ".short" that objdump could not decode as a 68000 instruction.

usage: check_m68000_listing.py OBJDUMP PROGRAM
"""
import re
import subprocess
import sys

LINE = re.compile(r'^\s*([0-9a-f]+):\s+((?:[0-9a-f]{4} )+)\s*(\S*)')


def main():
    objdump, program = sys.argv[1], sys.argv[2]
    listing = subprocess.run([objdump, '-d', '-m', 'm68k:68000', program],
                             check=True, capture_output=True, text=True).stdout
    bad = []
    for line in listing.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        words = match.group(2).split()
        if words[0] == '61ff' or match.group(3) == '.short':
            bad.append(line.strip())
    if bad:
        sys.stderr.write('%s holds code a 68000 cannot run:\n  %s\n' % (program, '\n  '.join(bad)))
        return 1
    return 0


sys.exit(main())
