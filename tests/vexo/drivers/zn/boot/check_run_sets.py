#!/usr/bin/env python3
"""The sets `make run` starts: mkset.py run over the program's -listroms
writes the nine roots' zips, each holding, as unzip lists and extracts
them, the files check_boot.py makes from the boot program's definition of
the root (the module's BIOS image as each BIOS choice's file, the key,
zeros for the devices' files);
each then runs a second headless with the core's tone heard.

Usage: check_run_sets.py PROGRAM BOOT_PROGRAM BIOS_DIR BIOS_SOURCE_DIR"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_boot  # noqa: E402
from boot_support import ROOTS, Checks, heard, run  # noqa: E402

check = Checks('make run sets')


def main(argv):
    program, boot_program, bios_dir, source = argv[1:5]
    with tempfile.TemporaryDirectory(prefix='zn_run_sets') as work:
        roms = os.path.join(work, 'roms')
        made = run([sys.executable, os.path.join(source, 'mkset.py'), program, bios_dir, roms])
        if not check(made.returncode == 0, 'mkset.py: exit code %d: %s' % (made.returncode, made.stderr)):
            return check.report()
        check(sorted(os.listdir(roms)) == sorted(root + '.zip' for root, _, _ in ROOTS), 'the sets made: %s' % os.listdir(roms))
        for root, module, _ in ROOTS:
            zipped = os.path.join(roms, root + '.zip')
            if not check(os.path.exists(zipped), '%s.zip was not made' % root):
                continue
            with open(os.path.join(bios_dir, module + '.bin'), 'rb') as f:
                want, _ = check_boot.root_files(boot_program, root, f.read(), every_bios=True)
            names = run(['unzip', '-Z1', zipped]).stdout.split()
            check(sorted(names) == sorted(want), '%s: the set holds %s, its definition asks for %s' % (root, sorted(names), sorted(want)))
            for name in set(names) & set(want):
                data = subprocess.run(['unzip', '-p', zipped, name], capture_output=True, check=True).stdout
                check(data == want[name], '%s: %s holds other bytes (%d, not %d)' % (root, name, len(data), len(want[name])))
            # headless as scripts/run.sh starts it, one second
            wav = os.path.join(work, root + '.wav')
            ran = run([program, root, '-rompath', roms, '-video', 'none', '-sound', 'none', '-nothrottle', '-noreadconfig',
                       '-seconds_to_run', '1', '-wavwrite', wav],
                      cwd=work, env=dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy'))
            if check(ran.returncode == 0, '%s: exit code %d: %s' % (root, ran.returncode, (ran.stdout + ran.stderr)[-1500:])):
                check(heard(wav, 0), '%s: the run is silent' % root)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
