#!/usr/bin/env python3
"""The Acclaim boards over the test BIOS's Acclaim modules, on synthetic sets
made here and zipped with zip: the root running past its logging registers;
the NBA Jam Extreme bank cases, backup RAM written in both banks and kept
through the "71256" file across a restart, and the sound registers; its RAX
board booting from "rax" and playing its square wave on a command, heard at
32558 / 16 Hz by sox's rough frequency, and silent with no command; the
clone's regions as the loader left them, its sample ROMs in "rax" and again
in "unknown", its banked ROM the image the pairs were split from by objcopy;
a set without its "rax" files refused; the Judge Dredd drive's IDENTIFY, the CRC-32
of the sectors READ SECTORS brings from a dd image made into a hunk image by
the boot program, I_STAT bit 10 staying set, SERVICE's multiplexer bit; the
clone on its own image, and refused without it.

Usage: check_acclaim.py BOOT_PROGRAM BIOS_DIR RAX_PROGRAM_DIR"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, heard, interleaved_halves, make_set, read_nvram, run, seed_nvram, silent  # noqa: E402

check = Checks('ZN Acclaim cases')

MCU_FILE = '78081g503.ic655'
BIOS_FILE, KEY_FILE = 'm534002c-15.ic353', 'ac01.ic652'
ENTRY = 0x200000
PLAY_MAGIC = 0x21584152
SRAM_BYTES = 0x8000
# the RAX program's square wave: 16 stereo frames a period at divider 31
RAX_RATE = 32558
RAX_PERIOD_FRAMES = 16
# the drive's geometry as the boot program makes it, and the module's read
CYLINDER_BYTES = 8 * 512
READ_LBA, READ_SECTORS = 3, 16


def first(n):
    return 0xe0e00000 | n


def past_sram(n):
    return 0x5a5a0000 | n


def banked_image(play):
    image = bytearray(0x2000000)
    for n in range(16):
        struct.pack_into('<I', image, n * ENTRY, first(n))
        struct.pack_into('<I', image, n * ENTRY + 0x8000, past_sram(n))
    if play:
        struct.pack_into('<I', image, 0x10, PLAY_MAGIC)
    return bytes(image)


def banked_files(work, game, play):
    """the definition's pairs: 1 MB files over the first 2 MB, then 2 MB files in 4 MB steps"""
    image = banked_image(play)
    files = {}
    pieces = [(0, 0x200000)] + [(0x200000 + 0x400000 * k, 0x400000) for k in range(7)]
    for n, (offset, length) in enumerate(pieces):
        even, odd = interleaved_halves(work, image[offset:offset + length])
        files['%s_bankedroms_%d.bin' % (game, 2 * n)] = even
        files['%s_bankedroms_%d.bin' % (game, 2 * n + 1)] = odd
    return files


def encoded_words(path):
    """four little-endian bytes a word in, three big-endian bytes a word out"""
    with open(path, 'rb') as f:
        data = f.read()
    return b''.join(bytes((data[i + 2], data[i + 1], data[i])) for i in range(0, len(data) - 3, 4))


def rax_files(game, programs):
    boot = encoded_words(os.path.join(programs, 'rax_boot.bin'))
    play = encoded_words(os.path.join(programs, 'rax_play.bin'))
    image = bytearray(0x80000)
    image[:len(boot)] = boot
    image[0x60:0x60 + len(play)] = play
    return {game + '_rax_0.bin': bytes(image), game + '_rax_1.bin': sample_rom(1), game + '_rax_2.bin': sample_rom(2)}


def sample_rom(n):
    """a 2 MB sample ROM whose every word names it and its place"""
    return b''.join(struct.pack('<I', (n << 24) | i) for i in range(0x200000 // 4))


def boot(program, work, system, seconds, wav='run.wav', flags=()):
    """a run from the work folder, where a writable disk keeps its differences"""
    return run([program] + list(flags) + [system, str(seconds), os.path.join(work, 'roms'), os.path.join(work, 'nvram'),
                os.path.join(work, 'cfg'), os.path.join(work, 'snap'), os.path.join(work, wav)], cwd=work)


def run_game(program, work, game, seconds=2, wav='run.wav', flags=()):
    if not os.path.exists(os.path.join(work, 'nvram', game, 'at28c16')):
        seed_nvram(work, game)
    result = boot(program, work, game, seconds, wav, flags)
    text = result.stdout + result.stderr
    if not check(result.returncode == 0, '%s: exit code %d: %s' % (game, result.returncode, text[-1500:])):
        return None, text
    data = read_nvram(os.path.join(work, 'nvram', game, 'at28c16'))
    check(data[0x103] == 0x5a, '%s: the BIOS did not finish' % game)
    return data, text


def later_part(work, path):
    """the WAV from its second second on: the BIOS's pass silences the SPU's
    voices only after its first second, and their release takes a moment"""
    out = os.path.join(work, 'later_' + os.path.basename(path))
    result = run(['sox', path, out, 'trim', '1'])
    if result.returncode != 0:
        raise RuntimeError('sox: ' + result.stderr)
    return out


def fundamental(path):
    """sox's rough frequency of the left channel past two seconds, low-passed
    below the square wave's third harmonic so that the estimate, which
    follows the slope, sees its fundamental"""
    cutoff = int(1.5 * RAX_RATE / RAX_PERIOD_FRAMES)
    result = run(['sox', path, '-n', 'trim', '2', 'remix', '1', 'sinc', '-%d' % cutoff, 'stat'])
    match = re.search(r'^Rough\s+frequency:\s+(\S+)$', result.stderr, re.MULTILINE)
    if result.returncode != 0 or not match:
        raise RuntimeError('sox gave no rough frequency: ' + result.stderr)
    return float(match.group(1))


def bank_records(data):
    return [struct.unpack_from('<3I', data, EE_BOARD + 4 + 12 * i) for i in range(7)]


def check_banks(game, data, backup_before):
    sram = 0xffffffff
    want = [
        (first(0), sram, 0),                    # 0x0000: bank 0, entry 0
        (first(2), first(1), past_sram(1)),     # 0x0001: bank 1, entry 2, rombank2 entry 1
        (first(1), first(1), past_sram(1)),     # 0x0010
        (first(0), first(1), past_sram(1)),     # 0x0008
        (first(0), sram, 0),                    # register 1 waits
        (first(2), first(3), past_sram(3)),     # then 0x0001 applies it
        (first(2), first(3), past_sram(3)),     # offsets 2 and 3 change nothing
    ]
    for i, (got, expected) in enumerate(zip(bank_records(data), want)):
        check(got == expected, '%s bank case %d reads %08x %08x %08x, not %08x %08x %08x' % ((game, i) + got + expected))
    before = struct.unpack_from('<I', data, EE_BOARD)[0]
    check(before == backup_before, '%s: backup bytes 4-7 at start %08x, not %08x' % (game, before, backup_before))
    after = struct.unpack_from('<I', data, EE_BOARD + 4 + 12 * 7)[0]
    check(after == 0xffc55cff, '%s: backup bytes 4-7 after both banks\' writes %08x' % (game, after))
    for i in range(3):
        regs = struct.unpack_from('<I', data, EE_BOARD + 8 + 12 * 7 + 4 * i)[0]
        check(regs == 0xffff0400, '%s: sound registers read %08x' % (game, regs))


def check_nbajamex(program, work, programs, bios):
    make_set(work, 'coh1000a', {BIOS_FILE: bios['acclaim'], KEY_FILE: KEY})
    data, text = run_game(program, work, 'coh1000a')
    if data is not None:
        check(struct.unpack_from('<I', data, EE_BOARD)[0] == 0x41434341, 'coh1000a: the module did not run')

    files = banked_files(work, 'nbajamex', True)
    files.update(rax_files('nbajamex', programs))
    files['nbajamex_cat702_2_0.bin'] = KEY
    files[BIOS_FILE] = bios['nbajamex']
    make_set(work, 'nbajamex', files)
    data, text = run_game(program, work, 'nbajamex', 3, 'play.wav')
    if data is not None:
        missing = [line for line in text.splitlines() if 'NOT FOUND' in line and MCU_FILE not in line]
        check(not missing, 'nbajamex: files not found: %s' % missing)
        check_banks('nbajamex', data, 0xffffffff)
        backup = os.path.join(work, 'nvram', 'nbajamex', '71256')
        size = run(['stat', '-c', '%s', backup]).stdout.strip()
        check(size == str(SRAM_BYTES), 'nbajamex: the backup RAM file holds %s bytes' % size)
        if os.path.exists(backup):
            saved = read_nvram(backup)
            check(saved[4:8] == b'\xff\x5c\xc5\xff', 'nbajamex: the backup file holds %s at 4-7' % saved[4:8].hex())
        wav = os.path.join(work, 'play.wav')
        check(heard(later_part(work, wav)), 'nbajamex: the RAX board is not heard')
        want = RAX_RATE / RAX_PERIOD_FRAMES
        got = fundamental(wav)
        check(abs(got - want) <= 0.02 * want, 'nbajamex: rough frequency %g Hz, not %g' % (got, want))

        # the restart finds the bytes the first run left
        data, text = run_game(program, work, 'nbajamex', 2)
        if data is not None:
            check_banks('nbajamex (restarted)', data, 0xffc55cff)

    # the clone with no command: the board stays silent
    files = banked_files(work, 'nbajamexa', False)
    files.update(rax_files('nbajamexa', programs))
    files['nbajamexa_cat702_2_0.bin'] = KEY
    files[BIOS_FILE] = bios['nbajamex']
    make_set(work, 'nbajamexa', files)
    dumps = {tag: os.path.join(work, 'nbajamexa_%s.bin' % tag) for tag in ('bankedroms', 'rax', 'unknown')}
    flags = [arg for tag, path in dumps.items() for arg in ('--region', ':' + tag, path)]
    data, text = run_game(program, work, 'nbajamexa', 4, 'quiet.wav', flags)
    if data is not None:
        check_banks('nbajamexa', data, 0xffffffff)
        regions = {}
        for tag, path in dumps.items():
            with open(path, 'rb') as f:
                regions[tag] = f.read()
        # the pairs fill 30 MB of the 32
        check(regions['bankedroms'][:0x1e00000] == banked_image(False)[:0x1e00000],
              'nbajamexa: "bankedroms" is not the image its pairs were split from')
        rax = rax_files('nbajamexa', programs)
        check(regions['rax'][:0x80000] == rax['nbajamexa_rax_0.bin'], 'nbajamexa: "rax" does not begin with the program ROM')
        for n, base in ((1, 0x400000), (2, 0x600000)):
            check(regions['rax'][base:base + 0x200000] == sample_rom(n), 'nbajamexa: sample ROM %d not at 0x%x of "rax"' % (n, base))
            check(regions['unknown'][(n - 1) * 0x200000:n * 0x200000] == sample_rom(n),
                  'nbajamexa: sample ROM %d not at 0x%x of "unknown"' % (n, (n - 1) * 0x200000))
        check(silent(later_part(work, os.path.join(work, 'quiet.wav'))), 'nbajamexa: not silent with no command')

    # the sound board's ROM missing: the loader refuses the set
    folder = os.path.join(work, 'roms', 'nbajamex.zip')
    files = banked_files(work, 'nbajamex', True)
    files['nbajamex_cat702_2_0.bin'] = KEY
    files[BIOS_FILE] = bios['nbajamex']
    os.remove(folder)
    make_set(work, 'nbajamex', files)
    result = boot(program, work, 'nbajamex', 1)
    text = result.stdout + result.stderr
    check(result.returncode == 2, 'nbajamex without "rax": exit code %d' % result.returncode)
    check('nbajamex_rax_0.bin' in text, 'nbajamex without "rax": not reported: %s' % text[-800:])


def check_jdredd(program, work, bios):
    raw = os.path.join(work, 'disk.raw')
    subprocess.run(['dd', 'if=/dev/urandom', 'of=' + raw, 'bs=%d' % CYLINDER_BYTES, 'count=64', 'status=none'], check=True)
    folder = os.path.join(work, 'roms', 'jdredd')
    os.makedirs(folder, exist_ok=True)
    made = run([program, '--make-hd-chd', raw, os.path.join(folder, 'jdreddc.chd')])
    if not check(made.returncode == 0, '--make-hd-chd: %s' % made.stderr):
        return
    with open(raw, 'rb') as f:
        disk = f.read()
    want = zlib.crc32(disk[READ_LBA * 512:(READ_LBA + READ_SECTORS) * 512])

    even, odd = interleaved_halves(work, bytes(0x40000))
    for game in ('jdredd', 'jdreddb'):
        make_set(work, game, {game + '_roms_0.bin': even, game + '_roms_1.bin': odd, game + '_cat702_2_0.bin': KEY,
                              BIOS_FILE: bios['jdredd']})

    data, text = run_game(program, work, 'jdredd')
    if data is not None:
        geometry = struct.unpack_from('<3I', data, EE_BOARD)
        check(geometry == (64, 1, 8), 'jdredd: IDENTIFY gives cylinders, heads, sectors %d %d %d' % geometry)
        irq = struct.unpack_from('<2I', data, EE_BOARD + 0x0c)
        check(irq == (0x400, 0x400), 'jdredd: I_STAT bit 10 after the interrupt and the status read: %x %x' % irq)
        crc, sectors = struct.unpack_from('<2I', data, EE_BOARD + 0x14)
        check(sectors == READ_SECTORS, 'jdredd: %d sectors read' % sectors)
        check(crc == want, 'jdredd: CRC-32 %08x of the sectors read, not %08x' % (crc, want))
        service = data[EE_BOARD + 0x20:EE_BOARD + 0x28]
        check(all(b in (0xcf, 0xc7) for b in service) and all(a != b for a, b in zip(service, service[1:])),
              'jdredd: SERVICE at the vertical blanks %s' % service.hex())

    # the disk carries no checksums, so any image is taken and none is refused
    os.makedirs(os.path.join(work, 'roms', 'jdreddb'), exist_ok=True)
    image = os.path.join(work, 'roms', 'jdreddb', 'jdreddb.chd')
    made = run([program, '--make-hd-chd', raw, image])
    if check(made.returncode == 0, '--make-hd-chd: %s' % made.stderr):
        data, text = run_game(program, work, 'jdreddb')
        if data is not None:
            crc, sectors = struct.unpack_from('<2I', data, EE_BOARD + 0x14)
            check(sectors == READ_SECTORS, 'jdreddb: %d sectors read' % sectors)
            check(crc == want, 'jdreddb: CRC-32 %08x of the sectors read, not %08x' % (crc, want))
        os.remove(image)
        result = boot(program, work, 'jdreddb', 1)
        text = result.stdout + result.stderr
        check(result.returncode == 2, 'jdreddb without its disk: exit code %d' % result.returncode)
        check(re.search(r'^jdreddb\.chd NOT FOUND$', text, re.M) is not None,
              'jdreddb: the missing disk not reported as required: %s' % [line for line in text.splitlines() if 'chd' in line or 'NOT FOUND' in line])


def main(argv):
    program, bios_dir, programs = argv[1:4]
    bios = {}
    for board in ('acclaim', 'nbajamex', 'jdredd'):
        with open(os.path.join(bios_dir, board + '.bin'), 'rb') as f:
            bios[board] = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_acclaim') as work:
        check_nbajamex(program, work, programs, bios)
        check_jdredd(program, work, bios)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
