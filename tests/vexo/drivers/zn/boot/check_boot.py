#!/usr/bin/env python3
"""The first boot of one of the nine BIOS roots over the test BIOS with its
board's module (boot_support.ROOTS).

Usage: check_boot.py BOOT_PROGRAM BIOS_DIR BIOS_SOURCE_DIR SECONDS ROOT

Makes the root's set with the module's BIOS image as its default BIOS file,
a key and zeros for its devices' files, seeds the EEPROM's NVRAM file, runs
the system headless and checks what the loader printed, that no watchdog
reset the machine and that the WAV is not silent, that each second past
the first is heard (the core's tone: a root's sound board has no program
to play), the final snapshot against the Python GPU model, the module's
family name (boot_support.FAMILIES) drawn, and the saved NVRAM against the
BIOS's results (with controls of each player held through the input
ports, shown by the BIOS's panel): RAM, board byte, ports, EEPROM, MCU bytes, the CAT702
answers of cat702_model.py, the DMA, timer, GTE and MDEC steps, 59.826 Hz
vertical blanks and the end of its steps. On "coh1002m" also its erased
bank entries, a second run with "Service Mode" set through the
configuration file, whose final snapshot is the 24-bit frame the BIOS then
shows, and the WAV file while the BIOS plays the SPU render test's script
against the SPU model's frames of it put through the sound system's gain,
resampling and mix (sound_path.py), sample for sample (the other modules
play their boards' sound, or in a root the core's tone).

Where the chip's behaviour is unknown, the model and the GPU follow one
rule: a texture read past row 1023 or past a line's last column takes the
row modulo 1024, then goes on in the VRAM buffer's order, wrapped at its
end; the scene's sprite of rows 1016-1031, columns 1020-1035 checks it."""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cat702_model  # noqa: E402
from boot_support import EE_BOARD, EEPROM_BYTES, FAMILIES, KEY, ROOTS, SEED, Checks, boot, heard, make_set, quiet_seconds, read_nvram, \
    run, seed_nvram  # noqa: E402

CAT702_SEQUENCE = (0x00, 0xff, 0x5a, 0xa5, 0x12, 0x34, 0x80, 0x01)
FRAME_HZ = 59.826
# the CPU clocks of the ZN-1 and the ZN-2 (the ZN-2 root among the nine)
ZN1_CPU_CLOCK, ZN2_CPU_CLOCK = 118540808, 100000000
ZN2_ROOTS = ('coh3002c',)
# held from the first frame on: each player's port and the mask of its controls
PRESSES = ((':P1', 0x11), (':P2', 0x48), (':P3', 0x26), (':P4', 0x03))

check = Checks('first boot')


def check_mesh(data, source):
    """the GTE mesh's results against the GTE model's run of the same steps"""
    sys.path.insert(0, source)
    import mesh
    run = mesh.Run()
    check(list(data[0x1c0:0x1c4]) == [1, 1, 1, len(run.faces)], 'mesh: ran, table cleared, list ended, faces drawn %s; the model draws %d' % (
        data[0x1c0:0x1c4].hex(), len(run.faces)))
    shown = struct.unpack('<5I', data[0x1c4:0x1d8])
    check(shown == run.results, 'mesh: FLAG after RTPS, SXY2, FLAG after NCDT, OTZ, RGB2 %s; the model %s' % (
        ['%08x' % v for v in shown], ['%08x' % v for v in run.results]))


def check_mdec(data, source, build):
    """The MDEC frame's results, and the decoder model's frame, which the
    picture follows, against libjpeg's float decode of the same JPEG: their
    rounding differs, so they agree within the bounds the decoder's own
    libjpeg test sets (4 levels at worst, more than 40 dB)."""
    sys.path.insert(0, source)
    import mdec_model
    check(list(data[0x1e0:0x1e3]) == [1, 1, 1], 'MDEC: ran, input ended, output ended %s' % data[0x1e0:0x1e3].hex())
    status = struct.unpack('<I', data[0x1e4:0x1e8])[0]
    check(status == 0, 'MDEC: the status after the frame %08x, not the data used up' % status)
    frame = mdec_model.Frame(os.path.join(build, 'mdec.h'), source)
    with open(os.path.join(build, 'mdec.ppm'), 'rb') as f:
        width, height, theirs = ppm_pixels(f.read())
    ours = bytes(c for pixel in frame.levels() for c in pixel)
    if not check((width, height) == (frame.width, frame.height) and len(theirs) == len(ours), 'MDEC: libjpeg decodes %dx%d' % (width, height)):
        return
    differences = [a - b for a, b in zip(ours, theirs)]
    worst = max(abs(d) for d in differences)
    mse = sum(d * d for d in differences) / len(differences)
    psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
    check(worst <= 4 and psnr > 40, 'MDEC: the model against libjpeg: worst difference %d, %.2f dB' % (worst, psnr))


def pam_pixels(path):
    """(width, height, RGB bytes) of a PNG as pngtopam reads it"""
    out = subprocess.run(['pngtopam', path], capture_output=True, check=True).stdout
    return ppm_pixels(out)


def ppm_pixels(data):
    fields = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def compare(shown, model, reading):
    if not check(shown[:2] == model[:2], '%s reads final.png as %dx%d' % ((reading,) + shown[:2])):
        return
    diff = [i // 3 for i in range(0, len(model[2]), 3) if shown[2][i:i + 3] != model[2][i:i + 3]]
    check(not diff, '%s: %d pixels differ from the model, the first at %r' % (
        reading, len(diff), diff and (diff[0] % model[0], diff[0] // model[0])))


def compare_final(program, work, system, model_ppm, frame):
    """the run's final.png through both PNG readers against the model's frame"""
    final = os.path.join(work, 'snap', system, 'final.png')
    if not check(os.path.exists(final), 'no final.png of the %s frame' % frame):
        return
    fix = run(['pngfix', final])
    check(fix.returncode == 0, 'pngfix: ' + fix.stdout + fix.stderr)
    with open(model_ppm, 'rb') as f:
        model = ppm_pixels(f.read())
    own_ppm = os.path.join(work, 'final.ppm')
    own = run([program, '--png-to-ppm', final, own_ppm])
    if check(own.returncode == 0, "the project's PNG reader: " + own.stderr):
        with open(own_ppm, 'rb') as f:
            compare(ppm_pixels(f.read()), model, "the %s frame, the project's PNG reader" % frame)
    compare(pam_pixels(final), model, 'the %s frame, pngtopam' % frame)
    os.remove(final)


def check_timers(data, source, cpu_clock):
    """the timers module's results against the model of the chips' timing"""
    sys.path.insert(0, source)
    import timers_model
    cases = timers_model.counter_cases(os.path.join(source, 'timers.c'))
    for i, case in enumerate(cases):
        expected = timers_model.counter_expectation(case, cpu_clock)
        if not check(expected, 'counter case %d %r is not exact within the slack' % (i, case)):
            continue
        irqs, count = struct.unpack('<2H', data[0x140 + 4 * i:0x144 + 4 * i])
        check(irqs == expected[0] and expected[1] <= count <= expected[2],
              'counter case %d %r: %d interrupts, count %d; the model %d, %d-%d' % ((i, case, irqs, count) + expected))
    dicr = struct.unpack('<8H', data[0x250:0x260])
    shown = [(data[0x248 + i], dicr[i]) for i in range(8)]
    model = [(irqs, value >> 16) for irqs, value in timers_model.dma_steps()]
    check(shown == model, 'DMA steps (interrupts, DICR high half) %r, the model %r' % (shown, model))
    pending = struct.unpack('<H', data[0x276:0x278])[0]
    shown = [(data[0x260 + i], (data[0x26b + i] & 0x17) | (0x200 if pending >> i & 1 else 0)) for i in range(11)]
    check(shown == timers_model.sio_steps(), 'serial steps (interrupts, status) %r, the model %r' % (shown, timers_model.sio_steps()))
    check(data[0x278] == len(timers_model.DSR_BYTES) and tuple(data[0x279:0x27c]) == timers_model.DSR_BYTES,
          'DSR interrupts %d announcing %s' % (data[0x278], data[0x279:0x27c].hex()))


SPU_GAIN = 0.35
SPU_RATE = 44100
# how far either side of the sound's first frame the sequence's start is sought
SPU_START_SLACK = 8


def wav_frames(path):
    """(rate, [(left, right)]) of a 16-bit stereo WAV file, the header as
    Python's wave module and soxi read it"""
    with wave.open(path, 'rb') as w:
        channels, width, rate, count = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(count)
    soxi = [run(['soxi', flag, path]).stdout.strip() for flag in ('-r', '-c', '-b')]
    check(soxi == [str(rate), str(channels), str(8 * width)], 'soxi reads the WAV as %s, wave as %d Hz, %d channels, %d bits' % (
        soxi, rate, channels, 8 * width))
    if not check((channels, width) == (2, 2), 'the WAV holds %d channels of %d bytes' % (channels, width)):
        return rate, []
    values = struct.unpack('<%dh' % (len(raw) // 2), raw)
    return rate, list(zip(values[0::2], values[1::2]))


def check_spu(data, source, work, wav_path):
    """The SPU sequence: the model plays the board's script frame by frame
    (spu_sequence.py); its frames go through the route gain and each
    speaker's resampling to the WAV's rate (sound_path.py). The BIOS starts
    the sequence at a time the model cannot know, so the frame of its
    clock's key-on is sought near where the sound begins: one start must
    give every WAV frame up to the sequence's end, silence before it
    included, exactly, as every stage is integer arithmetic."""
    check(data[0x132] == 1, 'SPU sequence: its sound RAM transfers did not end')
    check(data[0x133] == 0, 'SPU sequence: %d groups of writes found late or running late' % data[0x133])
    sys.path.insert(0, source)
    import spu_sequence
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import sound_path
    sequence = spu_sequence.Sequence()
    script = os.path.join(work, 'spu_board.txt')
    with open(script, 'w', encoding='utf-8') as f:
        f.write('\n'.join(sequence.board_script()) + '\n')
    model, _ = spu_sequence.spu_model.run(script)
    rate, wav = wav_frames(wav_path)
    sounding = [i for i, frame in enumerate(wav) if frame != (0, 0)]
    first_model = next((i for i, frame in enumerate(model) if frame != [0, 0]), None)
    if not check(sounding and first_model is not None, 'SPU sequence: no sound in the WAV or the model'):
        return
    resampler = sound_path.Resampler(SPU_RATE, rate, sound_path.route_gain(SPU_GAIN))
    latency = resampler.latency // resampler.a_source
    estimate = sounding[0] * SPU_RATE // rate - latency - first_model
    # the WAV frames whose sources all lie before the sequence's end
    updates = len(wav) * sound_path.UPDATES_PER_SECOND // rate
    results = []
    for start in range(max(0, estimate - SPU_START_SLACK), estimate + SPU_START_SLACK + 1):
        end = (start + len(model) - latency - 2) * rate // SPU_RATE
        if end > len(wav):
            break
        channels = []
        for c in (0, 1):
            def sample(n, c=c):
                i = n - start
                return model[i][c] if 0 <= i < len(model) else 0
            needed = min(updates, end * sound_path.UPDATES_PER_SECOND // rate + 1)
            channels.append([sound_path.clamp16(v) for v in resampler.run(sample, needed, start)[:end]])
        differences = [(i, wav[i], (left, right)) for i, (left, right) in enumerate(zip(*channels)) if wav[i] != (left, right)]
        results.append((len(differences), start, end, differences[:5]))
        if not differences:
            break
    best = min(results)
    check(best[0] == 0, 'SPU sequence: the WAV differs from the model in %d of %d frames at the best start, frame %d; the first (frame, WAV, model): %r' % (
        best[0], best[2], best[1], best[3]))


def results(path):
    data = read_nvram(path)
    check(len(data) == EEPROM_BYTES, 'the NVRAM file holds %d bytes' % len(data))
    return data


def root_files(program, root, bios, every_bios=False):
    """the root's set: its default BIOS file (or with every_bios each BIOS
    choice's) the test BIOS, its first key, and zeros for the files of its
    devices (the Q-Sound DSP's program, which the board modules leave
    silent); the files with no good dump left out. Also the names of the
    files whose definition gives a checksum."""
    listing = run([program, '--definition', root]).stdout.split('\n')
    files, hashed, region, selected = {}, set(), None, None
    for fields in (line.split() for line in listing if line.strip()):
        if fields[0] == 'region':
            region = fields[1]
        elif fields[0] == 'bios' and selected is None:
            selected = int(fields[2])
        elif fields[0] == 'file' and fields[8] != '!' and (every_bios or int(fields[7]) in (0, selected)):
            length = int(fields[3])
            files[fields[1]] = bios if region == 'maincpu:rom' else KEY if region == 'cat702_1' else bytes(length)
            if fields[8] != '-':
                hashed.add(fields[1])
    return files, hashed


def main(argv):
    program, bios_dir, source, seconds, root = argv[1], argv[2], argv[3], int(argv[4]), argv[5]
    module, board_byte = next((m, b) for r, m, b in ROOTS if r == root)
    bios_path = os.path.join(bios_dir, module + '.bin')
    check.name = '%s first boot on the %s module' % (root, module)
    with tempfile.TemporaryDirectory(prefix='zn_boot') as work:
        with open(bios_path, 'rb') as f:
            files, hashed = root_files(program, root, f.read())
        make_set(work, root, files)
        nvram = seed_nvram(work, root)

        sys.path.insert(0, source)
        import pressed
        held = pressed.port_values(PRESSES)
        flags = [flag for tag, mask in PRESSES for flag in ('--press', tag, '0x%02x' % mask)]
        first = boot(program, work, root, seconds, 'first.wav', flags)
        text = first.stdout + first.stderr
        check(first.returncode == 0, 'exit code %d: %s' % (first.returncode, text[-2000:]))
        # a file without a checksum is taken as it is; the zeros given for a hashed one are wrong
        for name in files:
            if name in hashed:
                check(name + ' WRONG CHECKSUMS:\n' in text, 'the loader printed no checksums of %s' % name)
            else:
                check(name not in text, 'the loader reported %s, which has no checksum' % name)
        check('EXPECTED: \n' not in text, 'an empty checksum line in %r' % text[-2000:])
        for line in ['78081g503.ic655 NOT FOUND (NO GOOD DUMP KNOWN)', 'WARNING: the machine might not run correctly.']:
            check(line in text, 'the loader printed no %r in %r' % (line, text[-2000:]))
        check('Reset caused by watchdog' not in text, 'the watchdog reset the machine')
        check(heard(os.path.join(work, 'first.wav'), 0), 'the WAV is silent')
        quiet = quiet_seconds(os.path.join(work, 'first.wav'), seconds)
        check(not quiet, 'seconds not heard (second, RMS, maximum, minimum): %r' % quiet)

        # the screen against the model of the same scene
        model15, model24 = os.path.join(work, 'model15.ppm'), os.path.join(work, 'model24.ppm')
        subprocess.run([sys.executable, os.path.join(source, 'gpu_model.py'), os.path.join(source, 'scene.txt'),
                        model15, model24, bios_dir, ','.join('%x' % v for v in held), FAMILIES[root]],
                       check=True)
        compare_final(program, work, root, model15, '15-bit')

        data = results(nvram)
        check(data[0x100] == 1, 'the RAM test did not pass: %d' % data[0x100])
        check(data[0x101] == board_byte, 'board byte %02x, not %02x' % (data[0x101], board_byte))
        ports = struct.unpack('<6I', data[0x104:0x11c])
        check(ports == (held[0], held[1], 0xff, 0xff, held[2], held[3]), 'ports %s' % ['%08x' % p for p in ports])
        check(list(data[0x17c:0x180]) == held, 'the panel shows ports %s, held %s' % (data[0x17c:0x180].hex(), bytes(held).hex()))
        check(data[0x10:0x20] == bytes(b ^ 0xa5 for b in SEED), 'derived EEPROM bytes %s' % data[0x10:0x20].hex())
        check(data[0x102] == 1, 'the EEPROM round trip failed')
        check(list(data[0x11c:0x11f]) == [0x2f, 0xff, 0xff], 'MCU bytes %s' % data[0x11c:0x11f].hex())
        expected = cat702_model.answers(KEY, CAT702_SEQUENCE)
        check(list(data[0x120:0x128]) == expected, 'cat702_1 answers %s, the model %s' % (data[0x120:0x128].hex(), bytes(expected).hex()))
        check(list(data[0x128:0x130]) == expected, 'cat702_2 answers %s, the model %s' % (data[0x128:0x130].hex(), bytes(expected).hex()))
        check(data[0x130] == 1 and data[0x131] == 1, 'DMA transfers: SPU %d, GPU %d' % (data[0x130], data[0x131]))
        check(data[0x103] == 0x5a, 'the BIOS did not finish its steps')
        check_timers(data, source, ZN2_CPU_CLOCK if root in ZN2_ROOTS else ZN1_CPU_CLOCK)
        vblanks = struct.unpack('<I', data[0x134:0x138])[0]
        frames = seconds * FRAME_HZ
        check(abs(vblanks - frames) <= 1.5, '%d vertical blanks in %d s; %.1f at %.3f Hz' % (vblanks, seconds, frames, FRAME_HZ))
        check_mesh(data, source)
        check_mdec(data, source, bios_dir)
        if root != 'coh1002m':
            return check.report()

        # the Tecmo root's bank entries of its erased region, then past it
        for entry in range(8):
            words = struct.unpack('<2I', data[EE_BOARD + 8 * entry:EE_BOARD + 8 + 8 * entry])
            want = (0, 0) if entry < 5 else (0xffffffff, 0xffffffff)
            check(words == want, 'bank entry %d reads %08x %08x' % ((entry,) + words))
        check_spu(data, source, work, os.path.join(work, 'first.wav'))

        # "Service Mode" of DSW on through the configuration file
        with open(os.path.join(work, 'cfg', root + '.cfg'), 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0"?>\n<vexoconfig version="10">\n<system name="%s">\n<input>\n'
                    '<port tag=":DSW" type="DIPSWITCH" mask="2" defvalue="2" value="0" />\n'
                    '</input>\n</system>\n</vexoconfig>\n' % root)
        seed_nvram(work, root)
        second = boot(program, work, root, 1, 'second.wav')
        check(second.returncode == 0, 'second run: exit code %d' % second.returncode)
        data = results(nvram)
        check(list(data[0x11c:0x11f]) == [0x2d, 0xff, 0xff], 'MCU bytes with Service Mode on %s' % data[0x11c:0x11f].hex())
        compare_final(program, work, root, model24, '24-bit')

    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
