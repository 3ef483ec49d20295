#!/usr/bin/env python3
"""The Metro board ("bam2") over the test BIOS's bam2 module, on synthetic
sets zipped with zip: after reset the fixed window and the bank show the
ROM board's first 8 MB in one piece; the microcontroller's status is 4
before any command, 1 after 0x001c and 0x007f, 4 after 0x0005; one 32-bit
write of 0x00070003 selects entry 3 and leaves the status at 4; 0x0015
selects entry 5; entry 12 lies past the 44 MB and reads 0xff; 0x1fa20000
reads 0 after its coin write. The set runs with its disk, a dd image made
into a hunk image by the boot program, which no device of the board reads,
and without it the loader refuses the set, naming the disk.

Usage: check_bam2.py BOOT_PROGRAM BAM2_BIOS"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, make_disk, make_set, named_entries, read_nvram, refused_without, \
    seed_nvram  # noqa: E402

check = Checks('ZN Metro board')

MCU_FILE = '78081g503.ic655'
BOARD_MCU_FILE = 'hd64f3644.u2'
ENTRY = 0x400000
BANKED = 0x2c00000


def first(n):
    return 0xb2b20000 | n


def last(n):
    return 0x2b2b0000 | n


def game_files(bios):
    image = named_entries(BANKED, ENTRY, first, last)
    files = {'bam2_bankedroms_%d.bin' % n: bytes(image[n * ENTRY:(n + 1) * ENTRY]) for n in range(BANKED // ENTRY)}
    # the Raizing root's BIOS and first key, held by the game's own set
    files.update({'m27c402cz-54.ic353': bios, 'et01.ic652': KEY, 'bam2_cat702_2_0.bin': KEY})
    return files


def main(argv):
    program, bios_path = (os.path.abspath(a) for a in argv[1:3])
    with open(bios_path, 'rb') as f:
        bios = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_bam2') as work:
        # the disk's difference file goes to "diff" under the working folder
        os.chdir(work)
        make_set(work, 'bam2', game_files(bios))
        disk = os.path.join(work, 'roms', 'bam2', 'bam2.chd')
        make_disk(program, work, disk, 16)
        nvram = seed_nvram(work, 'bam2')
        result = boot(program, work, 'bam2', 3)
        text = result.stdout + result.stderr
        if check(result.returncode == 0, 'bam2: exit code %d: %s' % (result.returncode, text[-1500:])):
            missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line and BOARD_MCU_FILE not in line]
            check(not missing, 'bam2: files not found: %s' % missing)
            check('%s NOT FOUND (NO GOOD DUMP KNOWN)' % BOARD_MCU_FILE in text, 'bam2: the board MCU\'s program not warned about')
            data = read_nvram(nvram)
            check(data[0x103] == 0x5a, 'bam2: the BIOS did not finish')
            words = struct.unpack_from('<10I', data, EE_BOARD)
            want = (first(0), last(0), first(1), last(1), 0x01040104, first(3), 4, first(5), 0xffffffff, 0)
            check(words == want, 'bam2 read %s, not %s' % (' '.join('%08x' % w for w in words), ' '.join('%08x' % w for w in want)))

        # the disk is required although nothing reads it
        refused_without(check, program, work, 'bam2', disk)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
