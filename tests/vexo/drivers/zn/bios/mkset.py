"""coh1002m.zip for `make run`: the Tecmo board's test BIOS and the fixed key
the boot checks use, zipped by zip as the boot checks zip their sets.
    mkset.py BIOS OUT.zip"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'boot'))
from boot_support import KEY, make_set  # noqa: E402


def main():
    bios, out = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(bios, 'rb') as f:
        files = {'m534002c-61.ic353': f.read(), 'mg01.ic652': KEY}
    with tempfile.TemporaryDirectory() as work:
        make_set(work, 'coh1002m', files)
        shutil.move(os.path.join(work, 'roms', 'coh1002m.zip'), out)


if __name__ == '__main__':
    main()
