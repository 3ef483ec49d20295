#!/usr/bin/env python3
"""make run's headless run over the test tree's ZN set: scripts/run.sh with
no display, in a fresh folder holding roms/coh1002m.zip made from the test
BIOS. It must end with 0, print the ROM loader's lines, and leave a last
frame equal, as pngtopam reads it, to what the GPU model draws of the scene.
  check_make_run.py RUN_SH PROGRAM BIOS BIOS_SOURCE BOOT_SOURCE LSAN_SUPP"""
import os
import re
import subprocess
import sys
import tempfile


def pixels(ppm):
    fields = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', ppm)
    return int(fields.group(1)), int(fields.group(2)), ppm[fields.end():]


def main(argv):
    run_sh, program, bios, bios_source, boot_source, supp = argv[1:7]
    sys.path.insert(0, boot_source)
    import boot_support

    failures = []
    with tempfile.TemporaryDirectory(prefix='make_run') as work:
        with open(bios, 'rb') as f:
            boot_support.make_set(work, 'coh1002m', {'m534002c-61.ic353': f.read(), 'mg01.ic652': boot_support.KEY})
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        env['LSAN_OPTIONS'] = 'suppressions=%s:print_suppressions=0' % supp
        done = subprocess.run(['bash', run_sh, program, 'roms'], cwd=work, env=env,
                              capture_output=True, text=True, timeout=600)
        text = done.stdout + done.stderr
        if done.returncode != 0:
            failures.append('exit code %d' % done.returncode)
        final = os.path.join(work, 'snap', 'coh1002m', 'final.png')
        for line in ('run: coh1002m headless',
                     '78081g503.ic655 NOT FOUND (NO GOOD DUMP KNOWN)', 'WARNING: the machine might not run correctly.',
                     'run: coh1002m ended with status 0', 'run: the last frame is in ' + os.path.realpath(final)):
            if line not in text:
                failures.append('no %r in the output' % line)
        # the two files have no checksum to be wrong
        for line in ('WRONG CHECKSUMS', 'EXPECTED:'):
            if line in text:
                failures.append('%r in the output' % line)
        if os.path.exists(final):
            model_ppm = os.path.join(work, 'model.ppm')
            subprocess.run([sys.executable, os.path.join(bios_source, 'gpu_model.py'), os.path.join(bios_source, 'scene.txt'),
                            model_ppm, os.path.join(work, 'model24.ppm'), os.path.dirname(os.path.abspath(bios))], check=True)
            with open(model_ppm, 'rb') as f:
                model = pixels(f.read())
            shown = pixels(subprocess.run(['pngtopam', final], capture_output=True, check=True).stdout)
            if shown != model:
                failures.append('final.png (%dx%d) differs from the model (%dx%d)' % (shown[0], shown[1], model[0], model[1]))
        if failures:
            sys.stderr.write(text[-3000:] + '\n')
    for failure in failures:
        sys.stderr.write('FAIL: %s\n' % failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
