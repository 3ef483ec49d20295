"""The nine ZN roots' sets for `make run`: each root's files as the program
lists them (-listroms), its BIOS ROMs (the 512 KB files) the test BIOS with
the root's module (boot_support.ROOTS), its key (the 8-byte file) the fixed
key the boot checks use, its devices' files zeros and the files with no
good dump left out; zipped by zip as the boot checks zip their sets.
    mkset.py PROGRAM BIOS_DIR OUT_DIR [ROOT...]
With ROOTs named, only their sets."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'boot'))
from boot_support import KEY, ROOTS, make_set, run  # noqa: E402

BIOS_BYTES = 0x80000
FILE_LINE = re.compile(r'^(\S+)\s+(\d+)\s*(.*)$')


def root_files(program, root, bios):
    """{file name: bytes} of the root's set"""
    listed = run([program, '-noreadconfig', '-listroms', root])
    if listed.returncode != 0:
        raise RuntimeError('%s -listroms %s: exit code %d: %s' % (program, root, listed.returncode, listed.stderr))
    files = {}
    lines = listed.stdout.splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith('Name'))
    for line in lines[header + 1:]:
        match = FILE_LINE.match(line)
        if not match or 'NO GOOD DUMP KNOWN' in match.group(3):
            continue
        name, size = match.group(1), int(match.group(2))
        files[name] = bios if size == BIOS_BYTES else KEY if size == len(KEY) else bytes(size)
    return files


def main(argv):
    known = [root for root, _, _ in ROOTS]
    if len(argv) < 4 or any(root not in known for root in argv[4:]):
        sys.stderr.write(__doc__ + '\n')
        return 2
    program, bios_dir, out = argv[1], argv[2], os.path.abspath(argv[3])
    wanted = argv[4:] or known
    os.makedirs(out, exist_ok=True)
    for root, module, _ in ROOTS:
        if root not in wanted:
            continue
        with open(os.path.join(bios_dir, module + '.bin'), 'rb') as f:
            bios = f.read()
        if len(bios) != BIOS_BYTES:
            raise RuntimeError('%s: %d bytes, not a %d-byte BIOS ROM' % (module, len(bios), BIOS_BYTES))
        with tempfile.TemporaryDirectory() as work:
            make_set(work, root, root_files(program, root, bios))
            shutil.move(os.path.join(work, 'roms', root + '.zip'), os.path.join(out, root + '.zip'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
