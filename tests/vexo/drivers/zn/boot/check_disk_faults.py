#!/usr/bin/env python3
"""Judge Dredd's drive on damaged disks, run by the real program as a user
runs it: hunk images the boot program compresses and uncompressed ones
written here, then damaged in their maps, hunks, metadata and headers, cut
short, replaced by a folder, a FIFO or a link loop, or cut while the machine
reads them; disks of sectors the drive does not serve in each header
version; a difference file damaged; a state loaded over another disk.
No run goes on in silence: each is refused, or its read errors are said
once, with the file at fault and the fault named.

Usage: check_disk_faults.py PROGRAM BOOT_PROGRAM BIOS_DIR"""
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import EE_BOARD, KEY, Checks, interleaved_halves, make_set, read_nvram, run, seed_nvram  # noqa: E402

check = Checks('ZN disk faults')

BIOS_FILE, KEY_FILE = 'm534002c-15.ic353', 'ac01.ic652'
SECTOR = 512
HUNK = 4096
CYLINDERS = 64
# the geometry the boot program gives: one head of eight sectors
DISK_BYTES = CYLINDERS * 8 * SECTOR
READ_LBA, READ_SECTORS = 3, 16
DISK = 'jdreddc.chd'
# The run ends at the first frame, or at the first frame after the BIOS has
# read the disk (its count of vertical blanks since begun); the seconds are
# only a bound
UNTIL = {'start': 'true', 'read': 'manager:machine().devices[":maincpu"].spaces["program"]:read_u32(0x1f8003f8) ~= 0'}
ENDING = '''
emu.register_frame_done(function()
  if %s then manager:machine():exit() end
end)
'''


def be(value, size):
    return value.to_bytes(size, 'big')


def metadata_entry(tag, text, next_offset=0):
    data = text.encode() + b'\0'
    return tag + bytes([1]) + be(len(data), 3) + be(next_offset, 8) + data


def uncompressed_image(disk, geometry='CYLS:%d,HEADS:1,SECS:8,BPS:512' % CYLINDERS):
    """a version 5 image without compression: the header, the map, each hunk
    in its block and the geometry entry after them"""
    hunks = (len(disk) + HUNK - 1) // HUNK
    meta_offset = (hunks + 1) * HUNK
    header = (b'VComprHD' + be(124, 4) + be(5, 4) + bytes(16) + be(len(disk), 8) + be(124, 8) + be(meta_offset, 8) +
              be(HUNK, 4) + be(SECTOR, 4) + bytes(60))
    image = bytearray(header + b''.join(be(n + 1, 4) for n in range(hunks)))
    image += bytes(HUNK - len(image))
    image += disk + bytes(hunks * HUNK - len(disk))
    image += metadata_entry(b'GDDD', geometry)
    return bytes(image)


def versioned_image(disk, version, unit, geometry):
    """an uncompressed image of header version 3, 4 or 5 whose sectors are
    `unit` bytes: version 5 says so in its header, 3 and 4 by the geometry"""
    if version == 5:
        image = bytearray(uncompressed_image(disk, geometry))
        image[60:64] = be(unit, 4)
        return bytes(image)
    hunks = (len(disk) + HUNK - 1) // HUNK
    header_bytes = 120 if version == 3 else 108
    first = (header_bytes + 16 * hunks + HUNK - 1) // HUNK * HUNK
    meta = first + hunks * HUNK
    data = disk + bytes(hunks * HUNK - len(disk))
    header = b'VComprHD' + be(header_bytes, 4) + be(version, 4) + be(0, 4) + be(0, 4) + be(hunks, 4) + be(len(disk), 8) + be(meta, 8)
    header += (bytes(32) + be(HUNK, 4) + bytes(40)) if version == 3 else (be(HUNK, 4) + bytes(60))
    # each hunk stored whole, with its CRC-32
    entries = b''.join(be(first + n * HUNK, 8) + be(zlib.crc32(data[n * HUNK:(n + 1) * HUNK]), 4) + be(HUNK & 0xffff, 2) +
                       bytes([HUNK >> 16, 2]) for n in range(hunks))
    image = header + entries
    return image + bytes(first - len(image)) + data + metadata_entry(b'GDDD', geometry)


def meta_offset(image):
    return int.from_bytes(image[48:56], 'big')


def with_geometry(image, text):
    """the image with its geometry entry's text replaced"""
    offset = meta_offset(image)
    return image[:offset] + metadata_entry(b'GDDD', text)


def patched(image, offset, data):
    return image[:offset] + data + image[offset + len(data):]


def compressed_map_offset(image):
    return int.from_bytes(image[40:48], 'big')


def first_stored_offset(image):
    return int.from_bytes(image[compressed_map_offset(image) + 4:compressed_map_offset(image) + 10], 'big')


class Disk:
    """the set's folder and the two images of one random disk"""

    def __init__(self, program, boot_program, work, bios):
        self.program = program
        self.boot_program = boot_program
        self.work = work
        self.folder = os.path.join(work, 'roms', 'jdredd')
        os.makedirs(self.folder, exist_ok=True)
        raw = os.path.join(work, 'disk.raw')
        subprocess.run(['dd', 'if=/dev/urandom', 'of=' + raw, 'bs=%d' % DISK_BYTES, 'count=1', 'status=none'], check=True)
        with open(raw, 'rb') as f:
            self.data = f.read()
        made = run([boot_program, '--make-hd-chd', raw, os.path.join(work, 'compressed.chd')])
        if made.returncode != 0:
            raise RuntimeError('--make-hd-chd: ' + made.stderr)
        with open(os.path.join(work, 'compressed.chd'), 'rb') as f:
            self.compressed = f.read()
        self.uncompressed = uncompressed_image(self.data)
        even, odd = interleaved_halves(work, bytes(0x40000))
        make_set(work, 'jdredd', {'jdredd_roms_0.bin': even, 'jdredd_roms_1.bin': odd, 'jdredd_cat702_2_0.bin': KEY,
                                  BIOS_FILE: bios})
        self.bios = bios
        self.want = zlib.crc32(self.data[READ_LBA * SECTOR:(READ_LBA + READ_SECTORS) * SECTOR])

    @property
    def path(self):
        return os.path.join(self.folder, DISK)

    def place(self, image):
        """the disk file as `image`, a fresh difference file to come"""
        self.clear()
        with open(self.path, 'wb') as f:
            f.write(image)

    def clear(self):
        for path in (self.path, os.path.join(self.work, 'diff')):
            if os.path.islink(path) or os.path.isfile(path) or os.path.exists(path) and not os.path.isdir(path):
                os.remove(path)
            elif os.path.isdir(path):
                shutil.rmtree(path)

    def run(self, until='start', flags=(), script=''):
        """a run of the set that ends `until` the machine starts or has read
        the disk, having run `script` at its start"""
        nvram = os.path.join(self.work, 'nvram')
        shutil.rmtree(nvram, ignore_errors=True)
        seed_nvram(self.work, 'jdredd')
        ending = os.path.join(self.work, 'until.lua')
        with open(ending, 'w') as f:
            f.write(script + ENDING % UNTIL.get(until, until))
        result = run([self.program, 'jdredd', '-rompath', os.path.join(self.work, 'roms'), '-nvram_directory', nvram,
                      '-diff_directory', os.path.join(self.work, 'diff'), '-state_directory', os.path.join(self.work, 'sta'),
                      '-cfg_directory', os.path.join(self.work, 'cfg'), '-video', 'none', '-sound', 'none', '-nothrottle',
                      '-noreadconfig', '-seconds_to_run', '4', '-autoboot_script', ending] + list(flags),
                     cwd=self.work, env=dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy'))
        data = None
        path = os.path.join(nvram, 'jdredd', 'at28c16')
        if result.returncode == 0 and os.path.exists(path):
            data = read_nvram(path)
        return result, data

    def sectors(self, data):
        crc, count = struct.unpack_from('<2I', data, EE_BOARD + 0x14)
        return count, crc


def set_field(image, offset, value, size):
    return patched(image, offset, be(value, size))


def with_map_entry(image, hunk, block):
    return set_field(image, 124 + 4 * hunk, block, 4)


def looping_metadata(image):
    offset = meta_offset(image)
    return set_field(image, offset + 8, offset, 8)


def damaged_hunk(image):
    """the compressed image with bytes of its first stored hunk changed"""
    offset = first_stored_offset(image) + 8
    return image[:offset] + bytes(b ^ 0x5a for b in image[offset:offset + 16]) + image[offset + 16:]


# (case, the image, the fault the refusal names): each refused before the
# machine runs, with the image named
REFUSED = (
    ('map entry past the file', lambda d: with_map_entry(d.uncompressed, 0, 0xffffffff), r'hunk 0: 4096 bytes at offset 17592186040320 pass the end of the file'),
    ('map entry 0x100000', lambda d: with_map_entry(d.uncompressed, 5, 0x100000), r'hunk 5: 4096 bytes at offset 4294967296 pass the end of the file'),
    ('map offset 0', lambda d: set_field(d.uncompressed, 40, 0, 8), r'a hunk map at offset 0, inside the header'),
    ('logical size 0', lambda d: set_field(d.uncompressed, 32, 0, 8), r'over an image of no sectors'),
    ('uncompressed cut to 1000 bytes', lambda d: d.uncompressed[:1000], r'pass the end of the file \(1000 bytes\)'),
    ('compressed cut to 1000 bytes', lambda d: d.compressed[:1000], r'pass(es)? the end of the file \(1000 bytes\)'),
    ('header cut to 100 bytes', lambda d: d.compressed[:100], r'124 bytes at offset 0 pass the end of the file \(100 bytes\)'),
    ('version 6', lambda d: set_field(d.compressed, 12, 6, 4), r'mismatched DIFF and CHD or unsupported CHD version \(.*header version 6'),
    ('unit bytes 3', lambda d: set_field(d.uncompressed, 60, 3, 4), r'a unit size of 3 bytes, which does not divide the hunk size 4096'),
    ('unit bytes 2^31', lambda d: set_field(d.compressed, 60, 1 << 31, 4), r'a unit size of 2147483648 bytes'),
    ('metadata past the file', lambda d: set_field(d.uncompressed, 48, 1 << 40, 8), r'read error .*16 bytes at offset 1099511627776 pass the end of the file'),
    ('looping metadata', lambda d: looping_metadata(d.uncompressed), r'the metadata entries point back into their own chain'),
    ('metadata data cut', lambda d: d.uncompressed[:-8], r'a metadata entry of 31 bytes at offset \d+ passes the end of the file'),
    ('geometry garbage', lambda d: with_geometry(d.uncompressed, 'garbage'), r'the geometry "garbage" is not of the form'),
    ('geometry BPS:0', lambda d: with_geometry(d.uncompressed, 'CYLS:64,HEADS:1,SECS:8,BPS:0'), r'gives BPS 0'),
    ('geometry BPS:4096', lambda d: with_geometry(d.uncompressed, 'CYLS:64,HEADS:1,SECS:8,BPS:4096'), r'gives 4096-byte sectors in an image of 512-byte units'),
    ('geometry CYLS:0', lambda d: with_geometry(d.uncompressed, 'CYLS:0,HEADS:1,SECS:8,BPS:512'), r'gives CYLS 0'),
    ('geometry HEADS:0', lambda d: with_geometry(d.uncompressed, 'CYLS:64,HEADS:0,SECS:8,BPS:512'), r'gives HEADS 0'),
    ('geometry CYLS:-1', lambda d: with_geometry(d.uncompressed, 'CYLS:-1,HEADS:16,SECS:63,BPS:512'), r'gives CYLS -1'),
    ('geometry CYLS:2^32', lambda d: with_geometry(d.uncompressed, 'CYLS:4294967296,HEADS:1,SECS:8,BPS:512'), r'gives CYLS 4294967296'),
)


def check_refused(disk):
    for case, make, fault in REFUSED:
        disk.place(make(disk))
        result, _ = disk.run()
        text = result.stdout + result.stderr
        check(result.returncode == 2, '%s: exit code %d: %s' % (case, result.returncode, text[-600:]))
        line = [line for line in text.splitlines() if 'CHD ERROR' in line]
        # a geometry the difference file only copied is the image's fault
        check(len(line) == 1 and DISK in line[0] and re.search(fault, line[0]) and '.dif' not in line[0],
              '%s: the image and "%s" not named in one line: %s' % (case, fault, text[-800:]))
        check(not os.path.exists(os.path.join(disk.work, 'diff')), '%s: the refused start left its difference folder' % case)


# what is no file, each made at a path, and the fault it is said as when it
# stands for the disk and for an archive
HOST_OBJECTS = {
    'a folder': (os.mkdir, r'a folder, not a file', r'a folder, not an archive'),
    'a FIFO': (os.mkfifo, r'a FIFO', r'a FIFO'),
    'a link loop': (lambda path: os.symlink(path, path), r'[Tt]oo many levels of symbolic links', r'[Tt]oo many levels of symbolic links'),
}


def remove_object(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


def check_sector_sizes(disk):
    """disks whose sectors are not the drive's 512 bytes, in each header
    version, as the set's disk and with -hard: each refused with the image
    and its sector size, in a run and by -verifyroms, and no difference file
    left behind; a good disk
    then put in the refused one's place starts over the folder it left"""
    diff = os.path.join(disk.work, 'diff')
    for version in (3, 4, 5):
        for unit in (1, 256, 1024, 4096):
            geometry = 'CYLS:%d,HEADS:1,SECS:%d,BPS:%d' % (CYLINDERS, 4096 // unit, unit)
            disk.place(versioned_image(disk.data, version, unit, geometry))
            result, _ = disk.run()
            text = result.stdout + result.stderr
            line = [line for line in text.splitlines() if 'CHD ERROR' in line]
            check(result.returncode == 2 and len(line) == 1 and disk.path in line[0] and
                  ('gives %d-byte sectors, and the drive serves 512-byte sectors only' % unit) in line[0],
                  'v%d, %d-byte sectors: exit code %d, not refused with the image and the size: %s' % (version, unit, result.returncode, text[-800:]))
            check(not os.path.exists(diff), 'v%d, %d-byte sectors: the refused start left %s' % (version, unit, diff))
            # the audit refuses it alike; one size of each version, and each size once
            if (version, unit) in ((3, 1), (4, 256), (5, 1024), (5, 4096)):
                text, _ = verify(disk)
                check(re.search(r'^jdredd +: jdreddc - UNREADABLE: %s: its geometry gives %d-byte sectors' % (re.escape(disk.path), unit), text, re.M) and
                      re.search(r'^romset jdredd \[coh1000a\] is bad$', text, re.M),
                      '-verifyroms of v%d, %d-byte sectors: %s' % (version, unit, text[-800:]))
    # the example of the fault: a v5 image of 2048-byte sectors as -hard, over the set's good disk
    hard = os.path.join(disk.work, 'sectors.chd')
    with open(hard, 'wb') as f:
        f.write(versioned_image(disk.data, 5, 2048, 'CYLS:16,HEADS:1,SECS:8,BPS:2048')[:])
    disk.place(disk.compressed)
    result, _ = disk.run(flags=('-hard', hard))
    text = result.stdout + result.stderr
    line = [line for line in text.splitlines() if 'load' in line and 'failed' in line]
    check(result.returncode == 4 and len(line) == 1 and hard in line[0] and 'gives 2048-byte sectors' in line[0],
          '-hard of 2048-byte sectors: exit code %d, not refused with the file and the size: %s' % (result.returncode, text[-800:]))
    # refused with no geometry entry, then the good disk by that name, the folder as the refusal left it
    disk.place(disk.uncompressed[:meta_offset(disk.uncompressed)])
    result, _ = disk.run()
    with open(disk.path, 'wb') as f:
        f.write(disk.compressed)
    again, data = disk.run('read')
    text = again.stdout + again.stderr
    check(result.returncode == 2 and data is not None and disk.sectors(data) == (READ_SECTORS, disk.want),
          'a good disk after a refused one of its name: exit codes %d and %d: %s' % (result.returncode, again.returncode, text[-800:]))


def check_folders_and_ident(disk):
    """-diff_directory naming a file: said as a file, not a folder; -romident
    over uncompressed images: only the version 5 one, which can be written,
    is called writeable"""
    disk.place(disk.compressed)
    blocker = os.path.join(disk.work, 'notafolder')
    with open(blocker, 'wb') as f:
        f.write(b'x')
    try:
        result, _ = disk.run(flags=('-diff_directory', blocker))
    finally:
        os.remove(blocker)
    text = result.stdout + result.stderr
    check(result.returncode == 2 and re.search(r'^%s DIFF CHD ERROR: .*%s is a file, not a folder' % (re.escape(DISK), re.escape(blocker)), text, re.M),
          '-diff_directory naming a file: exit code %d: %s' % (result.returncode, text[-800:]))
    images = os.path.join(disk.work, 'images')
    os.makedirs(images, exist_ok=True)
    geometry = 'CYLS:%d,HEADS:1,SECS:8,BPS:512' % CYLINDERS
    for version in (3, 4, 5):
        with open(os.path.join(images, 'v%d.chd' % version), 'wb') as f:
            f.write(versioned_image(disk.data, version, SECTOR, geometry))
    result = run([disk.program, '-romident', images, '-rompath', os.path.join(disk.work, 'roms')], cwd=disk.work)
    shutil.rmtree(images)
    text = result.stdout + result.stderr
    said = sorted(re.findall(r'^(v\d)\.chd +is a writeable CHD$', text, re.M))
    check(said == ['v5'], '-romident over uncompressed images of versions 3, 4 and 5: %s' % text[-800:])


def check_host_objects(disk):
    """the disk's name and the set's .zip and .7z names taken by what is no
    file, each kind in each place over three runs: the disk said as what it
    is, never as missing, and each archive said once as what it is, never
    only its files as missing"""
    roms = os.path.join(disk.work, 'roms')
    kept = os.path.join(disk.work, 'jdredd.zip')
    disk.clear()
    os.rename(os.path.join(roms, 'jdredd.zip'), kept)
    kinds = list(HOST_OBJECTS)
    try:
        for turn in range(len(kinds)):
            places = ((disk.path, kinds[turn], None), (os.path.join(roms, 'jdredd.zip'), kinds[(turn + 1) % 3], 'unzip'),
                      (os.path.join(roms, 'jdredd.7z'), kinds[(turn + 2) % 3], 'un7z'))
            for path, kind, _ in places:
                HOST_OBJECTS[kind][0](path)
            try:
                result, _ = disk.run()
            finally:
                for path, _, _ in places:
                    remove_object(path)
            text = result.stdout + result.stderr
            check(result.returncode == 2, 'objects as the disk and the archives: exit code %d: %s' % (result.returncode, text[-600:]))
            line = [line for line in text.splitlines() if 'CHD ERROR' in line]
            check(len(line) == 1 and disk.path in line[0] and re.search(HOST_OBJECTS[kinds[turn]][1], line[0]) and (DISK + ' NOT FOUND') not in text,
                  '%s as the disk: not named as such: %s' % (kinds[turn], text[-800:]))
            for path, kind, reader in places[1:]:
                said = [line for line in text.splitlines() if line.startswith(reader + ': ')]
                check(len(said) == 1 and path in said[0] and re.search(HOST_OBJECTS[kind][2], said[0]),
                      '%s as %s: not said once as such: %s' % (kind, os.path.basename(path), text[-800:]))
    finally:
        os.rename(kept, os.path.join(roms, 'jdredd.zip'))


def check_damaged_archive(disk):
    """the set as a .7z that is none: the archive named with the reason in
    words, once, though each of its files is sought in it"""
    disk.place(disk.compressed)
    roms = os.path.join(disk.work, 'roms')
    os.rename(os.path.join(roms, 'jdredd.zip'), os.path.join(disk.work, 'jdredd.zip'))
    archive = os.path.join(roms, 'jdredd.7z')
    with open(archive, 'wb') as f:
        f.write(b'7z\xbc\xaf\x27' + bytes(20))
    try:
        result, _ = disk.run()
    finally:
        os.remove(archive)
        os.rename(os.path.join(disk.work, 'jdredd.zip'), os.path.join(roms, 'jdredd.zip'))
    text = result.stdout + result.stderr
    said = [line for line in text.splitlines() if line.startswith('un7z: ')]
    check(result.returncode == 2 and len(said) == 1 and archive in said[0] and re.search(r'as 7z archive \(\d+\): [a-z]', said[0]),
          'a damaged jdredd.7z: exit code %d, not said once in words: %s' % (result.returncode, text[-800:]))


def verify(disk):
    """-verifyroms of the set, under /usr/bin/time: its output and its largest resident size in KB"""
    result = run(['/usr/bin/time', '-f', 'peak %M', disk.program, '-verifyroms', 'jdredd', '-rompath', os.path.join(disk.work, 'roms')],
                 cwd=disk.work)
    peak = re.search(r'^peak (\d+)$', result.stderr, re.M)
    return result.stdout + result.stderr, int(peak.group(1)) if peak else None


def check_rom_files(disk):
    """in the set's folder, in one run and one -verifyroms: a folder named
    like a ROM the set's zip holds, passed over to the zip's member; an empty
    file, said and passed over to the zip's member too; a folder named like a ROM the zip lacks, said and missing.
    A 1 GB sparse file in place of a ROM is judged by its length, never read"""
    disk.place(disk.compressed)
    roms = os.path.join(disk.work, 'roms')
    zipped = os.path.join(roms, 'jdredd.zip')
    kept = os.path.join(disk.work, 'jdredd.zip')
    shutil.copy(zipped, kept)
    lacking = 'jdredd_cat702_2_0.bin'
    check(run(['zip', '-q', '-d', zipped, lacking]).returncode == 0, 'zip -d %s' % lacking)
    passed, empty, absent = (os.path.join(disk.folder, name) for name in ('jdredd_roms_0.bin', 'jdredd_roms_1.bin', lacking))
    os.mkdir(passed)
    os.mkdir(absent)
    open(empty, 'wb').close()
    try:
        result, _ = disk.run()
        text = result.stdout + result.stderr
        check(result.returncode == 2 and (passed + ': a folder, not a file') in text and 'jdredd_roms_0.bin NOT FOUND' not in text,
              'a folder as a ROM the zip holds: exit code %d, not passed over: %s' % (result.returncode, text[-800:]))
        check((empty + ': an empty file') in text and 'jdredd_roms_1.bin NOT FOUND' not in text and 'WRONG LENGTH' not in text,
              'an empty ROM file the zip holds: not passed over: %s' % text[-800:])
        check((absent + ': a folder, not a file') in text and re.search(r'^jdredd_cat702_2_0\.bin NOT FOUND', text, re.M),
              'a folder as a ROM the zip lacks: not said and missing: %s' % text[-800:])
        text, _ = verify(disk)
        check(' jdredd_roms_0.bin ' not in text.replace('jdredd_roms_0.bin (131072 bytes) - NO GOOD DUMP KNOWN', ''),
              '-verifyroms with a folder as a ROM the zip holds: %s' % text[-800:])
        check(' jdredd_roms_1.bin ' not in text.replace('jdredd_roms_1.bin (131072 bytes) - NO GOOD DUMP KNOWN', '') and
              re.search(r' jdredd_cat702_2_0\.bin \(8 bytes\) - NOT FOUND$', text, re.M) and 'INCORRECT LENGTH' not in text,
              '-verifyroms with an empty ROM file and a folder as a ROM: %s' % text[-800:])
    finally:
        os.rmdir(passed)
        os.rmdir(absent)
        os.remove(empty)
        os.replace(kept, zipped)
    _, small = verify(disk)
    loose = os.path.join(disk.folder, 'jdredd_roms_0.bin')
    with open(loose, 'wb') as f:
        f.truncate(1 << 30)
    try:
        text, peak = verify(disk)
    finally:
        os.remove(loose)
    check(re.search(r' jdredd_roms_0\.bin \(131072 bytes\) - INCORRECT LENGTH: 1073741824 bytes$', text, re.M) is not None,
          '-verifyroms with a 1 GB file as a ROM: %s' % text[-800:])
    # a whole read would hold the gigabyte, or at least many megabytes of it
    check(peak is not None and small is not None and peak < small + 64 * 1024,
          '-verifyroms with a 1 GB file: %s KB at its peak, %s KB with the set alone' % (peak, small))


def with_member_field(archive, name, offset, value):
    """the zip's bytes with one u32 field of the named member's central
    record (at `offset` in the record) set to `value`"""
    end = archive.rindex(b'PK\x05\x06')
    pos = struct.unpack_from('<I', archive, end + 16)[0]
    while archive[pos:pos + 4] == b'PK\x01\x02':
        lengths = struct.unpack_from('<3H', archive, pos + 28)
        if archive[pos + 46:pos + 46 + lengths[0]] == name.encode():
            return archive[:pos + offset] + struct.pack('<I', value) + archive[pos + offset + 4:]
        pos += 46 + sum(lengths)
    raise ValueError(name)


def check_set_members(disk):
    """the set's BIOS, which its parent coh1000a also holds, as a member of
    jdredd.zip whose declared sizes its data cannot give: in a run and in
    -verifyroms, said with the archive, the member and the fault, and never
    stood in for by the parent's; then, gone from the zip, an empty file of
    its name in the set's folder: said, and the parent's copy taken"""
    disk.place(disk.compressed)
    zipped = os.path.join(disk.work, 'roms', 'jdredd.zip')
    with open(zipped, 'rb') as f:
        kept = f.read()
    size = len(disk.bios)
    try:
        # what the audit, which reads no data, says: a length the records
        # allow is only wrong; one they cannot hold is unreadable
        unreadable = r'UNREADABLE: %s: %s ' % (re.escape(zipped), re.escape(BIOS_FILE))
        for case, offset, value, audited in (('uncompressed size + 1', 24, size + 1, r'INCORRECT LENGTH: %d bytes' % (size + 1)),
                                             ('uncompressed size - 1', 24, size - 1, r'INCORRECT LENGTH: %d bytes' % (size - 1)),
                                             ('uncompressed size 2^31', 24, 1 << 31, unreadable),
                                             ('uncompressed size 2^32-1', 24, (1 << 32) - 1, unreadable),
                                             ('compressed size 3', 20, 3, unreadable)):
            with open(zipped, 'wb') as f:
                f.write(with_member_field(kept, BIOS_FILE, offset, value))
            result, _ = disk.run()
            text = result.stdout + result.stderr
            said = re.search(r'^%s: %s (declares|is stored with|cannot be decompressed)' % (re.escape(zipped), re.escape(BIOS_FILE)), text, re.M)
            check(result.returncode == 2 and said and (BIOS_FILE + ' NOT FOUND') not in text,
                  'a BIOS member of %s: exit code %d, not said with the archive and the fault: %s' % (case, result.returncode, text[-800:]))
            text, _ = verify(disk)
            check(re.search(r'^jdredd +: %s \(\d+ bytes\) - %s' % (re.escape(BIOS_FILE), audited), text, re.M) and
                  re.search(r'^romset jdredd \[coh1000a\] is bad$', text, re.M),
                  '-verifyroms with a BIOS member of %s: %s' % (case, text[-800:]))
        with open(zipped, 'wb') as f:
            f.write(kept)
        check(run(['zip', '-q', '-d', zipped, BIOS_FILE]).returncode == 0, 'zip -d %s' % BIOS_FILE)
        empty = os.path.join(disk.folder, BIOS_FILE)
        open(empty, 'wb').close()
        try:
            result, _ = disk.run()
            text, _ = verify(disk)
        finally:
            os.remove(empty)
        check(result.returncode == 0 and (empty + ': an empty file') in result.stderr + result.stdout,
              'an empty BIOS before the parent\'s: exit code %d: %s' % (result.returncode, (result.stdout + result.stderr)[-800:]))
        check(re.search(r' %s .*NOT FOUND' % re.escape(BIOS_FILE), text) is None, '-verifyroms with an empty BIOS before the parent\'s: %s' % text[-800:])
    finally:
        with open(zipped, 'wb') as f:
            f.write(kept)


def check_archive_shapes(disk):
    """the set's zip behind 1,000 bytes (as a self-extracting archive is,
    which unzip reads), in ZIP64 form with its directory offset 0 or behind
    1,000 bytes, with
    an end record that leads nowhere, and holding its BIOS twice, in a run
    and in -verifyroms: the first two read, the third said once with the
    archive and the fault, the repeated name said once"""
    disk.place(disk.compressed)
    zipped = os.path.join(disk.work, 'roms', 'jdredd.zip')
    with open(zipped, 'rb') as f:
        kept = f.read()
    files = os.path.join(disk.work, 'files', 'jdredd')
    zip64 = os.path.join(disk.work, 'zip64.zip')
    check(run(['zip', '-q', '-j', '-fz', zip64] + sorted(os.path.join(files, name) for name in os.listdir(files))).returncode == 0, 'zip -fz')
    with open(zip64, 'rb') as f:
        made = f.read()
    os.remove(zip64)
    end = kept.rindex(b'PK\x05\x06')
    twice = io.BytesIO()
    with warnings.catch_warnings(), zipfile.ZipFile(twice, 'w', zipfile.ZIP_DEFLATED) as archive:
        warnings.simplefilter('ignore')
        archive.writestr(BIOS_FILE, bytes(len(disk.bios)))
        for name in sorted(os.listdir(files)):
            with open(os.path.join(files, name), 'rb') as f:
                archive.writestr(name, f.read())
    shapes = (('1,000 bytes before it', bytes(1000) + kept, None),
              ('ZIP64, directory offset 0', patched(made, made.rindex(b'PK\x06\x06') + 48, bytes(8)), None),
              ('ZIP64 behind 1,000 bytes', bytes(1000) + made, None),
              ('an end record that leads nowhere', set_field(kept, end + 12, struct.unpack_from('<I', kept, end + 12)[0] + 7, 4)[:end + 16] +
               struct.pack('<I', 5) + kept[end + 20:], r'^unzip: %s: no central directory at offset 5, .*: damaged$' % re.escape(zipped)),
              ('its BIOS twice', twice.getvalue(), r'^unzip: %s holds %s more than once' % (re.escape(zipped), re.escape(BIOS_FILE))))
    try:
        for case, image, said in shapes:
            with open(zipped, 'wb') as f:
                f.write(image)
            if case.startswith('1,000'):
                # unzip reads it, warning of the extra bytes
                check(run(['unzip', '-tqq', zipped]).returncode in (0, 1), '%s: unzip -t does not read it' % case)
            result, _ = disk.run()
            text = result.stdout + result.stderr
            good = said is None or 'twice' in case
            check(result.returncode == (0 if good else 2), 'a zip with %s: exit code %d: %s' % (case, result.returncode, text[-800:]))
            checked, _ = verify(disk)
            for output in (text, checked):
                check(said is None or len(re.findall(said, output, re.M)) == 1, 'a zip with %s: not said once: %s' % (case, output[-800:]))
            check(re.search(r'^romset jdredd \[coh1000a\] is %s$' % ('best available' if good else 'bad'), checked, re.M),
                  '-verifyroms of a zip with %s: %s' % (case, checked[-800:]))
    finally:
        with open(zipped, 'wb') as f:
            f.write(kept)


def check_unread_methods(disk):
    """the set in a bzip2 or an encrypted zip, a PPMd, BCJ2 or password 7z,
    none of which the readers decode: the run refuses the set naming the
    archive, a member and why, and -verifyroms calls it bad with the same"""
    disk.place(disk.compressed)
    roms = os.path.join(disk.work, 'roms')
    zipped = os.path.join(roms, 'jdredd.zip')
    kept = os.path.join(disk.work, 'jdredd.zip')
    files = os.path.join(disk.work, 'files', 'jdredd')
    names = sorted(os.listdir(files))
    os.rename(zipped, kept)
    try:
        for case, suffix, command, fault in (
                ('bzip2', '.zip', ['zip', '-q', '-Z', 'bzip2'], r'uses unsupported compression method 12'),
                ('encrypted', '.zip', ['zip', '-q', '-P', 'pw'], r'is encrypted'),
                ('PPMd', '.7z', ['7zz', 'a', '-bd', '-bso0', '-bsp0', '-m0=PPMd'], r'uses coder 30401 \(PPMd\)'),
                ('BCJ2', '.7z', ['7zz', 'a', '-bd', '-bso0', '-bsp0', '-mf=BCJ2'], r'uses coder 303011b \(BCJ2\)'),
                ('password', '.7z', ['7zz', 'a', '-bd', '-bso0', '-bsp0', '-ppw'], r'uses coder 6f10701 \(AES encryption\)')):
            archive = os.path.join(roms, 'jdredd' + suffix)
            made = run(command + [archive] + names, cwd=files)
            if not check(made.returncode == 0, '%s: %s' % (' '.join(command), made.stderr)):
                continue
            try:
                result, _ = disk.run()
                checked, _ = verify(disk)
            finally:
                os.remove(archive)
            said = r'%s: [^ ]+ %s' % (re.escape(archive), fault)
            text = result.stdout + result.stderr
            check(result.returncode == 2 and re.search('^' + said, text, re.M), 'a %s archive: exit code %d, not said: %s' % (case, result.returncode, text[-800:]))
            check(re.search(r' - UNREADABLE: ' + said, checked) and re.search(r'^romset jdredd \[coh1000a\] is bad$', checked, re.M),
                  '-verifyroms of a %s archive: %s' % (case, checked[-800:]))
    finally:
        os.rename(kept, zipped)


def check_read_errors(disk):
    """a hunk damaged in its data: the run goes on, the read error said once"""
    disk.place(damaged_hunk(disk.compressed))
    result, data = disk.run('read')
    text = result.stdout + result.stderr
    said = re.findall(r'^.*read error at sector \d+.*$', text, re.M)
    check(len(said) == 1 and DISK in said[0] and re.search(r'hunk 0: .*(CRC|decompression error)', said[0]),
          'damaged hunk: not said once with the image, the hunk and the fault: %s' % text[-800:])


def check_cut_while_running(disk):
    """the image emptied by a script as the machine starts, before the BIOS reads it"""
    for name, image in (('compressed', disk.compressed), ('uncompressed', disk.uncompressed)):
        disk.place(image)
        result, data = disk.run('read', script='io.open(%s, "w"):close()\n' % json.dumps(disk.path))
        text = result.stdout + result.stderr
        said = re.findall(r'^.*read error at sector \d+.*$', text, re.M)
        check(len(said) == 1 and DISK in said[0] and 'could not be read: the file was cut short or changed since it was opened' in said[0],
              '%s cut while running: not said once with the image and the fault: %s' % (name, text[-800:]))


def check_short_geometry(disk):
    """a geometry larger than the image: said when the drive starts, and the run goes on"""
    disk.place(with_geometry(disk.uncompressed, 'CYLS:2147483648,HEADS:1,SECS:8,BPS:512'))
    result, data = disk.run()
    text = result.stdout + result.stderr
    said = re.findall(r'^.*its geometry 2147483648/1/8 gives 17179869184 sectors, but the image holds 512$', text, re.M)
    check(result.returncode == 0 and len(said) == 1 and DISK in said[0], 'a geometry larger than the image: not said: %s' % text[-800:])


# A load asked for at the emulated time `asked`, of a state saved before it:
# true once it is done
GOING_BACK = '''
function went_back()
  if asked and emu.time() < asked then print("went back"); return true end
  return false
end
'''


def header_sha1(image):
    """the SHA-1 a version 5 image's header records"""
    return image[84:104].hex()


def check_trailer(path):
    """the notes a state of no disk carries behind its body, where zlib ends the stream"""
    with open(path, 'rb') as f:
        data = f.read()
    stream = zlib.decompressobj()
    stream.decompress(data[32:])
    name, text = b'disk :ata:0:hdd:image', b'none'
    want = b'VEXONOTE' + struct.pack('<IH', 1, len(name)) + name + struct.pack('<I', len(text)) + text
    check(stream.eof and stream.unused_data == want, 'the notes behind the state of no disk: %r' % stream.unused_data[:200])


def check_state_over_another_disk(disk):
    """a state saved by a script with the 64-cylinder disk, loaded at the
    start of runs over a 128-cylinder disk, a raw image of the same bytes
    and another disk of 64 cylinders, which then saves a state with its disk
    unloaded; that state loaded over the other disk, and the first over no
    disk: each load said, naming both disks"""
    sta = os.path.join(disk.work, 'sta')
    shutil.rmtree(sta, ignore_errors=True)
    disk.place(disk.compressed)
    saved = os.path.join(sta, 'jdredd', 'disk.sta')
    # loaded again over its own disk two frames after it is written, in silence
    result, _ = disk.run('went_back()', script='manager:machine():save("disk")\n' + GOING_BACK + '''
emu.register_frame_done(function()
  if not asked and io.open(%s) then
    frames = (frames or 0) + 1
    if frames == 2 then asked = emu.time(); manager:machine():load("disk") end
  end
end)
''' % json.dumps(saved))
    text = result.stdout + result.stderr
    if not check(result.returncode == 0 and os.path.isfile(saved) and 'went back' in result.stdout, 'the state not saved and loaded: %s' % text[-800:]):
        return
    check('the state was saved with' not in text, 'the state over its own disk: %s' % text[-800:])
    larger = uncompressed_image(disk.data * 2, 'CYLS:%d,HEADS:1,SECS:8,BPS:512' % (2 * CYLINDERS))
    raw = os.path.join(disk.work, 'disk.raw')
    other = os.path.join(disk.work, 'other.chd')
    with open(other + '.raw', 'wb') as f:
        f.write(bytes(b ^ 0xff for b in disk.data))
    made = run([disk.boot_program, '--make-hd-chd', other + '.raw', other])
    os.remove(other + '.raw')
    if not check(made.returncode == 0, '--make-hd-chd: ' + made.stderr):
        return
    with open(other, 'rb') as f:
        other_sha1 = header_sha1(f.read())
    first = r'%s \(SHA-1 %s\)' % (re.escape(disk.path), header_sha1(disk.compressed))
    second = r'%s \(SHA-1 %s\)' % (re.escape(other), other_sha1)
    unrecorded = r'%s \(no SHA-1 recorded\)'
    nodisk = os.path.join(sta, 'jdredd', 'nodisk.sta')
    # (case, the set's disk, flags, the cylinders said, the script and when the run ends, the disks said)
    for case, image, flags, cylinders, script, until, said in (
            ('128 cylinders', larger, ('-state', 'disk'), 128, '', 'start', [(first, unrecorded % re.escape(disk.path))]),
            ('a raw image', disk.compressed, ('-state', 'disk', '-hard', raw), 1, '', 'start', [(first, unrecorded % re.escape(raw))]),
            # the state of no disk made at the first frame, the run ending once it is written
            ('another disk of 64 cylinders', disk.compressed, ('-state', 'disk', '-hard', other), None,
             'emu.register_frame_done(function()\n  if not unloaded then unloaded = true; manager:machine().images["hard"]:unload(); manager:machine():save("nodisk") end\nend)\n',
             'io.open(%s) ~= nil' % json.dumps(nodisk), [(first, second)]),
            # the first state loaded at the first frame with the disk unloaded, the run ending when its time has gone back
            ('a disk, and then none', disk.compressed, ('-state', 'nodisk', '-hard', other), None, GOING_BACK +
             'emu.register_frame_done(function()\n  if not asked then asked = emu.time(); manager:machine().images["hard"]:unload(); manager:machine():load("disk") end\nend)\n',
             'went_back()', [('no disk', second), (first, 'no disk')])):
        disk.place(image)
        result, _ = disk.run(until, flags, script)
        text = result.stdout + result.stderr
        lines = re.findall(r'^.*the state was saved with a disk of \d+ cylinders.*$', text, re.M)
        if cylinders is None:
            check(not lines, 'the state over %s: cylinders said: %s' % (case, lines))
        else:
            check(len(lines) == 1 and lines[0].endswith('of 64 cylinders, and the disk mounted has %d' % cylinders) and ('disk.raw' if '-hard' in flags else DISK) in lines[0],
                  'the state over %s: the cylinders not said: %s' % (case, text[-800:]))
        lines = re.findall(r'^.*the state was saved with .*(?:and the disk mounted is|and no disk is mounted).*$', text, re.M)
        wanted = ['^:ata:0:hdd:image: the state was saved with %s, and %s$' % (
            'no disk' if before == 'no disk' else 'the disk ' + before, 'no disk is mounted' if now == 'no disk' else 'the disk mounted is ' + now)
            for before, now in said]
        check(result.returncode == 0 and len(lines) == len(wanted) and all(re.match(w, line) for w, line in zip(wanted, lines)) and
              (until != 'went_back()' or 'went back' in result.stdout),
              'the state over %s: exit code %d, the disks not said as %s: %s' % (case, result.returncode, wanted, text[-1200:]))
    if check(os.path.isfile(nodisk), 'the state of no disk not saved'):
        check_trailer(nodisk)


def two_mg(offset, data):
    header = b'2IMGVEXO' + bytes(0x10) + offset.to_bytes(4, 'little')
    return header + bytes(64 - len(header)) + data


# (file name, its bytes, the fault named) for -hard: each refused at start
HARD_REFUSED = (
    ('empty.hd', b'', r'0 bytes of data, not a whole 512-byte sector'),
    ('one.hd', b'\x01', r'1 bytes of data, not a whole 512-byte sector'),
    ('four.hdv', b'\x01' * 4, r'4 bytes of data'),
    ('short.hd', b'\x01' * 511, r'511 bytes of data'),
    ('zeros.chd', bytes(4096), r'a \.chd file without the hunk image header'),
    ('text.chd', b'exists\n', r'a \.chd file without the hunk image header'),
    ('cut.chd', None, r'read error \(124 bytes at offset 0 pass the end of the file \(100 bytes\)\)'),
    ('cut.2mg', b'2IMG' + bytes(8), r'a 2MG header cut to 12 bytes'),
    ('empty.2mg', two_mg(64, b''), r'0 bytes of data'),
    ('far.2mg', two_mg(1 << 31, bytes(4096)), r'a 2MG header whose data offset 2147483648 passes the end of the file \(4160 bytes\)'),
    ('plain.2mg', bytes(4096), r'a \.2mg file without the 2MG header'),
)


def check_hard_images(disk):
    disk.place(disk.compressed)
    for name, data, fault in HARD_REFUSED:
        path = os.path.join(disk.work, name)
        with open(path, 'wb') as f:
            f.write(disk.compressed[:100] if data is None else data)
        result, _ = disk.run(flags=('-hard', path))
        text = result.stdout + result.stderr
        line = [line for line in text.splitlines() if 'load' in line and 'failed' in line]
        check(result.returncode == 4 and len(line) == 1 and path in line[0] and re.search(fault, line[0]),
              '-hard %s: exit code %d, the file and "%s" not named: %s' % (name, result.returncode, fault, text[-600:]))

    # what is no file, as -hard: said as what it is
    path = os.path.join(disk.work, 'object.hd')
    for case, make, fault in (('a folder', os.mkdir, r'a folder, not an image file'), ('a FIFO', os.mkfifo, r'a FIFO'),
                              ('a link loop', lambda p: os.symlink(p, p), r'[Tt]oo many levels of symbolic links')):
        make(path)
        try:
            result, _ = disk.run(flags=('-hard', path))
        finally:
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            else:
                os.remove(path)
        text = result.stdout + result.stderr
        line = [line for line in text.splitlines() if 'load' in line and 'failed' in line]
        check(result.returncode == 4 and len(line) == 1 and path in line[0] and re.search(fault, line[0]),
              '-hard %s: exit code %d, not said as such: %s' % (case, result.returncode, text[-600:]))

    # a damaged HDI header falls back to a raw image, said; the header's bytes are the disk's first
    path = os.path.join(disk.work, 'broken.hdi')
    with open(path, 'wb') as f:
        f.write(bytes(8) + (0xffffffff).to_bytes(4, 'little') + bytes(4) + disk.data[16:])
    result, data = disk.run('read', ('-hard', path))
    text = result.stdout + result.stderr
    said = re.findall(r'^.*its HDI header \(data at 4294967295, 0 bytes\) does not fit the file of 262144 bytes; read as a raw image from its start$', text, re.M)
    check(result.returncode == 0 and len(said) == 1 and path in said[0], 'broken HDI header: not said: %s' % text[-600:])
    if data is not None:
        check(disk.sectors(data) == (READ_SECTORS, disk.want), 'broken HDI header: sectors read and their CRC-32 %s' % (disk.sectors(data),))


def check_difference_file(disk):
    """the difference file damaged after a good run made it: it is named, not the image"""
    disk.place(disk.compressed)
    result, data = disk.run()
    diff = os.path.join(disk.work, 'diff', 'jdreddc.dif')
    if not check(result.returncode == 0 and os.path.isfile(diff), 'good disk: exit code %d, difference file %s' % (result.returncode, os.path.exists(diff))):
        return
    with open(diff, 'rb') as f:
        made = f.read()
    hunks = DISK_BYTES // HUNK
    geometry = b'CYLS:%d,' % CYLINDERS
    # its own geometry entry is the difference file's fault alone
    for case, image, fault, said in (('version 6', set_field(made, 12, 6, 4), r'header version 6', 'DIFF CHD ERROR'),
                                     ('map of 0xff', patched(made, 124, b'\xff' * 4 * hunks), r'hunk 0: 4096 bytes at offset \d+ pass the end of the file', 'DIFF CHD ERROR'),
                                     ('geometry CYLS:00', made.replace(geometry, b'CYLS:00,'), r'gives CYLS 0', ' CHD ERROR')):
        with open(diff, 'wb') as f:
            f.write(image)
        result, _ = disk.run()
        text = result.stdout + result.stderr
        check(result.returncode == 2, '.dif %s: exit code %d: %s' % (case, result.returncode, text[-600:]))
        line = [line for line in text.splitlines() if said in line]
        check(len(line) == 1 and 'jdreddc.dif' in line[0] and re.search(fault, line[0]) and (said != ' CHD ERROR' or DISK not in line[0]),
              '.dif %s: the difference file and "%s" not named: %s' % (case, fault, text[-800:]))


def main(argv):
    program, boot_program, bios_dir = argv[1:4]
    bios = {}
    for board in ('acclaim', 'jdredd'):
        with open(os.path.join(bios_dir, board + '.bin'), 'rb') as f:
            bios[board] = f.read()
    with tempfile.TemporaryDirectory(prefix='zn_disk_faults') as work:
        make_set(work, 'coh1000a', {BIOS_FILE: bios['acclaim'], KEY_FILE: KEY})
        disk = Disk(program, boot_program, work, bios['jdredd'])
        for name, image in (('compressed', disk.compressed), ('uncompressed', disk.uncompressed)):
            disk.place(image)
            result, data = disk.run('read')
            if check(data is not None, '%s: exit code %d: %s' % (name, result.returncode, (result.stdout + result.stderr)[-800:])):
                check(disk.sectors(data) == (READ_SECTORS, disk.want), '%s: sectors read and their CRC-32 %s' % (name, disk.sectors(data)))
        check_refused(disk)
        check_sector_sizes(disk)
        check_folders_and_ident(disk)
        check_host_objects(disk)
        check_damaged_archive(disk)
        check_rom_files(disk)
        check_set_members(disk)
        check_archive_shapes(disk)
        check_unread_methods(disk)
        check_read_errors(disk)
        check_cut_while_running(disk)
        check_short_geometry(disk)
        check_state_over_another_disk(disk)
        check_hard_images(disk)
        check_difference_file(disk)
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
