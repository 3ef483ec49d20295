#!/usr/bin/env python3
"""The Capcom ZN-1 and ZN-2 boards over the test BIOS's Capcom module, on
synthetic sets made here and zipped with zip: the fixed window and the bank
after reset and after 0x13 and 0x08, the kick harness ports and the country
ROM as the module reads them; the Q-Sound board heard once its program has
a command, silent with a program that only spins; the roots' game regions
zero-filled with the second key copied from the first, and the core's tone
heard on past the first second, as an erased ROM board brings no sound
program; the ZN-1 BIOS
choices; "glpracr" running with its sound regions zero-filled; and the
strider2 "qsound" region holding its file twice, word-swapped as
dd conv=swab swaps it.

Usage: check_capcom.py BOOT_PROGRAM CAPCOM_BIOS SOUND_PROGRAM_DIR"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, boot, heard, make_set, quiet_seconds, read_nvram, seed_nvram, silent  # noqa: E402

check = Checks('ZN Capcom cases')

MCU_FILE = '78081g503.ic655'
ROM_ENTRY = 0x400000
# the BIOS ROM's last word tells the two ZN-1 BIOS files apart
MARK_J, MARK_E = 0x4a4a4a4a, 0x45454545
GAME_KEY = bytes((0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45))
EE_CAT702_1, EE_CAT702_2 = 0x120, 0x128


def bios_image(bios, mark):
    image = bytearray(0x80000)
    image[:len(bios)] = bios
    struct.pack_into('<I', image, 0x7fffc, mark)
    return bytes(image)


def dsp_program():
    """the DSP's program as far as these runs need it: dry gains at the reset
    pan position on both sides, so voice 0 is heard"""
    image = bytearray(0x2000)
    for word in (0x120, 0x120 + 0xc4):
        struct.pack_into('<h', image, 2 * word, -0x2000)
    return bytes(image)


def first(n):
    return 0xb0b00000 | n


def last(n):
    return 0x1a570000 | n


def banked_image(size):
    """4 MB pieces whose first and last words name them"""
    image = bytearray(size)
    for n in range(size // ROM_ENTRY):
        struct.pack_into('<I', image, n * ROM_ENTRY, first(n))
        struct.pack_into('<I', image, n * ROM_ENTRY + ROM_ENTRY - 4, last(n))
    return bytes(image)


def square_wave():
    return (b'\x40' * 16 + b'\xc0' * 16) * (0x400000 // 32)


def game_files(game, file_sizes, program, qsound=None, audio_files=2):
    files = {}
    country = bytearray(0x80000)
    struct.pack_into('<I', country, 0, 0xc0c00001)
    struct.pack_into('<I', country, 0x7fffc, 0xc0c0fffc)
    files[game + '_countryrom_0.bin'] = bytes(country)
    image = banked_image(sum(file_sizes))
    offset = 0
    for n, size in enumerate(file_sizes):
        files['%s_bankedroms_%d.bin' % (game, n)] = image[offset:offset + size]
        offset += size
    audio = bytearray(0x20000)
    audio[:len(program)] = program
    files[game + '_audiocpu_0.bin'] = bytes(audio)
    if audio_files == 2:
        files[game + '_audiocpu_1.bin'] = bytes(0x20000)
    if qsound is not False:
        files[game + '_qsound_0.bin'] = qsound if qsound is not None else square_wave()
    files[game + '_cat702_2_0.bin'] = GAME_KEY
    return files


def run_game(program, work, game, bios=None, flags=(), nvram_name=None):
    """a run of `game`; a BIOS other than the default keeps its NVRAM under nvram_name ("ts2_1")"""
    nvram = seed_nvram(work, nvram_name or game)
    result = boot(program, work, game, 2, flags=flags, bios=bios)
    text = result.stdout + result.stderr
    if not check(result.returncode == 0, '%s: exit code %d: %s' % (game, result.returncode, text[-1500:])):
        return None, text
    missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
    check(not missing, '%s: files not found: %s' % (game, missing))
    data = read_nvram(nvram)
    check(data[0x103] == 0x5a, '%s: the BIOS did not finish' % game)
    return data, text


def words(data, count):
    return struct.unpack_from('<%dI' % count, data, EE_BOARD)


def swabbed(work, data):
    source = os.path.join(work, 'swab_in.bin')
    with open(source, 'wb') as f:
        f.write(data)
    return subprocess.run(['dd', 'if=' + source, 'conv=swab', 'status=none'], capture_output=True, check=True).stdout


def main(argv):
    program, capcom_bios, sound_dir = argv[1:4]
    with open(capcom_bios, 'rb') as f:
        bios = f.read()
    with open(os.path.join(sound_dir, 'capcom_qsound.bin'), 'rb') as f:
        qsound_program = f.read()
    with open(os.path.join(sound_dir, 'capcom_spin.bin'), 'rb') as f:
        spin_program = f.read()
    wav = lambda work: os.path.join(work, 'run.wav')  # noqa: E731

    with tempfile.TemporaryDirectory(prefix='zn_capcom') as work:
        make_set(work, 'coh1000c', {'m534002c-13.ic353': bios_image(bios, MARK_J),
                                    'msm27c402zb.ic353': bios_image(bios, MARK_E),
                                    'cp01.ic652': KEY, 'dl-1425.bin': dsp_program()})
        make_set(work, 'coh3002c', {'m534002c-59.ic353': bios_image(bios, MARK_J), 'cp10.ic652': KEY,
                                    'dl-1425.bin': dsp_program()})

        # the roots: game regions zero-filled, the second key the first
        for root, banked in (('coh1000c', 0x2400000), ('coh3002c', 0x3000000)):
            dumps = {tag: os.path.join(work, '%s_%s.bin' % (root, tag)) for tag in ('countryrom', 'bankedroms', 'audiocpu', 'qsound')}
            flags = []
            for tag, path in dumps.items():
                flags += ['--region', ':' + tag, path]
            data, _ = run_game(program, work, root, flags=flags)
            if data is None:
                continue
            # entry 8 lies past the ZN-1 region, inside the ZN-2 one
            entry8 = 0xffffffff if root == 'coh1000c' else 0
            check(words(data, 5) == (0, 0, 0, 0, entry8), '%s: the windows read %s' % (root, words(data, 5)))
            check(data[EE_CAT702_1:EE_CAT702_1 + 8] == data[EE_CAT702_2:EE_CAT702_2 + 8], '%s: the keys answer apart' % root)
            for tag, path in dumps.items():
                with open(path, 'rb') as f:
                    region = f.read()
                size = {'countryrom': 0x80000, 'bankedroms': banked, 'audiocpu': 0x40000, 'qsound': 0x400000}[tag]
                check(len(region) == size and region.count(0) == size, '%s: region %s is not %d zeros' % (root, tag, size))
            # the board has no sound program: the module leaves the core's tone on
            quiet = quiet_seconds(wav(work), 2)
            check(not quiet, '%s: the core\'s tone falls silent over an empty board: %r' % (root, quiet))

        # ZN-1 and ZN-2 games: the main side, and the sound board heard or not
        zn1_files = [ROM_ENTRY] * 6
        zn2_files = [2 * ROM_ENTRY] * 6
        for game, sizes, sound, loud in (('sfex', zn1_files, qsound_program, True), ('sfexu', zn1_files, spin_program, False),
                                         ('techromn', zn2_files, qsound_program, True)):
            make_set(work, game, game_files(game, sizes, sound))
            data, _ = run_game(program, work, game)
            if data is None:
                continue
            entry8 = first(9) if game == 'techromn' else 0xffffffff
            want = (first(0), first(1), first(4), last(4), entry8, 0xffffffff, 0xc0c00001, 0xc0c0fffc, MARK_J)
            got = words(data, 9)
            check(got == want, '%s: the module read %s, not %s' % (game, ['%08x' % w for w in got], ['%08x' % w for w in want]))
            check(data[EE_CAT702_2:EE_CAT702_2 + 8] != data[EE_CAT702_1:EE_CAT702_1 + 8], '%s: the game key is not its own' % game)
            if loud:
                check(heard(wav(work)), '%s: the Q-Sound board is not heard' % game)
            else:
                check(silent(wav(work)), '%s: sound from a program that only spins' % game)

        # the ZN-1 BIOS choices: "j" by default, by name or index 0; "e" by name or index 1
        make_set(work, 'ts2', game_files('ts2', [ROM_ENTRY] * 3 + [ROM_ENTRY // 2], spin_program, audio_files=1))
        for choice, mark in ((None, MARK_J), ('j', MARK_J), ('0', MARK_J), ('e', MARK_E), ('1', MARK_E), ('x', MARK_J)):
            data, text = run_game(program, work, 'ts2', bios=choice, nvram_name='ts2_1' if mark == MARK_E else None)
            if data is None:
                continue
            check(words(data, 9)[8] == mark, 'ts2 with BIOS %s: the BIOS ROM ends %08x' % (choice, words(data, 9)[8]))
            warned = ': invalid BIOS "x", reverting to default' in text
            check(warned == (choice == 'x'), 'ts2 with BIOS %s: the invalid-BIOS warning %s' % (choice, 'missing' if choice == 'x' else 'given'))

        # glpracr: no sound board files, its sound regions zero, its Z80 held
        files = game_files('glpracr', [ROM_ENTRY, ROM_ENTRY, ROM_ENTRY // 2], b'', qsound=False)
        for name in ('glpracr_audiocpu_0.bin', 'glpracr_audiocpu_1.bin'):
            del files[name]
        make_set(work, 'glpracr', files)
        dumps = {tag: os.path.join(work, 'glpracr_%s.bin' % tag) for tag in ('audiocpu', 'qsound')}
        data, _ = run_game(program, work, 'glpracr', flags=['--region', ':audiocpu', dumps['audiocpu'], '--region', ':qsound', dumps['qsound']])
        if data is not None:
            check(words(data, 2) == (first(0), first(1)), 'glpracr: the windows read %s' % (words(data, 2),))
            for tag, path in dumps.items():
                with open(path, 'rb') as f:
                    region = f.read()
                check(region and region.count(0) == len(region), 'glpracr: region %s is not zero-filled' % tag)
            check(silent(wav(work)), 'glpracr: sound from a board whose Z80 is held')

        # strider2: half the samples, word-swapped into both halves
        half = bytes((i * 37 + (i >> 8)) & 0xff for i in range(0x200000))
        make_set(work, 'strider2', game_files('strider2', [2 * ROM_ENTRY] * 3 + [ROM_ENTRY] * 6, spin_program, qsound=half))
        dump = os.path.join(work, 'strider2_qsound.bin')
        data, _ = run_game(program, work, 'strider2', flags=['--region', ':qsound', dump])
        if data is not None:
            with open(dump, 'rb') as f:
                region = f.read()
            want = swabbed(work, half)
            check(region == want + want, 'strider2: the qsound region is not the file swapped twice')

    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
