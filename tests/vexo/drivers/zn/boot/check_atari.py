#!/usr/bin/env python3
"""The Atari board ("primrag2") over the test BIOS's atari module, on a
synthetic set zipped with zip and a dd image made into a hunk image by the
boot program: the board byte 0x62 (8 MB of RAM); IDENTIFY through the 16-bit
window with the geometry the image was made with and the status 0x50 read
at 0x1f7 after its data; READ SECTORS by PIO through the 16-bit window, by
PIO through the 32-bit window's two halves (0x1f2 read twice giving the
same half without consuming a word) and by DMA channel 5 (its first four
words filling the 16 bytes at 0x80000 and no more), each CRC-32 equal to
zlib's over the image's sectors; one pass only in 7 s, the module's
vertical-blank writes keeping the 0.6 s watchdog away. Without the disk the
loader refuses the set.

Usage: check_atari.py BOOT_PROGRAM ATARI_BIOS"""
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, interleaved_halves, make_disk, make_set, read_nvram, refused_without, \
    seed_nvram  # noqa: E402

check = Checks('ZN Atari board')

MCU_FILE = '78081g503.ic655'
CYLINDERS = 32
SECTORS = 4
PIO16_LBA, PIO32_LBA, DMA_LBA = 1, 5, 9


def sectors_crc(disk, lba):
    return zlib.crc32(disk[lba * 512:(lba + SECTORS) * 512])


def main(argv):
    program, bios_path = (os.path.abspath(a) for a in argv[1:3])
    with open(bios_path, 'rb') as f:
        bios = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_atari') as work:
        # the disk's difference file goes to "diff" under the working folder
        os.chdir(work)
        files = {'msm27c402zb.ic353': bios, 'tw01.ic652': KEY, 'primrag2_cat702_2_0.bin': KEY}
        program_rom = bytes((i * 7) & 0xff for i in range(0x200000))
        for pair, base in ((0, 0), (1, 0x100000)):
            even, odd = interleaved_halves(work, program_rom[base:base + 0x100000])
            files['primrag2_roms_%d.bin' % (2 * pair)] = even
            files['primrag2_roms_%d.bin' % (2 * pair + 1)] = odd
        make_set(work, 'primrag2', files)
        image = os.path.join(work, 'roms', 'primrag2', 'primrag2.chd')
        disk = make_disk(program, work, image, CYLINDERS)
        nvram = seed_nvram(work, 'primrag2')
        result = boot(program, work, 'primrag2', 7)
        text = result.stdout + result.stderr
        if check(result.returncode == 0, 'primrag2: exit code %d: %s' % (result.returncode, text[-1500:])):
            missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
            check(not missing, 'primrag2: files not found: %s' % missing)
            data = read_nvram(nvram)
            check(data[0x103] == 0x5a, 'primrag2: the BIOS did not finish')
            check(data[0x101] == 0x62, 'primrag2: the board byte reads %02x' % data[0x101])
            # the seed leaves the count at 0xff: one pass makes it 0
            check(data[EE_BOARD + 0xc0] == 0x00, 'primrag2: %d passes in 7 s' % ((data[EE_BOARD + 0xc0] + 1) & 0xff))
            geometry = struct.unpack_from('<4I', data, EE_BOARD)
            check(geometry == (CYLINDERS, 1, 8, 0x50), 'primrag2: IDENTIFY gives cylinders, heads, sectors, status %d %d %d %02x' % geometry)
            for name, offset, lba in (('16-bit PIO', 0x10, PIO16_LBA), ('32-bit PIO', 0x18, PIO32_LBA), ('DMA', 0x24, DMA_LBA)):
                crc, count = struct.unpack_from('<2I', data, EE_BOARD + offset)
                check(count == SECTORS, 'primrag2: %s read %d sectors' % (name, count))
                check(crc == sectors_crc(disk, lba), 'primrag2: %s CRC-32 %08x, not %08x' % (name, crc, sectors_crc(disk, lba)))
            again = struct.unpack_from('<I', data, EE_BOARD + 0x20)[0]
            check(again == 1, 'primrag2: 0x1f2 read again gave another half (%d)' % again)
            first = data[EE_BOARD + 0x30:EE_BOARD + 0x50]
            want = disk[DMA_LBA * 512:DMA_LBA * 512 + 16] + bytes(16)
            check(first == want, 'primrag2: four DMA words left %s at 0x80000, not %s' % (first.hex(), want.hex()))

        refused_without(check, program, work, 'primrag2', image)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
