#!/usr/bin/env python3
"""The Video System and Tecmo bank cases, run by the test BIOS's board
modules on synthetic game sets made here and zipped with zip, each holding
only the game's own files beside its root's set: every entry shows its own
first and last words, entries past the set's region read 0xff, the Tecmo
select takes lane 2 alone and the Video System's fixed window stays; the
Tecmo link variant boots the same module with its Z80 spinning. These
boards have no sound board: the core's held tone is what is heard.

Usage: check_banks.py BOOT_PROGRAM TECMO_BIOS VISCO_BIOS"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, heard, interleaved_halves, make_set, read_nvram, seed_nvram  # noqa: E402

check = Checks('ZN bank cases')

TECMO_ENTRY = 0x800000
VISCO_ENTRY = 0x100000
# the board MCU's program, of which no set has a dump
MCU_FILE = '78081g503.ic655'


def region_image(size, entry_bytes, first, last):
    """a region of zeros whose entries' first and last words name them"""
    image = bytearray(size)
    for entry in range(size // entry_bytes):
        struct.pack_into('<I', image, entry * entry_bytes, first | entry)
        struct.pack_into('<I', image, entry * entry_bytes + entry_bytes - 4, last | entry)
    return bytes(image)


def tecmo_files(work, game, size):
    """the game's files as its definition splits its region: a byte-interleaved
    pair over the first 2 MB, one 2 MB file, then 4 MB files"""
    image = region_image(size, TECMO_ENTRY, 0xe0e00000, 0x1a570000)
    even, odd = interleaved_halves(work, image[:0x200000])
    files = {game + '_bankedroms_0.bin': even, game + '_bankedroms_1.bin': odd,
             game + '_bankedroms_2.bin': image[0x200000:0x400000]}
    for n, offset in enumerate(range(0x400000, size, 0x400000), start=3):
        files['%s_bankedroms_%d.bin' % (game, n)] = image[offset:offset + 0x400000]
    files[game + '_cat702_2_0.bin'] = KEY
    return files


def visco_files(game):
    files = {}
    for n in range(5):
        files['%s_fixedroms_%d.bin' % (game, n)] = struct.pack('<I', 0xf1000000 | n) + bytes(0x80000 - 8) + \
            struct.pack('<I', 0xf2000000 | n)
    image = region_image(24 * VISCO_ENTRY, VISCO_ENTRY, 0xb0b00000, 0x1a570000)
    for n in range(6):
        files['%s_bankedroms_%d.bin' % (game, n)] = image[n * 0x400000:(n + 1) * 0x400000]
    files[game + '_cat702_2_0.bin'] = KEY
    return files


def run_game(program, work, game, seed=True):
    nvram = seed_nvram(work, game)
    if not seed:
        os.remove(nvram)
    result = boot(program, work, game, 2)
    text = result.stdout + result.stderr
    if not check(result.returncode == 0, '%s: exit code %d: %s' % (game, result.returncode, text[-1500:])):
        return None
    missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
    check(not missing, '%s: files not found: %s' % (game, missing))
    data = read_nvram(nvram)
    check(data[0x103] == 0x5a, '%s: the BIOS did not finish' % game)
    check(heard(os.path.join(work, 'run.wav')), '%s: the tone is not heard' % game)
    return data


def main(argv):
    program, tecmo_bios, visco_bios = argv[1:4]
    with tempfile.TemporaryDirectory(prefix='zn_banks') as work:
        with open(tecmo_bios, 'rb') as f:
            make_set(work, 'coh1002m', {'m534002c-61.ic353': f.read(), 'mg01.ic652': KEY})
        with open(visco_bios, 'rb') as f:
            make_set(work, 'coh1002v', {'coh-1002v.ic353': f.read(), 'kn01.ic652': KEY})

        # "1on1gov" starts with no NVRAM file: its "at28c16" region fills the EEPROM's data area
        eeprom = bytes((i * 7 + 3) & 0xff for i in range(0x800))
        for game, size, backed in (('lpadv', 0x1000000, 2), ('doapp', 0x2800000, 5), ('flamegun', 0x3800000, 7),
                                   ('1on1gov', 0x2800000, 5), ('glpracr2l', 0x2800000, 5)):
            files = tecmo_files(work, game, size)
            if game == '1on1gov':
                files['at28c16'] = eeprom
            if game == 'glpracr2l':
                files['glpracr2l_link_0.bin'] = b'\x18\xfe' + bytes(0x40000 - 2)  # jr $
            make_set(work, game, files)
            data = run_game(program, work, game, seed=(game != '1on1gov'))
            if data is None:
                continue
            for entry in range(8):
                words = struct.unpack_from('<2I', data, EE_BOARD + 8 * entry)
                want = (0xe0e00000 | entry, 0x1a570000 | entry) if entry < backed else (0xffffffff, 0xffffffff)
                check(words == want, '%s entry %d reads %08x %08x, not %08x %08x' % ((game, entry) + words + want))
            if game == '1on1gov':
                check(data[:0x10] == eeprom[:0x10] and data[0x20:0x100] == eeprom[0x20:0x100],
                      '1on1gov: the EEPROM did not start from its region')
                check(data[0x10:0x20] == bytes(b ^ 0xa5 for b in eeprom[:0x10]), '1on1gov: derived bytes')
                check(data[0x800:] == b'\xff' * 0x20, '1on1gov: the identification area is not erased')
            stays = struct.unpack_from('<I', data, EE_BOARD + 0x40)[0]
            check(stays == (0xe0e00003 if backed > 3 else 0xffffffff),
                  '%s: a write with lane 2 clear changed the entry: %08x' % (game, stays))

        make_set(work, 'aerofgts', visco_files('aerofgts'))
        data = run_game(program, work, 'aerofgts')
        if data is not None:
            for entry in range(24):
                words = struct.unpack_from('<2I', data, EE_BOARD + 8 * entry)
                want = (0xb0b00000 | entry, 0x1a570000 | entry)
                check(words == want, 'aerofgts entry %d reads %08x %08x' % ((entry,) + words))
            fixed = struct.unpack_from('<2I', data, EE_BOARD + 8 * 24)
            check(fixed == (0xf1000000, 0xf2000004), 'aerofgts fixed window reads %08x %08x' % fixed)

    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
