#!/usr/bin/env python3
"""Synthetic ROM sets of every ZN system, in every load mode its definitions
use, one table over all of them.

Usage: check_sets.py BOOT_PROGRAM BIOS_DIR SHARD SHARDS

The boot program lists the systems and each one's ROM definitions (its own
and its devices'). From a definition the expected bytes of every region are
made first; the files come from them through the tools that do each load
mode's work: an interleaved pair is the region's span split by objcopy
(--interleave=2, --byte=0 and --byte=1), a word-swapped file the span put
through dd conv=swab, a reload the same span again, a copy the source
region's bytes. The BIOS file is the root's test BIOS; every other file is
Python bytes. Each system of the shard then runs for one frame three times:

- complete: its set holds every file of its definitions, zipped by zip;
- split: its set holds only its own files, beside its parent's and its
  root's sets, each archived by 7zz a; a system naming a disk has the hunk
  image the boot program makes from a dd image, in its own folder;
- refused: the split sets without one of the system's own files (its disk,
  where it names one).

The first two start (exit 0), report the files with no good dump known as
only that, report no other file missing, and every region's bytes, written
out at the end of the first frame, give the expected SHA-1 (sha1sum over
the written files; a region left partly unloaded and not erased is
compared where files cover it). The third stops with exit code 2 and names
the missing file.

The systems are shared out among SHARDS runs by their set sizes, so that
the shards take about the same time."""
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import ROOTS, Checks, boot, run  # noqa: E402

check = Checks('ZN synthetic sets')

CHD_CYLINDERS = 8


class Region:
    def __init__(self, tag, length, width, erase):
        self.tag, self.length, self.width, self.erase = tag, length, width, erase
        self.image = bytearray([erase or 0]) * length
        self.covered = []           # (start, end) spans whose bytes are known

    def determined(self):
        """every byte of the region known: erased, or filled by its entries"""
        if self.erase is not None:
            return True
        position = 0
        for start, end in sorted(self.covered):
            if start > position:
                return False
            position = max(position, end)
        return position >= self.length


class Definition:
    """a system's definitions as the boot program lists them"""

    def __init__(self, text):
        self.lines = [line.split() for line in text.splitlines() if line.strip()]
        self.regions = []
        self.files = {}             # file name: bytes, in the order of the definitions
        self.undumped = []          # files with no good dump known, left out of every set
        self.disks = []


def pattern(name, length):
    """Python bytes for one span: a random block of a prime length repeated
    (so the archivers and the loader's decoders go fast), a counter stamped
    every 64 KB, all drawn from the name"""
    rng = random.Random(name)
    block = rng.randbytes(4099)
    data = bytearray((block * (length // len(block) + 1))[:length])
    salt = rng.getrandbits(32)
    for i in range(0, length - 3, 0x10000):
        struct.pack_into('<I', data, i, salt ^ (i >> 16))
    return data


def tool_output(args, data, work):
    """`data` through a tool reading and writing files in `work`"""
    source, out = os.path.join(work, 'tool_in.bin'), os.path.join(work, 'tool_out.bin')
    with open(source, 'wb') as f:
        f.write(data)
    subprocess.run([a.replace('{in}', source).replace('{out}', out) for a in args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, 'rb') as f:
        return f.read()


def split_pair(span, work):
    return [tool_output(['objcopy', '-I', 'binary', '-O', 'binary', '--interleave=2', '--byte=%d' % byte, '{in}', '{out}'], span, work)
            for byte in (0, 1)]


def swab(data, work):
    return tool_output(['dd', 'if={in}', 'of={out}', 'conv=swab', 'status=none'], data, work)


def build(system, text, bios, work):
    """the expected regions and the files of `system`'s definitions"""
    d = Definition(text)
    region = None
    selected = None                 # the default BIOS choice: the first the definition declares
    previous = None                 # (file bytes, offset, group, skip, reverse) of the last file, for a reload
    lines = d.lines
    i = 0
    while i < len(lines):
        kind, args = lines[i][0], lines[i][1:]
        i += 1
        if kind == 'region':
            region = Region(args[0], int(args[1]), int(args[2]), None if args[3] == '-' else int(args[3]))
            d.regions.append(region)
        elif kind == 'disk-region':
            region = None
        elif kind == 'disk':
            d.disks.append(args[0])
        elif kind == 'bios':
            if selected is None:
                selected = int(args[1])
        elif kind == 'copy':
            source = next(r for r in d.regions if r.tag == args[0])
            start, at, length = int(args[1]), int(args[2]), int(args[3])
            region.image[at:at + length] = source.image[start:start + length]
            region.covered.append((at, at + length))
        elif kind == 'reload':
            at, length = int(args[0]), int(args[1])
            data, _, group, skip, reverse = previous
            if (group, skip, reverse) == (1, 1, 0):
                region.image[at:at + 2 * length:2] = data[:length]
                region.covered.append((at, at + 2 * length))
            elif (group, skip) == (1, 0) or (group, skip, reverse) == (2, 0, 1):
                # the span the file gave, again: a swapped file swaps the same way
                span = previous[1]
                region.image[at:at + length] = region.image[span:span + length]
                region.covered.append((at, at + length))
            else:
                raise RuntimeError('%s: a reload after the mode %r' % (system, (group, skip, reverse)))
        elif kind == 'file':
            name, at, length, group, skip, reverse, choice, hashtext = args[0], int(args[1]), int(args[2]), int(args[3]), \
                int(args[4]), int(args[5]), int(args[6]), args[7]
            if hashtext == '!':
                d.undumped.append(name)
                continue
            loaded = choice == 0 or choice == selected
            if region.tag == 'maincpu:rom' and loaded:
                data = bytearray(bios.ljust(length, b'\xff')[:length])
            else:
                data = pattern(system + '/' + name, length)
            if (group, skip, reverse) == (1, 0, 0):
                if loaded:
                    region.image[at:at + length] = data
                    region.covered.append((at, at + length))
                d.files.setdefault(name, bytes(data))
            elif (group, skip, reverse) == (1, 1, 0):
                partner = lines[i] if i < len(lines) else []
                if partner[:1] != ['file'] or int(partner[2]) != at + 1 or int(partner[3]) != length or int(partner[5]) != 1:
                    raise RuntimeError('%s: %s has no interleaved partner at %#x' % (system, name, at + 1))
                i += 1
                span = pattern(system + '/' + name + '+' + partner[1], 2 * length)
                even, odd = split_pair(span, work)
                region.image[at:at + 2 * length] = span
                region.covered.append((at, at + 2 * length))
                d.files[name], d.files[partner[1]] = even, odd
                data = odd
                at += 1
            elif (group, skip, reverse) == (2, 0, 1):
                region.image[at:at + length] = data
                region.covered.append((at, at + length))
                d.files[name] = swab(data, work)
                data = d.files[name]
            else:
                raise RuntimeError('%s: %s has the load mode %r' % (system, name, (group, skip, reverse)))
            previous = (data, at, group, skip, reverse)
        else:
            raise RuntimeError('%s: an entry %r' % (system, lines[i - 1]))
    return d


def archive(work, folder, name, files, tool):
    """the set `name` of {file name: bytes} in `folder`, by zip or by 7zz a"""
    staging = os.path.join(work, 'staging', name)
    os.makedirs(staging, exist_ok=True)
    for file_name, data in files.items():
        with open(os.path.join(staging, file_name), 'wb') as f:
            f.write(data)
    os.makedirs(folder, exist_ok=True)
    names = sorted(files)
    if tool == 'zip':
        made = run(['zip', '-j', '-q', '-1', os.path.join(folder, name + '.zip')] + names, cwd=staging)
    else:
        made = run(['7zz', 'a', '-bd', '-bso0', '-bsp0', '-mx=1', os.path.join(folder, name + '.7z')] + names, cwd=staging)
    shutil.rmtree(staging)
    if made.returncode != 0:
        raise RuntimeError('%s: %s' % (tool, made.stderr))


def place_disks(work, folder, system, disks):
    for disk in disks:
        target = os.path.join(folder, system)
        os.makedirs(target, exist_ok=True)
        shutil.copy(os.path.join(work, 'disk.chd'), os.path.join(target, disk + '.chd'))


def regions_run(program, work, folder, system, what):
    """one frame of `system` over the sets in `folder`: (exit code, output, {tag: (bytes, width, endianness, sha1sum)})"""
    for sub in ('nvram', 'cfg', 'snap', 'dump'):
        shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
        os.makedirs(os.path.join(work, sub))
    dump = os.path.join(work, 'dump')
    result = run([program, '--regions', dump, system, '1', folder] + [os.path.join(work, sub) for sub in ('nvram', 'cfg', 'snap')] +
                 [os.path.join(work, 'run.wav')])
    text = result.stdout + result.stderr
    found = {}
    listing = os.path.join(dump, 'regions.txt')
    if result.returncode == 0 and os.path.exists(listing):
        with open(listing, encoding='utf-8') as f:
            rows = [line.split() for line in f if line.strip()]
        sums = run(['sha1sum'] + [row[4] for row in rows], cwd=dump).stdout.split()
        digests = dict(zip(sums[1::2], sums[0::2]))
        for tag, length, width, endian, name in rows:
            with open(os.path.join(dump, name), 'rb') as f:
                found[tag] = (f.read(), int(width), endian, digests.get(name))
    shutil.rmtree(dump)
    return result.returncode, text, found


def check_regions(system, what, d, found, work):
    check(list(found) == [r.tag for r in d.regions], '%s, %s: the regions written %s, the definitions %s' % (
        system, what, list(found), [r.tag for r in d.regions]))
    for r in d.regions:
        if r.tag not in found:
            continue
        data, width, endian, digest = found[r.tag]
        if not check(len(data) == r.length, '%s, %s: %s holds %#x bytes, declared %#x' % (system, what, r.tag, len(data), r.length)):
            continue
        expected = bytes(r.image)
        if endian == 'big' and width > 1:
            # the loader puts a big-endian bus's units in host order
            if not check(width == 2, '%s, %s: %s is big-endian in units of %d bytes' % (system, what, r.tag, width)):
                continue
            expected = swab(expected, work)
        if r.determined():
            check(digest == hashlib.sha1(expected).hexdigest(), '%s, %s: %s: sha1sum %s, expected %s' % (
                system, what, r.tag, digest, hashlib.sha1(expected).hexdigest()))
        else:
            for start, end in r.covered:
                if data[start:end] != expected[start:end]:
                    first = next(k for k in range(start, end) if data[k] != expected[k])
                    check(False, '%s, %s: %s differs at %#x' % (system, what, r.tag, first))
                    break


def check_started(system, what, code, text, d):
    if not check(code == 0, '%s, %s: exit code %d: %s' % (system, what, code, text[-1500:])):
        return False
    for name in d.undumped:
        check(name + ' NOT FOUND (NO GOOD DUMP KNOWN)' in text, '%s, %s: %s not reported as having no good dump' % (system, what, name))
    missing = [line for line in text.splitlines() if 'NOT FOUND' in line and 'NO GOOD DUMP KNOWN' not in line]
    check(not missing, '%s, %s: files missing: %s' % (system, what, missing))
    return True


def chain(parents, system):
    """the system, its parent and its root, as far as the chain goes"""
    names = [system]
    while parents[names[-1]] != '0':
        names.append(parents[names[-1]])
    return names


def main(argv):
    program, bios_dir, shard, shards = os.path.abspath(argv[1]), argv[2], int(argv[3]), int(argv[4])
    listed = run([program, '--systems'])
    parents = dict(line.split() for line in listed.stdout.splitlines())
    check(len(parents) == 108, '%d ZN systems listed' % len(parents))
    modules = {root: module for root, module, _ in ROOTS}
    texts = {}
    for line in run([program, '--definition'] + list(parents)).stdout.splitlines(keepends=True):
        if line.startswith('system '):
            current = texts.setdefault(line.split()[1], [])
        else:
            current.append(line)
    texts = {name: ''.join(lines) for name, lines in texts.items()}
    check(sorted(texts) == sorted(parents), 'definitions listed for %d systems' % len(texts))

    def weight(name):
        return sum(int(line.split()[3]) for line in texts[name].splitlines() if line.startswith('file '))
    ordered = sorted(parents, key=lambda name: (-weight(name), name))
    mine = ordered[shard::shards]

    with tempfile.TemporaryDirectory(prefix='zn_sets') as work:
        os.chdir(work)
        raw = os.path.join(work, 'disk.raw')
        subprocess.run(['dd', 'if=/dev/urandom', 'of=' + raw, 'bs=4096', 'count=%d' % CHD_CYLINDERS, 'status=none'], check=True)
        made = run([program, '--make-hd-chd', raw, os.path.join(work, 'disk.chd')])
        check(made.returncode == 0, '--make-hd-chd: ' + made.stderr)
        for index, system in enumerate(mine):
            names = chain(parents, system)
            root = names[-1]
            with open(os.path.join(bios_dir, modules[root] + '.bin'), 'rb') as f:
                bios = f.read()
            d = build(system, texts[system], bios, work)
            check(not d.disks or len(d.disks) == 1, '%s names disks %s' % (system, d.disks))

            complete = os.path.join(work, 'complete')
            archive(work, complete, system, d.files, 'zip')
            place_disks(work, complete, system, d.disks)
            code, text, found = regions_run(program, work, complete, system, 'complete')
            if check_started(system, 'complete set', code, text, d):
                check_regions(system, 'complete set', d, found, work)
            shutil.rmtree(complete)

            # each set of the chain holds the files its ancestors do not name
            split = os.path.join(work, 'split')
            named = [set(d.files)] + [set(line.split()[1] for line in texts[n].splitlines() if line.startswith('file ')) for n in names[1:]]
            owners = {}
            for file_name in d.files:
                owners[file_name] = max(k for k in range(len(names)) if all(file_name in named[j] for j in range(k + 1)))
            sets = [{f: d.files[f] for f in d.files if owners[f] == k} for k in range(len(names))]
            for k, n in enumerate(names):
                if sets[k]:
                    archive(work, split, n, sets[k], '7zz')
            place_disks(work, split, system, d.disks)
            if not check(sets[0] or d.disks, '%s: a set of its own holding nothing' % system):
                shutil.rmtree(split)
                continue
            code, text, found = regions_run(program, work, split, system, 'split')
            if check_started(system, 'own set beside %s' % ' and '.join(names[1:]) if len(names) > 1 else 'own set in 7z', code, text, d):
                check_regions(system, 'split sets', d, found, work)

            # without one of its own files, or its disk
            if d.disks:
                os.remove(os.path.join(split, system, d.disks[0] + '.chd'))
                gone = d.disks[0] + '.chd'
            else:
                own = sorted(sets[0])
                gone = own[index % len(own)]
                del sets[0][gone]
                os.remove(os.path.join(split, system + '.7z'))
                if sets[0]:
                    archive(work, split, system, sets[0], '7zz')
            code, text, _ = regions_run(program, work, split, system, 'refused')
            check(code == 2, '%s without %s: exit code %d' % (system, gone, code))
            check(any(line.startswith(gone + ' NOT FOUND') and 'NO GOOD DUMP' not in line for line in text.splitlines()),
                  '%s without %s: not reported: %s' % (system, gone, text[-800:]))
            shutil.rmtree(split)
        print('%s: %d systems of shard %d/%d' % (check.name, len(mine), shard, shards))
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
