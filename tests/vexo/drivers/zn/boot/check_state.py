#!/usr/bin/env python3
"""Round trips of "coh1002m" through a save state, each in two processes.

Usage: check_state.py BOOT_PROGRAM BIOS_IMAGE SECONDS TRIGGER...

For each TRIGGER (frame:N or dma:N, as the boot program takes them) the
first run saves a state at that point and runs on to SECONDS; the second, a
new process, loads the state and runs to the same emulated time. The final
snapshots, the main RAM, the NVRAM files and the whole final state must be
identical, and the second run's sound must be the end of the first run's."""
import os
import shutil
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import KEY, Checks, make_set, run, seed_nvram  # noqa: E402

check = Checks('coh1002m state round trips')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def frames_of(path):
    with wave.open(path, 'rb') as w:
        return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())


def boot(program, work, tag, seconds, flags):
    """one run in a folder of its own, but for the shared ROM set"""
    folder = os.path.join(work, tag)
    os.makedirs(os.path.join(folder, 'dump'))
    nvram = os.path.join(folder, 'nvram')
    seed_nvram(folder, 'coh1002m')
    result = run([program] + flags + ['--dump', os.path.join(folder, 'dump'), 'coh1002m', str(seconds),
                  os.path.join(work, 'roms'), nvram, os.path.join(folder, 'cfg'), os.path.join(folder, 'snap'),
                  os.path.join(folder, 'run.wav')])
    return folder, result


def entry_names(folder):
    """(offset, size, name) of each state entry the dump lists"""
    entries = []
    with open(os.path.join(folder, 'dump', 'entries.txt'), encoding='utf-8') as f:
        for line in f:
            offset, size, name = line.rstrip('\n').split(' ', 2)
            entries.append((int(offset), int(size), name))
    return entries


def differing_entries(first, second, entries):
    return [name for offset, size, name in entries if first[offset:offset + size] != second[offset:offset + size]]


def round_trip(program, work, seconds, trigger):
    tag = trigger.replace(':', '_')
    state = os.path.join(work, tag + '.sta')
    saver, first = boot(program, work, tag + '_save', seconds, ['--save-at', trigger, state])
    if not check(first.returncode == 0, '%s: saving run exit code %d: %s' % (trigger, first.returncode, (first.stdout + first.stderr)[-2000:])):
        return
    if not check('popup: State successfully saved.' in first.stdout, '%s: no state saved: %s' % (trigger, first.stdout[-2000:])):
        return
    loader, second = boot(program, work, tag + '_load', seconds, ['--load', state])
    if not check(second.returncode == 0, '%s: loading run exit code %d: %s' % (trigger, second.returncode, (second.stdout + second.stderr)[-2000:])):
        return
    if not check('popup: State successfully loaded.' in second.stdout, '%s: the state did not load: %s' % (trigger, second.stdout[-2000:])):
        return

    def same(relative, what):
        a, b = read(os.path.join(saver, relative)), read(os.path.join(loader, relative))
        return check(a == b, '%s: the %s differs (%d and %d bytes)' % (trigger, what, len(a), len(b)))

    same(os.path.join('snap', 'coh1002m', 'final.png'), 'final frame')
    same(os.path.join('dump', 'ram.bin'), 'main RAM')
    same(os.path.join('nvram', 'coh1002m', 'at28c16'), 'NVRAM file')
    entries = entry_names(saver)
    check(entries == entry_names(loader), '%s: the runs have different state layouts' % trigger)
    final_a, final_b = read(os.path.join(saver, 'dump', 'state.bin')), read(os.path.join(loader, 'dump', 'state.bin'))
    differ = differing_entries(final_a, final_b, entries)
    check(not differ, '%s: the final states differ in %d entries: %s' % (trigger, len(differ), ', '.join(differ[:20])))

    channels_a, width_a, rate_a, sound_a = frames_of(os.path.join(saver, 'run.wav'))
    channels_b, width_b, rate_b, sound_b = frames_of(os.path.join(loader, 'run.wav'))
    check((channels_a, width_a, rate_a) == (channels_b, width_b, rate_b), '%s: the WAV formats differ' % trigger)
    check(0 < len(sound_b) < len(sound_a), '%s: %d bytes of sound after the load, %d in all' % (trigger, len(sound_b), len(sound_a)))
    if sound_b and sound_a[-len(sound_b):] != sound_b:
        tail = sound_a[-len(sound_b):]
        first_diff = next(i for i in range(len(sound_b)) if tail[i] != sound_b[i])
        check(False, '%s: the sound after the load differs from the first run\'s, first at byte %d of %d' % (trigger, first_diff, len(sound_b)))
    check(any(sound_b), '%s: the sound after the load is silent' % trigger)

    shutil.rmtree(saver)
    shutil.rmtree(loader)


def main(argv):
    program, bios, seconds, triggers = argv[1], argv[2], int(argv[3]), argv[4:]
    with tempfile.TemporaryDirectory(prefix='zn_state') as work:
        make_set(work, 'coh1002m', {'m534002c-61.ic353': read(bios), 'mg01.ic652': KEY})
        for trigger in triggers:
            round_trip(program, work, seconds, trigger)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
