#!/usr/bin/env python3
"""-verifyroms and -verifysamples on the built program's own systems.

check_verify_build.py VEXO

Whatever systems the build lists: with an empty ROM path every set is missing
and in no total; with synthetic sets of the listed sizes (sparse files of
zeros) every set audits good or best available, except that the sets needing
the QSound program, the build's one hashed file, report it "NOT FOUND
(qsound_hle)" and are bad, as are those with a disk (none is made: "NOT
FOUND"); a short file is "INCORRECT LENGTH". No hash is
invented: the report's only checksum lines are the QSound program's.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

QSOUND = 'dl-1425.bin'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(program, folder, *words):
    env = dict(os.environ)
    env.setdefault('ASAN_OPTIONS', 'detect_leaks=0')
    return subprocess.run([program, '-inipath', folder, '-cfg_directory', folder] + list(words),
                          cwd=folder, capture_output=True, text=True, env=env)


def listed_sets(program, folder):
    """{system: [(file, size, checksum text)]} from -listroms, systems only; a
    disk has no size (None)."""
    listing = run(program, folder, '-listroms')
    check(listing.returncode == 0, '-listroms: %s' % listing.stderr)
    sets, current = {}, None
    for line in listing.stdout.splitlines():
        head = re.match(r'ROMs required for (driver|device) "([^"]+)"\.', line)
        if head:
            current = head.group(2) if head.group(1) == 'driver' else None
            if current:
                sets[current] = []
            continue
        if current is None or not line or line.startswith('Name ') or line.startswith('No ROMs'):
            continue
        fields = re.match(r'(\S+)\s+(\d+)? ?(.*)$', line)
        if fields:
            size = int(fields.group(2)) if fields.group(2) else None
            sets[current].append((fields.group(1), size, fields.group(3).strip()))
    return sets


def main(program):
    with tempfile.TemporaryDirectory(prefix='verifybuild') as folder:
        sets = listed_sets(program, folder)
        check(sets, 'no system listed')

        # nothing there: every set missing, none in the totals
        empty = os.path.join(folder, 'empty')
        os.mkdir(empty)
        result = run(program, folder, '-rompath', empty, '-verifyroms')
        check(result.returncode == 0, 'empty path: status %d, %s' % (result.returncode, result.stderr))
        check(result.stdout.endswith('0 romsets found, 0 were OK.\n') and 'romset ' not in result.stdout,
              'empty path: %r' % result.stdout[-300:])
        result = run(program, folder, '-rompath', empty, '-verifyroms', next(iter(sets)))
        check(result.returncode == 2 and result.stderr == 'romset "%s" not found!\n' % next(iter(sets)),
              'one missing set: %d %r' % (result.returncode, result.stderr))

        # sets of the listed sizes, without "!" files and the QSound program
        roms = os.path.join(folder, 'roms')
        short = None
        for system, files in sets.items():
            os.makedirs(os.path.join(roms, system), exist_ok=True)
            for name, size, checksum in files:
                if checksum.startswith('NO GOOD DUMP KNOWN') or name == QSOUND or size is None:
                    continue
                with open(os.path.join(roms, system, name), 'wb') as out:
                    out.truncate(size)
        candidates = [s for s, f in sets.items() if f and not any(n == QSOUND or z is None for n, z, _ in f)]
        if candidates:
            short = candidates[0]
            name, size, _ = next(f for f in sets[short] if not f[2] and f[1] > 1)
            with open(os.path.join(roms, short, name), 'wb') as out:
                out.truncate(size // 2)

        result = run(program, folder, '-rompath', roms, '-verifyroms')
        lines = result.stdout.splitlines()
        verdicts = {}
        for line in lines:
            verdict = re.match(r'romset (\S+) (?:\[\S+\] )?is (good|best available|bad)$', line)
            if verdict:
                verdicts[verdict.group(1)] = verdict.group(2)
        bad = 0
        for system, files in sets.items():
            needs_qsound = any(n == QSOUND for n, _, _ in files)
            disks = [n for n, z, c in files if z is None and not c.startswith('NO GOOD DUMP KNOWN')]
            for disk in disks:
                check('%-12s: %s - NOT FOUND' % (system, disk) in lines, '%s: its disk not reported' % system)
            if needs_qsound or disks or system == short:
                bad += 1
                check(verdicts.get(system) == 'bad', '%s: %s' % (system, verdicts.get(system)))
            else:
                check(verdicts.get(system) in ('good', 'best available'), '%s: %s' % (system, verdicts.get(system)))
            if needs_qsound:
                check('%-12s: %s (8192 bytes) - NOT FOUND (qsound_hle)' % (system, QSOUND) in lines,
                      '%s: the QSound program not reported' % system)
        if short:
            check(any(l.startswith('%-12s: ' % short) and l.endswith('- INCORRECT LENGTH: %d bytes' % (size // 2)) for l in lines),
                  '%s: the short file not reported' % short)
        # no checksum is made up for files without one
        check(not any(l.startswith('EXPECTED:') for l in lines), 'a checksum line: %s' % [l for l in lines if 'EXPECTED' in l][:3])
        total = len(sets)
        check(result.returncode == (2 if bad else 0), 'synthetic sets: status %d' % result.returncode)
        expected_total = '%d romsets found, %d were OK.\n' % (total, total - bad)
        # the totals go to standard output whatever the result
        check(result.stdout.endswith(expected_total),
              'synthetic sets: %r against %r' % (result.stdout[-200:], expected_total))

        # only the set of the parent with the most children: the children find
        # nothing of their own, so they are in no total and each alone is not found
        children = {}
        for machine in ET.fromstring(run(program, folder, '-listxml').stdout):
            if machine.get('romof') and machine.get('isdevice') != 'yes':
                children.setdefault(machine.get('romof'), []).append(machine.get('name'))
        if check(children, 'no system has a parent'):
            parent = max(sorted(children), key=lambda name: len(children[name]))
            alone = os.path.join(folder, 'alone')
            shutil.copytree(os.path.join(roms, parent), os.path.join(alone, parent))
            result = run(program, folder, '-rompath', alone, '-verifyroms')
            named = [l for l in result.stdout.splitlines() if l.startswith('romset ')]
            check(len(named) == 1 and named[0].startswith('romset %s ' % parent), 'only %s: %s' % (parent, named))
            ok = 1 if named and not named[0].endswith(' is bad') else 0
            total = '1 romsets found, %d were OK.\n' % ok
            check(result.returncode == (0 if ok else 2) and result.stdout.endswith(total),
                  'only %s: status %d, %r' % (parent, result.returncode, (result.stdout + result.stderr)[-200:]))
            child = children[parent][0]
            result = run(program, folder, '-rompath', alone, '-verifyroms', child)
            check(result.returncode == 2 and result.stderr == 'romset "%s" not found!\n' % child and result.stdout == '',
                  'only %s, %s: %d %r %r' % (parent, child, result.returncode, result.stdout, result.stderr))

        # no system of the build has samples
        result = run(program, folder, '-verifysamples')
        check(result.returncode == 2 and result.stderr == 'sampleset "*" not required!\n',
              '-verifysamples: %d %r' % (result.returncode, result.stderr))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
