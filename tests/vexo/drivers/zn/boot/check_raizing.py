#!/usr/bin/env python3
"""The Raizing and Atlus boards over the test BIOS's raizing and atlus
modules, on synthetic sets zipped with zip beside their roots', the sound
boards' 68000 programs (raizing_sound.m68k, atlus_sound.m68k) assembled and
linked at 0 here by the m68k binutils and split by objcopy into the
byte-interleaved "audiocpu" pair as the definitions load it.

Raizing ("bldyror2"): the window shows entry 0 after reset; 0x8e at the
security select reads back and shows entry 2, 0x01 entry 1, 0x03 the entry
past the 24 MB region (0xff); one command and its interrupt key an FM group
on the YMF271, which is heard. Atlus ("hvnsgate"): one word of 0x00021234
shows entry 2, the bank byte 0xff entry 3; the commands every quarter second
start the YMZ280B voice, which is heard.

Usage: check_raizing.py BOOT_PROGRAM RAIZING_BIOS ATLUS_BIOS SOUND_SOURCES"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, heard, interleaved_halves, make_set, named_entries, read_nvram, \
    run, seed_nvram  # noqa: E402

check = Checks('ZN Raizing and Atlus boards')

MCU_FILE = '78081g503.ic655'
ENTRY = 0x800000


def first(n):
    return 0x5a1e0000 | n


def last(n):
    return 0xa51e0000 | n


def m68k_image(work, source):
    """the program linked at 0 as a flat image, or None with the tool's complaint checked"""
    obj, elf, image = (os.path.join(work, os.path.basename(source) + ext) for ext in ('.o', '.elf', '.bin'))
    for cmd in (['m68k-linux-gnu-as', '-m68000', '-o', obj, source], ['m68k-linux-gnu-ld', '-Ttext=0', '-e', '0', '-o', elf, obj],
                ['m68k-linux-gnu-objcopy', '-O', 'binary', elf, image]):
        made = run(cmd)
        if not check(made.returncode == 0, '%s: %s' % (cmd[0], made.stdout + made.stderr)):
            return None
    with open(image, 'rb') as f:
        return f.read()


def sound_pair(work, game, program, size):
    """the even (high) bytes in file 0 at offset 0, the odd ones in file 1"""
    even, odd = interleaved_halves(work, program + bytes(size - len(program)))
    return {game + '_audiocpu_0.bin': even, game + '_audiocpu_1.bin': odd}


def run_game(program, work, game):
    nvram = seed_nvram(work, game)
    result = boot(program, work, game, 3)
    text = result.stdout + result.stderr
    if not check(result.returncode == 0, '%s: exit code %d: %s' % (game, result.returncode, text[-1500:])):
        return None
    missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
    check(not missing, '%s: files not found: %s' % (game, missing))
    data = read_nvram(nvram)
    check(data[0x103] == 0x5a, '%s: the BIOS did not finish' % game)
    return data


def raizing_sets(work, bios, sound):
    make_set(work, 'coh1002e', {'m27c402cz-54.ic353': bios, 'et01.ic652': KEY})
    image = named_entries(0x1800000, ENTRY, first, last)
    files = {'bldyror2_bankedroms_%d.bin' % n: image[n * 0x400000:(n + 1) * 0x400000] for n in range(6)}
    files.update(sound_pair(work, 'bldyror2', sound, 0x100000))
    files['bldyror2_ymf_0.bin'] = bytes(0x400000)
    files['at28c16_world'] = bytes(0x800)
    files['bldyror2_cat702_2_0.bin'] = KEY
    make_set(work, 'bldyror2', files)


def raizing(program, work, bios, sound):
    raizing_sets(work, bios, sound)
    data = run_game(program, work, 'bldyror2')
    if data is None:
        return
    reset, = struct.unpack_from('<I', data, EE_BOARD)
    check(reset == first(0), 'bldyror2: after reset the window reads %08x' % reset)
    check(data[EE_BOARD + 4] == 0x8e, 'bldyror2: the select reads back %02x' % data[EE_BOARD + 4])
    got = struct.unpack_from('<3I', data, EE_BOARD + 8)
    want = (first(2), first(1), 0xffffffff)
    check(got == want, 'bldyror2: 0x8e, 0x01 and 0x03 show %08x %08x %08x, not %08x %08x %08x' % (got + want))
    check(heard(os.path.join(work, 'run.wav')), 'bldyror2: the YMF271 is not heard')


def atlus_sets(work, bios, sound):
    make_set(work, 'coh1001l', {'m534002c-17.ic353': bios, 'at01.ic652': KEY})
    image = named_entries(0x2000000, ENTRY, first, last)
    even, odd = interleaved_halves(work, image[:0x100000])
    files = {'hvnsgate_bankedroms_0.bin': even, 'hvnsgate_bankedroms_1.bin': odd}
    for n, offset in enumerate(range(0x800000, 0x1c00000, 0x400000), start=2):
        files['hvnsgate_bankedroms_%d.bin' % n] = image[offset:offset + 0x400000]
    files.update(sound_pair(work, 'hvnsgate', sound, 0x40000))
    # ADPCM codes that swing: the voice plays from address 0 of "ymz"
    adpcm = bytes((0x77 if (i & 0x40) else 0xff) for i in range(0x200000))
    files['hvnsgate_ymz_0.bin'] = adpcm
    files['hvnsgate_ymz_1.bin'] = adpcm
    files['hvnsgate_cat702_2_0.bin'] = KEY
    make_set(work, 'hvnsgate', files)


def atlus(program, work, bios, sound):
    atlus_sets(work, bios, sound)
    data = run_game(program, work, 'hvnsgate')
    if data is None:
        return
    got = struct.unpack_from('<3I', data, EE_BOARD)
    want = (first(0), first(2), first(3))
    check(got == want, 'hvnsgate: reset, 0x00021234 and 0xff show %08x %08x %08x, not %08x %08x %08x' % (got + want))
    check(heard(os.path.join(work, 'run.wav')), 'hvnsgate: the YMZ280B is not heard')


def main(argv):
    program, raizing_bios, atlus_bios, sources = (os.path.abspath(a) for a in argv[1:5])
    with tempfile.TemporaryDirectory(prefix='zn_raizing') as work:
        raizing_sound = m68k_image(work, os.path.join(sources, 'raizing_sound.m68k'))
        atlus_sound = m68k_image(work, os.path.join(sources, 'atlus_sound.m68k'))
        if raizing_sound and atlus_sound:
            with open(raizing_bios, 'rb') as f:
                raizing(program, work, f.read(), raizing_sound)
            with open(atlus_bios, 'rb') as f:
                atlus(program, work, f.read(), atlus_sound)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
