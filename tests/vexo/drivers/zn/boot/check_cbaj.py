#!/usr/bin/env python3
"""The UEP board ("cbaj") over the test BIOS's cbaj module, on a synthetic
set zipped with zip beside its root's: both status bytes read 0 after reset
and the empty FIFO 0xff; the Tecmo bank select still picks entry 2; the
sound board's Z80 runs cbaj_echo.asm (assembled here by z80asm) and returns
each of the module's 600 bytes plus one, whose CRC-32 the module keeps and
zlib computes here; then the YMZ280B voice it starts on the last byte is
heard.

Usage: check_cbaj.py BOOT_PROGRAM CBAJ_BIOS ECHO_SOURCE"""
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, heard, interleaved_halves, make_set, named_entries, read_nvram, \
    run, seed_nvram  # noqa: E402

check = Checks('ZN UEP board')

MCU_FILE = '78081g503.ic655'
ENTRY = 0x800000
BANKED = 0x2800000
BLOCK = 600


def first(n):
    return 0xc0ba0000 | n


def last(n):
    return 0x0abc0000 | n


def game_files(work, echo):
    image = named_entries(BANKED, ENTRY, first, last)
    even, odd = interleaved_halves(work, image[:0x200000])
    files = {'cbaj_bankedroms_0.bin': even, 'cbaj_bankedroms_1.bin': odd, 'cbaj_bankedroms_2.bin': image[0x200000:0x400000]}
    for n, offset in enumerate(range(0x400000, BANKED, 0x400000), start=3):
        files['cbaj_bankedroms_%d.bin' % n] = image[offset:offset + 0x400000]
    files['cbaj_audiocpu_0.bin'] = echo + bytes(0x40000 - len(echo))
    # 8-bit PCM, a square wave the looping voice plays from address 0
    square = bytes(0x60 if (i & 0x10) else 0xa0 for i in range(0x400000))
    files['cbaj_ymz_0.bin'] = square
    files['cbaj_ymz_1.bin'] = square
    files['cbaj_cat702_2_0.bin'] = KEY
    for n in range(6):
        files['cbaj_misc_%d.bin' % n] = bytes(0x117)
    return files


def main(argv):
    program, bios_path, echo_source = (os.path.abspath(a) for a in argv[1:4])
    with open(bios_path, 'rb') as f:
        bios = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_cbaj') as work:
        echo_path = os.path.join(work, 'echo.bin')
        assembled = run(['z80asm', '-o', echo_path, echo_source])
        if not check(assembled.returncode == 0, 'z80asm: ' + assembled.stdout + assembled.stderr):
            return check.report()
        with open(echo_path, 'rb') as f:
            echo = f.read()
        make_set(work, 'coh1002m', {'m534002c-61.ic353': bios, 'mg01.ic652': KEY})
        make_set(work, 'cbaj', game_files(work, echo))
        nvram = seed_nvram(work, 'cbaj')
        result = boot(program, work, 'cbaj', 3)
        text = result.stdout + result.stderr
        if check(result.returncode == 0, 'cbaj: exit code %d: %s' % (result.returncode, text[-1500:])):
            missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
            check(not missing, 'cbaj: files not found: %s' % missing)
            data = read_nvram(nvram)
            check(data[0x103] == 0x5a, 'cbaj: the BIOS did not finish')
            board = data[EE_BOARD:EE_BOARD + 0x14]
            check(board[0] == 0x00, 'cbaj: the status after reset reads %02x' % board[0])
            check(board[1] == 0xff, 'cbaj: an empty FIFO reads %02x' % board[1])
            window, answered, crc = struct.unpack_from('<3I', board, 4)
            check(window == first(2), 'cbaj: bank entry 2 reads %08x' % window)
            check(answered == BLOCK, 'cbaj: %d of %d bytes came back' % (answered, BLOCK))
            want = zlib.crc32(bytes((i * 7 + 3 + 1) & 0xff for i in range(BLOCK)))
            check(crc == want, 'cbaj: the answers\' CRC-32 is %08x, zlib says %08x' % (crc, want))
            check(board[0x10] == 0x00, 'cbaj: the status after the block reads %02x' % board[0x10])
            check(heard(os.path.join(work, 'run.wav')), 'cbaj: the YMZ280B voice is not heard')
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
