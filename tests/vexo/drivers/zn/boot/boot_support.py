"""What the ZN boot checks share: ROM sets zipped with zip, the EEPROM's
NVRAM file seeded and read back, runs of the boot program and whether the
sound they recorded is heard."""
import os
import re
import struct
import subprocess

EEPROM_BYTES = 2080
SEED = bytes(range(0x40, 0x50))
KEY = bytes((0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93))

# where the test BIOS leaves its results in the EEPROM
EE_BOARD = 0x300

# The nine BIOS roots: the test BIOS module each boots with, and the board
# byte its BIOS reads (0x62 only on the Atari board).
ROOTS = (
    ('coh1000c', 'capcom', 0x61),
    ('coh3002c', 'capcom', 0x61),
    ('coh1000t', 'taito_fx1a', 0x61),
    ('coh1002e', 'raizing', 0x61),
    ('coh1002v', 'visco', 0x61),
    ('coh1002m', 'tecmo', 0x61),
    ('coh1000a', 'acclaim', 0x61),
    ('coh1000w', 'atari', 0x62),
    ('coh1001l', 'atlus', 0x61),
)

# the family each root's module names on the screen, a word a line
FAMILIES = {
    'coh1000c': 'CAPCOM ZN-1',
    'coh3002c': 'CAPCOM ZN-2',
    'coh1000t': 'TAITO FX-1A',
    'coh1002e': 'RAIZING',
    'coh1002v': 'VIDEO SYSTEM',
    'coh1002m': 'TECMO',
    'coh1000a': 'ACCLAIM',
    'coh1000w': 'ATARI',
    'coh1001l': 'ATLUS',
}

# Past a run's first second, where the core's tone has been muted by a board
# module that plays its sound board: a sound board playing peaks above HEARD,
# one whose program only spins stays within SILENT of zero.
HEARD = 0.01
SILENT = 0.001
# A second that a listener hears: its RMS level from 0 to 1 at least this,
# its samples not all one value.
HEARD_RMS = 0.02


# A sanitizer's report in a run's output. A report ends the run with exit
# code 1, which a case expecting a refusal, or reading only the output,
# could take for the program's own answer.
SANITIZER_REPORT = re.compile(r'runtime error: |==[0-9]+==ERROR: [A-Za-z]+Sanitizer')


class SanitizerReport(Exception):
    """a run whose output carries a sanitizer's report"""


def run(cmd, **kwargs):
    """a run of `cmd` with its output captured; a sanitizer's report in that
    output ends the whole check"""
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=900, **kwargs)
    for text in (result.stdout, result.stderr):
        found = SANITIZER_REPORT.search(text or '')
        if found:
            start = text.rfind('\n', 0, found.start()) + 1
            raise SanitizerReport('%s: exit code %d, a sanitizer reported: %s' %
                                  (' '.join(map(str, cmd)), result.returncode, text[start:start + 2000]))
    return result


def make_set(work, name, files):
    """the ROM set `name`.zip of {file name: bytes}, through zip"""
    folder = os.path.join(work, 'files', name)
    os.makedirs(folder, exist_ok=True)
    paths = []
    for file_name, data in files.items():
        path = os.path.join(folder, file_name)
        with open(path, 'wb') as f:
            f.write(data)
        paths.append(path)
    os.makedirs(os.path.join(work, 'roms'), exist_ok=True)
    zipped = run(['zip', '-j', '-q', os.path.join(work, 'roms', name + '.zip')] + paths)
    if zipped.returncode != 0:
        raise RuntimeError('zip: ' + zipped.stderr)


def interleaved_halves(work, data):
    """the even and the odd bytes of `data`, split by objcopy"""
    source = os.path.join(work, 'pair.bin')
    with open(source, 'wb') as f:
        f.write(data)
    halves = []
    for byte in (0, 1):
        out = os.path.join(work, 'pair%d.bin' % byte)
        subprocess.run(['objcopy', '-I', 'binary', '-O', 'binary', '--interleave=2', '--byte=%d' % byte, source, out],
                       check=True)
        with open(out, 'rb') as f:
            halves.append(f.read())
    return halves


def seed_nvram(work, system):
    folder = os.path.join(work, 'nvram', system)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, 'at28c16')
    with open(path, 'wb') as f:
        f.write(SEED + b'\xff' * (EEPROM_BYTES - len(SEED)))
    return path


def read_nvram(path):
    with open(path, 'rb') as f:
        return f.read()


def boot(program, work, system, seconds, wav='run.wav', flags=(), bios=None):
    """a run of `system`; `bios` names the root's BIOS choice ("e", "1"), the default one without"""
    return run([program] + list(flags) + [system, str(seconds), os.path.join(work, 'roms'), os.path.join(work, 'nvram'),
                os.path.join(work, 'cfg'), os.path.join(work, 'snap'), os.path.join(work, wav)] +
               ([bios] if bios is not None else []))


def named_entries(size, entry, first, last):
    """`size` bytes whose `entry`-sized pieces begin with the word first(n)
    and end with last(n)"""
    image = bytearray(size)
    for n in range(size // entry):
        struct.pack_into('<I', image, n * entry, first(n))
        struct.pack_into('<I', image, n * entry + entry - 4, last(n))
    return bytes(image)


# the drive geometry the boot program gives a raw disk: 8 sectors, 1 head
CYLINDER_BYTES = 8 * 512


def make_disk(program, work, path, cylinders):
    """a dd image of random cylinders made into the hunk image `path` by the
    boot program: the raw bytes, or the program's complaint as an exception"""
    raw = os.path.join(work, 'disk.raw')
    subprocess.run(['dd', 'if=/dev/urandom', 'of=' + raw, 'bs=%d' % CYLINDER_BYTES, 'count=%d' % cylinders, 'status=none'],
                   check=True)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    made = run([program, '--make-hd-chd', raw, path])
    if made.returncode != 0:
        raise RuntimeError('--make-hd-chd: ' + made.stderr)
    with open(raw, 'rb') as f:
        return f.read()


def refused_without(check, program, work, system, path):
    """`system` run with the file at `path` removed: the loader stops it with
    exit code 2, naming the file"""
    os.remove(path)
    result = boot(program, work, system, 1)
    text = result.stdout + result.stderr
    name = os.path.basename(path)
    check(result.returncode == 2, '%s without %s: exit code %d' % (system, name, result.returncode))
    check(name + ' NOT FOUND' in text, '%s without %s: not reported: %s' % (system, name, text[-800:]))


def amplitudes(path, start=1):
    """the WAV's maximum and minimum sample past its first `start` seconds, from -1 to 1, as sox's stat reads them"""
    result = run(['sox', path, '-n'] + (['trim', str(start)] if start else []) + ['stat'])
    if result.returncode != 0:
        raise RuntimeError('sox: ' + result.stderr)
    found = {}
    for name in ('Maximum', 'Minimum'):
        match = re.search(r'^%s amplitude:\s+(\S+)$' % name, result.stderr, re.MULTILINE)
        if not match:
            raise RuntimeError('sox gave no %s amplitude: %s' % (name.lower(), result.stderr))
        found[name] = float(match.group(1))
    return found['Maximum'], found['Minimum']


def second_levels(path, second):
    """(RMS, maximum, minimum) of the WAV's second `second` (from 0), from 0 to 1, as sox's stat reads them"""
    result = run(['sox', path, '-n', 'trim', str(second), '1', 'stat'])
    if result.returncode != 0:
        raise RuntimeError('sox: ' + result.stderr)
    found = []
    for name in ('RMS     amplitude', 'Maximum amplitude', 'Minimum amplitude'):
        match = re.search(r'^%s:\s+(\S+)$' % name, result.stderr, re.MULTILINE)
        if not match:
            raise RuntimeError('sox gave no %s: %s' % (name.lower(), result.stderr))
        found.append(float(match.group(1)))
    return tuple(found)


def quiet_seconds(path, seconds):
    """the seconds from the second on, up to `seconds`, that a listener does
    not hear, each as (second, RMS, maximum, minimum)"""
    quiet = []
    for second in range(1, seconds):
        rms, highest, lowest = second_levels(path, second)
        if rms < HEARD_RMS or highest == lowest:
            quiet.append((second, rms, highest, lowest))
    return quiet


def heard(path, start=1):
    """the sound past the WAV's first `start` seconds peaks above HEARD"""
    return amplitudes(path, start)[0] > HEARD


def silent(path):
    """the sound past the WAV's first second stays within SILENT of zero"""
    highest, lowest = amplitudes(path)
    return highest < SILENT and lowest > -SILENT


class Checks:
    """failures collected as they come, reported once at the end"""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def __call__(self, condition, what):
        if not condition:
            self.failures.append(what)
        return condition

    def report(self):
        for failure in self.failures:
            print('%s: %s' % (self.name, failure))
        print('%d passed, %d failed' % (0 if self.failures else 1, 1 if self.failures else 0))
        return 1 if self.failures else 0
