#!/usr/bin/env python3
"""make run's headless runs over the test tree's ZN sets: scripts/run.sh with
no display, in a fresh folder holding the nine roots' sets as mkset.py makes
them from the test BIOS images for the Release build. Without SYSTEM it runs
coh1002m, with SYSTEM=coh1000c the Capcom root: each must end with 0, print
the ROM loader's lines, leave a last frame equal, as pngtopam reads it, to
what the GPU model draws of the scene with the root's family name, and a
WAV (through ARGS, after the defaults) heard in every second past the
first. SYSTEM naming no set is refused with exit code 2, the sets listed.
  check_make_run.py RUN_SH PROGRAM BIOS BIOS_SOURCE BOOT_SOURCE LSAN_SUPP"""
import os
import re
import subprocess
import sys
import tempfile

# (SYSTEM, the root run, its default BIOS file and key)
CASES = ((None, 'coh1002m', 'm534002c-61.ic353', 'mg01.ic652'), ('coh1000c', 'coh1000c', 'm534002c-13.ic353', 'cp01.ic652'))
SECONDS = 5


def pixels(ppm):
    fields = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', ppm)
    return int(fields.group(1)), int(fields.group(2)), ppm[fields.end():]


def main(argv):
    run_sh, program, bios, bios_source, boot_source, supp = argv[1:7]
    sys.path.insert(0, boot_source)
    import boot_support

    failures = []
    bios_dir = os.path.dirname(os.path.abspath(bios))
    with tempfile.TemporaryDirectory(prefix='make_run') as work:
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'SYSTEM')}
        env['LSAN_OPTIONS'] = 'suppressions=%s:print_suppressions=0' % supp
        made = subprocess.run([sys.executable, os.path.join(bios_source, 'mkset.py'), program, bios_dir, os.path.join(work, 'roms')],
                              env=env, capture_output=True, text=True, timeout=600)
        if made.returncode != 0:
            sys.stderr.write('FAIL: mkset.py: exit code %d: %s\n' % (made.returncode, made.stderr))
            return 1
        text = ''
        for system, root, bios_file, key in CASES:
            case_env = dict(env, **({'SYSTEM': system} if system else {}))
            wav = os.path.join(work, root + '.wav')
            done = subprocess.run(['bash', run_sh, program, 'roms', '-wavwrite', wav], cwd=work, env=case_env,
                                  capture_output=True, text=True, timeout=600)
            text = done.stdout + done.stderr
            failed = len(failures)
            if done.returncode != 0:
                failures.append('%s: exit code %d' % (root, done.returncode))
            final = os.path.join(work, 'snap', root, 'final.png')
            for line in ('run: %s headless' % root,
                         '78081g503.ic655 NOT FOUND (NO GOOD DUMP KNOWN)', 'WARNING: the machine might not run correctly.',
                         'run: %s ended with status 0' % root, 'run: the last frame is in ' + os.path.realpath(final)):
                if line not in text:
                    failures.append('%s: no %r in the output' % (root, line))
            # the BIOS and the key have no checksum to be wrong (the Capcom
            # roots' QSound program, given as zeros, has one)
            for line in (bios_file + ' WRONG CHECKSUMS', key + ' WRONG CHECKSUMS', 'EXPECTED: \n'):
                if line in text:
                    failures.append('%s: %r in the output' % (root, line))
            # and the Capcom root's warning says the program is the build's blank stand-in
            if root == 'coh1000c' and 'dl-1425.bin is a blank stand-in (every byte 0x00), not a dump of the ROM' not in text:
                failures.append('%s: the warning about dl-1425.bin does not say it is a stand-in' % root)
            if os.path.exists(final):
                model_ppm = os.path.join(work, 'model.ppm')
                subprocess.run([sys.executable, os.path.join(bios_source, 'gpu_model.py'), os.path.join(bios_source, 'scene.txt'),
                                model_ppm, os.path.join(work, 'model24.ppm'), bios_dir, 'ff,ff,ff,ff', boot_support.FAMILIES[root]],
                               check=True)
                with open(model_ppm, 'rb') as f:
                    model = pixels(f.read())
                shown = pixels(subprocess.run(['pngtopam', final], capture_output=True, check=True).stdout)
                if shown != model:
                    failures.append('%s: final.png (%dx%d) differs from the model (%dx%d)' % (root, shown[0], shown[1], model[0], model[1]))
            if os.path.exists(wav):
                quiet = boot_support.quiet_seconds(wav, SECONDS)
                if quiet:
                    failures.append('%s: seconds not heard (second, RMS, maximum, minimum): %r' % (root, quiet))
            else:
                failures.append('%s: no WAV was written' % root)
            if len(failures) > failed:
                sys.stderr.write(text[-3000:] + '\n')

        refused = subprocess.run(['bash', run_sh, program, 'roms'], cwd=work, env=dict(env, SYSTEM='coh9999x'),
                                 capture_output=True, text=True, timeout=600)
        sets = ' '.join(sorted(root for root, _, _ in boot_support.ROOTS))
        want = 'run: there is no set coh9999x.zip in %s; SYSTEM names one of: %s' % (os.path.realpath(os.path.join(work, 'roms')), sets)
        if refused.returncode != 2 or want not in refused.stderr:
            failures.append('SYSTEM=coh9999x: exit code %d, %r; not %r' % (refused.returncode, refused.stdout + refused.stderr, want))
    for failure in failures:
        sys.stderr.write('FAIL: %s\n' % failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
