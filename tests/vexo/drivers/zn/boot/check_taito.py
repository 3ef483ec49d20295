#!/usr/bin/env python3
"""The Taito FX-1 boards on synthetic sets, run by the test BIOS's board
modules. FX-1A ("sfchamp"): the banked window after reset and after 0x25
and 0x03, 7 s without a watchdog reset, and the sound Z80's program
(fx1a_sound.asm, assembled here by z80asm) heard on its FM note and the
ADPCM-A channel the module's TC0140SYT command starts, and the Z80's four
nibbles back (the complements of 1-4) read by the module once the status
byte shows both halves, which their reading clears; with a Z80 that only
spins the output stays at the YM2610B's resting level. FX-1B ("raystorm"), by the taito_fx1b module: the banked window after reset and after 0x25 and 0x03
(entry 3 past the 16 MB region reads 0xff), FRAM byte 1 written at
0x1fb00002 with byte 0 still 0xff from the NVRAM device's fill, the Zoom
read-back at 0x1fbc0000, the run surviving its watchdog through the module's
vertical-blank edges, the FRAM file of 512 bytes after the run, and the Zoom
program's voice heard once the SPU is muted; with a program that only spins
the run is silent.

Usage: check_taito.py BOOT_PROGRAM FX1A_BIOS FX1B_BIOS PROGRAM_DIR FX1A_Z80_SOURCE"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, amplitudes, boot, heard, interleaved_halves, make_set, read_nvram, \
    run, seed_nvram, silent  # noqa: E402

check = Checks('Taito FX-1 boards')

ENTRY = 0x800000
BANKED = 0x1000000
DSP_IMAGE_OFFSET = 0x10000
WAVE_BLOCK = 0x100
MCU_FILE = '78081g503.ic655'


def flat_block(s):
    """four samples of one value at shift 0, packed as the ZSG-2 reads a block"""
    v = s & 0x7f
    return (v & 0x0f) | (v << 8) | ((v & 0x40) << 9) | (v << 16) | ((v & 0x20) << 18) | (v << 24) | ((v & 0x10) << 27)


def banked_files(work, game):
    """the 16 MB ROM board as the definitions split it: a byte-interleaved
    pair over the first 2 MB, one 2 MB file, then 4 MB files"""
    image = bytearray(BANKED)
    for entry in range(BANKED // ENTRY):
        struct.pack_into('<I', image, entry * ENTRY, 0xe0e00000 | entry)
        struct.pack_into('<I', image, entry * ENTRY + ENTRY - 4, 0x1a570000 | entry)
    even, odd = interleaved_halves(work, bytes(image[:0x200000]))
    files = {game + '_bankedroms_0.bin': even, game + '_bankedroms_1.bin': odd,
             game + '_bankedroms_2.bin': bytes(image[0x200000:0x400000])}
    for n, offset in enumerate(range(0x400000, BANKED, 0x400000), start=3):
        files['%s_bankedroms_%d.bin' % (game, n)] = bytes(image[offset:offset + 0x400000])
    files[game + '_cat702_2_0.bin'] = KEY
    return files


def fx1a_files(work, game, program):
    files = banked_files(work, game)
    code = bytearray(0x20000)
    code[:len(program)] = program
    files[game + '_audiocpu_0.bin'] = bytes(code)
    # ADPCM-A nibbles: runs of the largest rise and the largest fall
    files[game + '_ymsnd_0.bin'] = bytes(0x99 if (i >> 4) & 1 else 0x11 for i in range(0x200000))
    return files


def game_files(work, game, program, dsp):
    files = banked_files(work, game)
    code = bytearray(0x80000)
    code[:len(program)] = program
    code[DSP_IMAGE_OFFSET:DSP_IMAGE_OFFSET + len(dsp)] = dsp
    files[game + '_mn10200_0.bin'] = bytes(code)
    samples = bytearray(0x400000)
    for b in range(16):
        struct.pack_into('<I', samples, 4 * (WAVE_BLOCK + b), flat_block(0x3f if b < 8 else 0x40))
    files[game + '_zsg2_0.bin'] = bytes(samples)
    return files


def run_game(program, work, game, fram=True, flags=()):
    nvram = seed_nvram(work, game)
    fram_file = os.path.join(os.path.dirname(nvram), 'fm1208s')
    if os.path.exists(fram_file):
        os.remove(fram_file)
    # past the watchdog's 5 s: only its edges keep the run from resetting
    result = boot(program, work, game, 7, flags=flags)
    text = result.stdout + result.stderr
    if not check(result.returncode == 0, '%s: exit code %d: %s' % (game, result.returncode, text[-1500:])):
        return None
    missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
    check(not missing, '%s: files not found: %s' % (game, missing))
    check('Reset caused by watchdog' not in text, '%s: the watchdog reset the machine' % game)
    data = read_nvram(nvram)
    check(data[0x103] == 0x5a, '%s: the BIOS did not finish' % game)
    if fram:
        size = run(['stat', '-c', '%s', fram_file]).stdout.strip() if os.path.exists(fram_file) else 'none'
        check(size == '512', '%s: the FRAM file is %s bytes, not 512' % (game, size))
    else:
        check(not os.path.exists(fram_file), '%s: an FX-1A board wrote an FRAM file' % game)
    return data


def main(argv):
    program, fx1a_bios, bios, programs, z80_source = argv[1:6]
    with open(os.path.join(programs, 'zoom.bin'), 'rb') as f:
        zoom = f.read()
    with open(os.path.join(programs, 'zoom_spin.bin'), 'rb') as f:
        spin = f.read()
    with open(os.path.join(programs, 'zoom_dsp.bin'), 'rb') as f:
        dsp = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_taito') as work:
        z80 = os.path.join(work, 'fx1a_sound.bin')
        assembled = run(['z80asm', '-o', z80, z80_source])
        if not check(assembled.returncode == 0, 'z80asm: ' + assembled.stdout + assembled.stderr):
            return check.report()
        with open(z80, 'rb') as f:
            fx1a_program = f.read()
        with open(fx1a_bios, 'rb') as f:
            make_set(work, 'coh1000t', {'m534002c-14.ic353': f.read(), 'tt01.ic652': KEY})

        make_set(work, 'sfchamp', fx1a_files(work, 'sfchamp', fx1a_program))
        data = run_game(program, work, 'sfchamp', fram=False)
        if data is not None:
            words = struct.unpack_from('<4I', data, EE_BOARD)
            want = (0xe0e00000, 0xe0e00001, 0x1a570001, 0xffffffff)
            check(words == want, 'sfchamp banks read %s' % ' '.join('%08x' % w for w in words))
            answer = tuple(data[EE_BOARD + 0x10:EE_BOARD + 0x16])
            check(answer == (0x0c, 0xe, 0xd, 0xc, 0xb, 0x00),
                  'sfchamp: status, the Z80\'s four nibbles and status after them read %s' % ' '.join('%02x' % b for b in answer))
            check(heard(os.path.join(work, 'run.wav')), 'sfchamp: the sound Z80 is not heard')
        # di; jr $
        make_set(work, 'sfchampj', fx1a_files(work, 'sfchampj', bytes((0xf3, 0x18, 0xfe))))
        if run_game(program, work, 'sfchampj', fram=False) is not None:
            # not silent(): a reset SSG's three channels at level 0 still drive its
            # output network, 215 of the mixer's 98301 (0.0016 at gain 0.25), so
            # the output holds that level and nothing may move it
            highest, lowest = amplitudes(os.path.join(work, 'run.wav'))
            check(highest == lowest and abs(highest - 215 / 32768 * 0.25) < 2 / 32768,
                  'sfchampj: a spinning Z80 is heard (%f to %f)' % (lowest, highest))

        # the FX-1B games share the root with the FX-1A module in its BIOS file
        with open(bios, 'rb') as f:
            make_set(work, 'coh1000t', {'m534002c-14.ic353': f.read(), 'tt01.ic652': KEY})

        # "raystorm" loads its program 16 bits wide, its clones 8 bits: either
        # way the region holds the file's bytes as they stand
        programs_loaded = {}
        for game in ('raystorm', 'raystormj'):
            files = game_files(work, game, zoom if game == 'raystorm' else spin, dsp)
            programs_loaded[game] = (files[game + '_mn10200_0.bin'], os.path.join(work, game + '_mn10200.dump'))
            make_set(work, game, files)
        data = run_game(program, work, 'raystorm', flags=['--region', ':taito_zoom:mn10200', programs_loaded['raystorm'][1]])
        if data is not None:
            words = struct.unpack_from('<6I', data, EE_BOARD)
            want = (0xe0e00000, 0xe0e00001, 0x1a570001, 0xffffffff)
            check(words[:4] == want, 'raystorm banks read %s, not %s' % (
                ' '.join('%08x' % w for w in words[:4]), ' '.join('%08x' % w for w in want)))
            check(words[4] & 0x00ff00ff == 0x005a00ff, 'raystorm FRAM bytes 0 and 1 read %08x' % words[4])
            check(words[5] == 0, 'raystorm Zoom read-back %08x' % words[5])
            check(heard(os.path.join(work, 'run.wav')), 'raystorm: the Zoom voice is not heard')

        if run_game(program, work, 'raystormj', flags=['--region', ':taito_zoom:mn10200', programs_loaded['raystormj'][1]]) is not None:
            check(silent(os.path.join(work, 'run.wav')), 'raystormj: a spinning Zoom program is heard')
        for game, (expected, dump) in programs_loaded.items():
            loaded = open(dump, 'rb').read() if os.path.exists(dump) else b''
            check(loaded == expected, '%s: its "mn10200" region does not hold its file (%d bytes)' % (game, len(loaded)))

    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
