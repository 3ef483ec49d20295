#!/usr/bin/env python3
"""Round trips of a ZN system through a save state, each in two processes.

Usage: check_state.py BOOT_PROGRAM BIOS_DIR SECONDS SYSTEM CASE...

SYSTEM is one of the nine BIOS roots (boot_support.ROOTS), over the test
BIOS with its board's module, or a synthetic set whose sound board plays:
"sfchamp=SOURCE", the FX-1A set whose Z80 plays the program SOURCE
(fx1a_sound.asm, assembled here by z80asm) and answers the module's
commands through the TC0140SYT, or "sfex=PROGRAM", the Capcom set whose Z80
plays the assembled PROGRAM (capcom_qsound.bin) on the Q-Sound DSP,
"raystorm=DIR", the FX-1B set whose Zoom board's MN10200 runs zoom.bin and
loads zoom_dsp.bin into its TMS57002 (both from DIR, as the build encodes
them) and plays the ZSG-2, "nbajamex=DIR", the Acclaim set whose RAX
board's ADSP-2181 boots and plays the encoded programs of DIR,
"cbaj=SOURCE", the UEP set whose Z80 echoes the module's bytes and plays
the YMZ280B (cbaj_echo.asm), or "bldyror2=SOURCE" and "hvnsgate=SOURCE",
the Raizing and Atlus sets whose 68000 plays the YMF271 and the YMZ280B
(raizing_sound.m68k, atlus_sound.m68k, built here by the m68k binutils), so
that states are taken with the sound CPUs, latches, chips and filters in
the middle of their work.

Each CASE is a TRIGGER (frame:N or dma:N, as the boot program takes them),
or TRIGGER,SAVING,LOADING with the host's sound of each run: an output rate
in Hz (with a WAV file) or "none" (no sound output and no WAV file, as a
headless run has it). "note@" before the trigger says the state is saved
while a note of the SPU sounds; a dma trigger says it is saved during a DMA
transfer. The first run saves a state at that point and runs on to SECONDS;
the second, a new process, loads the state and runs to the same emulated
time. What a case says of its save point is read from the state file it
wrote. The final snapshots, the main RAM, the NVRAM files and every entry
of the final state must be identical whatever the two runs' sound, and the
second run's sound must be the end of that of a run with its own sound that
was never interrupted: the first run's, or another case's first run with the
same trigger and sound, or else a run of its own that saves as the first
did. The last case's second run also saves the state again as soon as it
has loaded it, which must give the same file."""
import os
import struct
import sys
import tempfile
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import KEY, ROOTS, Checks, make_set, run, seed_nvram  # noqa: E402
from check_boot import root_files  # noqa: E402
import check_acclaim  # noqa: E402
import check_cbaj  # noqa: E402
from check_capcom import MARK_E, MARK_J, ROM_ENTRY, bios_image, dsp_program, game_files  # noqa: E402
from check_raizing import atlus_sets, m68k_image, raizing_sets  # noqa: E402
from check_taito import fx1a_files  # noqa: E402
from check_taito import game_files as zoom_files  # noqa: E402

check = Checks('state round trips')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def frames_of(path):
    with wave.open(path, 'rb') as w:
        return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())


# the output rate of a run that names none, the option's default
DEFAULT_RATE = '48000'


def same_sound(sound):
    """a run's sound as a key: the default rate named or not"""
    return None if sound == DEFAULT_RATE else sound


def sound_flags(sound):
    """the boot program's flags for a run's sound, and whether it writes a WAV file"""
    if sound is None:
        return [], True
    if sound == 'none':
        return ['--no-sound'], False
    return ['--samplerate', sound], True


def boot(program, work, system, tag, seconds, flags, sound=None):
    """one run in a folder of its own, but for the shared ROM set"""
    folder = os.path.join(work, tag)
    os.makedirs(os.path.join(folder, 'dump'))
    nvram = os.path.join(folder, 'nvram')
    seed_nvram(folder, system)
    host, wav = sound_flags(sound)
    result = run([program] + flags + host + ['--dump', os.path.join(folder, 'dump'), system, str(seconds),
                  os.path.join(work, 'roms'), nvram, os.path.join(folder, 'cfg'), os.path.join(folder, 'snap'),
                  os.path.join(folder, 'run.wav') if wav else ''])
    return folder, result


def entry_names(folder):
    """(offset, size, name) of each state entry the dump lists"""
    entries = []
    with open(os.path.join(folder, 'dump', 'entries.txt'), encoding='utf-8') as f:
        for line in f:
            offset, size, name = line.rstrip('\n').split(' ', 2)
            entries.append((int(offset), int(size), name))
    return entries


def state_file(path):
    """a state file as the dump writes a state: the header, then the body its zlib stream holds"""
    data = read(path)
    return data[:32] + zlib.decompress(data[32:])


def values(state, entries, suffix, form):
    """the values of the one entry whose name ends in suffix"""
    found = [(offset, size) for offset, size, name in entries if name.endswith(suffix)]
    if len(found) != 1:
        raise ValueError('%d state entries named ...%s' % (len(found), suffix))
    offset, size = found[0]
    return struct.unpack('<%d%s' % (size // struct.calcsize(form), form), state[offset:offset + size])


# the SPU's register of keyed-on voices, as words of its register file
SPU_ACTIVE_WORD = 0x19c // 2
DMA_START = 0x01000000
DMA_LIST = 0x01000401
DMA_LIST_END = 0xffffff


def sounding_voices(state, entries):
    """(voice, envelope phase, level) of each voice that sounds: keyed on,
    its envelope in attack, decay, sustain or release, and above silence"""
    registers = values(state, entries, '/:spu/0/reg', 'H')
    active = registers[SPU_ACTIVE_WORD] | ((registers[SPU_ACTIVE_WORD + 1] & 0xff) << 16)
    phases = values(state, entries, '/voice->env_phase', 'i')
    levels = values(state, entries, '/voice->env_level', 'f')
    return [(v, phases[v], levels[v]) for v in range(24) if (active >> v) & 1 and phases[v] <= 4 and levels[v] > 0]


def transferring_channels(state, entries):
    """(channel, words or list address left) of each DMA channel that is busy,
    its start bit set and its completion timer armed, with words still to go:
    a block count, or a linked list short of its end"""
    running = values(state, entries, '/dma->b_running', 'I')
    control = values(state, entries, '/dma->n_channelcontrol', 'I')
    block = values(state, entries, '/dma->n_blockcontrol', 'I')
    base = values(state, entries, '/dma->n_base', 'I')
    busy = []
    for n in range(7):
        if not (running[n] and control[n] & DMA_START):
            continue
        if control[n] == DMA_LIST:
            if base[n] & 0xffffff != DMA_LIST_END:
                busy.append((n, 'list at 0x%06x' % (base[n] & 0xffffff)))
        elif block[n] & 0xffff:
            busy.append((n, '0x%08x' % block[n]))
    return busy


def check_save_point(what, claim, state_path, entries):
    """the save point the case names, as the state file holds it"""
    state = state_file(state_path)
    try:
        if claim == 'note':
            check(sounding_voices(state, entries), '%s: no voice sounds in the saved state' % what)
        elif claim == 'dma':
            check(transferring_channels(state, entries), '%s: no DMA channel transfers in the saved state' % what)
    except ValueError as error:
        check(False, '%s: %s' % (what, error))


def differing_entries(first, second, entries):
    return [name for offset, size, name in entries if first[offset:offset + size] != second[offset:offset + size]]


def same_sound_end(what, whole_path, after_path):
    """the sound after a load is the end of that of an uninterrupted run"""
    channels_a, width_a, rate_a, sound_a = frames_of(whole_path)
    channels_b, width_b, rate_b, sound_b = frames_of(after_path)
    check((channels_a, width_a, rate_a) == (channels_b, width_b, rate_b), '%s: the WAV formats differ' % what)
    check(0 < len(sound_b) < len(sound_a), '%s: %d bytes of sound after the load, %d in all' % (what, len(sound_b), len(sound_a)))
    if sound_b and sound_a[-len(sound_b):] != sound_b:
        tail = sound_a[-len(sound_b):]
        first_diff = next(i for i in range(len(sound_b)) if tail[i] != sound_b[i])
        check(False, '%s: the sound after the load differs from the uninterrupted run\'s, first at byte %d of %d' % (what, first_diff, len(sound_b)))
    check(any(sound_b), '%s: the sound after the load is silent' % what)


def parse_case(case):
    """the claim of a case's save point, its trigger and its two runs' sound"""
    claim, at, rest = case.rpartition('@')
    trigger, saving, loading = (rest.split(',') + [None, None])[:3]
    if trigger.startswith('dma:'):
        claim = 'dma'
    return claim, trigger, saving, loading


def round_trip(program, work, system, seconds, case, again):
    """the saving and the loading run's folders, once both have been compared"""
    claim, trigger, saving, loading = parse_case(case)
    what = case if saving is None else '%s saved with sound %s, loaded with %s' % (trigger, saving, loading)
    tag = case.replace(':', '_').replace(',', '_').replace('@', '_')
    state = os.path.join(work, tag + '.sta')
    saver, first = boot(program, work, system, tag + '_save', seconds, ['--save-at', trigger, state], saving)
    if not check(first.returncode == 0, '%s: saving run exit code %d: %s' % (what, first.returncode, (first.stdout + first.stderr)[-2000:])):
        return None
    if not check('popup: State successfully saved.' in first.stdout, '%s: no state saved: %s' % (what, first.stdout[-2000:])):
        return None
    check_save_point(what, claim, state, entry_names(saver))
    resaved = os.path.join(work, tag + '_again.sta')
    loader, second = boot(program, work, system, tag + '_load', seconds, ['--load', state] + (['--resave', resaved] if again else []), loading)
    if not check(second.returncode == 0, '%s: loading run exit code %d: %s' % (what, second.returncode, (second.stdout + second.stderr)[-2000:])):
        return None
    if not check('popup: State successfully loaded.' in second.stdout, '%s: the state did not load: %s' % (what, (second.stdout + second.stderr)[-2000:])):
        return None
    # saved again at once, before emulated time passes, it is the same file
    if again and check(os.path.exists(resaved), '%s: the state was not saved again after the load' % what) and read(resaved) != read(state):
        differ = differing_entries(state_file(state), state_file(resaved), entry_names(saver))
        check(False, '%s: the state saved again at once differs from the one loaded in %d entries: %s' % (what, len(differ), ', '.join(differ[:20])))

    def same(relative, description):
        a, b = read(os.path.join(saver, relative)), read(os.path.join(loader, relative))
        return check(a == b, '%s: the %s differs (%d and %d bytes)' % (what, description, len(a), len(b)))

    same(os.path.join('snap', system, 'final.png'), 'final frame')
    same(os.path.join('dump', 'ram.bin'), 'main RAM')
    same(os.path.join('nvram', system, 'at28c16'), 'NVRAM file')
    entries = entry_names(saver)
    check(entries == entry_names(loader), '%s: the runs have different state layouts' % what)
    final_a, final_b = read(os.path.join(saver, 'dump', 'state.bin')), read(os.path.join(loader, 'dump', 'state.bin'))
    differ = differing_entries(final_a, final_b, entries)
    check(not differ, '%s: the final states differ in %d entries: %s' % (what, len(differ), ', '.join(differ[:20])))
    return saver, loader


def z80_program(work, source):
    """the program SOURCE assembled by z80asm"""
    image = os.path.join(work, os.path.basename(source) + '.bin')
    assembled = run(['z80asm', '-o', image, source])
    if assembled.returncode != 0:
        raise RuntimeError('z80asm: ' + assembled.stdout + assembled.stderr)
    return read(image)


def m68k_program(work, source):
    """the program SOURCE as the m68k binutils link it"""
    image = m68k_image(work, source)
    if image is None:
        raise RuntimeError('the m68k binutils could not build ' + source)
    return image


def make_sets(program, work, bios_dir, system, source):
    """the sets a run of `system` needs, zipped in work/roms"""
    bios = lambda module: read(os.path.join(bios_dir, module + '.bin'))  # noqa: E731
    if system == 'sfchamp':
        make_set(work, 'coh1000t', {'m534002c-14.ic353': bios('taito_fx1a'), 'tt01.ic652': KEY})
        make_set(work, 'sfchamp', fx1a_files(work, 'sfchamp', z80_program(work, source)))
        return
    if system == 'raystorm':
        make_set(work, 'coh1000t', {'m534002c-14.ic353': bios('taito_fx1b'), 'tt01.ic652': KEY})
        programs = lambda name: read(os.path.join(source, name))  # noqa: E731
        make_set(work, 'raystorm', zoom_files(work, 'raystorm', programs('zoom.bin'), programs('zoom_dsp.bin')))
        return
    if system == 'nbajamex':
        acclaim = check_acclaim
        make_set(work, 'coh1000a', {acclaim.BIOS_FILE: bios('acclaim'), acclaim.KEY_FILE: KEY})
        files = acclaim.banked_files(work, 'nbajamex', True)
        files.update(acclaim.rax_files('nbajamex', source))
        files['nbajamex_cat702_2_0.bin'] = KEY
        files[acclaim.BIOS_FILE] = bios('nbajamex')
        make_set(work, 'nbajamex', files)
        return
    if system == 'cbaj':
        make_set(work, 'coh1002m', {'m534002c-61.ic353': bios('cbaj'), 'mg01.ic652': KEY})
        make_set(work, 'cbaj', check_cbaj.game_files(work, z80_program(work, source)))
        return
    if system == 'bldyror2':
        raizing_sets(work, bios('raizing'), m68k_program(work, source))
        return
    if system == 'hvnsgate':
        atlus_sets(work, bios('atlus'), m68k_program(work, source))
        return
    if system == 'sfex':
        capcom = read(os.path.join(bios_dir, 'capcom.bin'))
        make_set(work, 'coh1000c', {'m534002c-13.ic353': bios_image(capcom, MARK_J), 'msm27c402zb.ic353': bios_image(capcom, MARK_E),
                                    'cp01.ic652': KEY, 'dl-1425.bin': dsp_program()})
        make_set(work, 'sfex', game_files('sfex', [ROM_ENTRY] * 6, read(source)))
        return
    module = next(m for r, m, b in ROOTS if r == system)
    make_set(work, system, root_files(program, system, read(os.path.join(bios_dir, module + '.bin')))[0])


def main(argv):
    program, bios_dir, seconds, cases = argv[1], argv[2], int(argv[3]), argv[5:]
    system, _, source = argv[4].partition('=')
    check.name = '%s state round trips' % system
    with tempfile.TemporaryDirectory(prefix='zn_state') as work:
        make_sets(program, work, bios_dir, system, source)
        done = []
        # the saving runs by trigger and sound: each ran uninterrupted
        whole = {}
        for case in cases:
            folders = round_trip(program, work, system, seconds, case, case == cases[-1])
            if folders:
                trigger, saving, loading = parse_case(case)[1:]
                done.append((case, trigger, loading, folders))
                whole[(trigger, same_sound(saving))] = folders[0]
        for case, trigger, loading, (saver, loader) in done:
            if not sound_flags(loading)[1]:
                continue
            reference = whole.get((trigger, same_sound(loading)))
            if reference is None:
                # saving as the first run did: a dma trigger probes every few
                # microseconds until it saves, which moves the devices' slices
                tag = case.replace(':', '_').replace(',', '_').replace('@', '_') + '_whole'
                reference, result = boot(program, work, system, tag, seconds, ['--save-at', trigger, os.path.join(work, tag + '.sta')], loading)
                if not check(result.returncode == 0, '%s: uninterrupted run exit code %d' % (case, result.returncode)):
                    continue
            same_sound_end(case, os.path.join(reference, 'run.wav'), os.path.join(loader, 'run.wav'))
    return check.report()

if __name__ == '__main__':
    sys.exit(main(sys.argv))
