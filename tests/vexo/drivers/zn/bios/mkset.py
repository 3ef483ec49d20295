"""coh1002m.zip for `make run`: the Tecmo board's test BIOS and the fixed key
the boot checks use, zipped by zip.
    mkset.py BIOS OUT.zip"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'boot'))
from boot_support import KEY  # noqa: E402


def main():
    bios, out = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(bios, 'rb') as f:
        files = {'m534002c-61.ic353': f.read(), 'mg01.ic652': KEY}
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for name, data in files.items():
            path = os.path.join(work, name)
            with open(path, 'wb') as f:
                f.write(data)
            paths.append(path)
        partial = out + '.tmp'
        if os.path.exists(partial):
            os.remove(partial)
        subprocess.run(['zip', '-j', '-q', '-X', partial] + paths, check=True)
        os.replace(partial, out)


if __name__ == '__main__':
    main()
