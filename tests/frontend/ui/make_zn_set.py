#!/usr/bin/env python3
"""coh1002m's set for the UI tests: the ZN test BIOS as the system's BIOS
ROM beside the board's key, zipped into WORK/roms/coh1002m.zip.
  make_zn_set.py BOOT_SOURCE BIOS WORK"""
import sys


def main(argv):
    boot_source, bios, work = argv[1:4]
    sys.path.insert(0, boot_source)
    import boot_support

    with open(bios, 'rb') as f:
        boot_support.make_set(work, 'coh1002m', {'m534002c-61.ic353': f.read(), 'mg01.ic652': boot_support.KEY})
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
