"""What the ZN boot checks share: ROM sets zipped with zip, the EEPROM's
NVRAM file seeded and read back, and runs of the boot program."""
import os
import subprocess

EEPROM_BYTES = 2080
SEED = bytes(range(0x40, 0x50))
KEY = bytes((0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93))

# where the test BIOS leaves its results in the EEPROM
EE_BOARD = 0x300


def run(cmd, **kwargs):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=900, **kwargs)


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


def boot(program, work, system, seconds, wav='run.wav', flags=()):
    return run([program] + list(flags) + [system, str(seconds), os.path.join(work, 'roms'), os.path.join(work, 'nvram'),
                os.path.join(work, 'cfg'), os.path.join(work, 'snap'), os.path.join(work, wav)])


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
