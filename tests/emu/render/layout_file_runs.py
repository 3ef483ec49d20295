#!/usr/bin/env python3
"""Layout files a user downloads, through the program as a user runs it: the
ZN test set with one default.lay under -artpath, -video none, and the run's
emulated second (its final snapshot draws the view, and with it every
element and picture). For each file of the table: the message it must give,
status 0 at -seconds_to_run, and its time and peak memory against a plain
layout's run. Files that cost quadratic time or gigabytes before are here
beside files that crashed at exit (every layout with text).
  layout_file_runs.py PROGRAM TEST_BIOS LSAN_SUPP SANITIZED"""
import concurrent.futures
import io
import os
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

HEAD = '<?xml version="1.0"?>\n<vexolayout version="2">\n'
TAIL = '</vexolayout>\n'
SCREEN_VIEW = '<view name="Plain"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen></view>\n'


def layout(body, views=SCREEN_VIEW):
    return HEAD + body + views + TAIL


def element_view(element, extra=''):
    """A view of the screen and one element placed beside it."""
    return ('<view name="Art"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen>'
            '<element ref="%s"><bounds x="0" y="3" width="4" height="1"/></element>%s</view>\n' % (element, extra))


def png(width, height, rows=None):
    """An RGBA PNG of one colour; with rows=0 its header alone, whose size no
    decoder may believe before it has refused it."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    if rows != 0:
        compressor = zlib.compressobj(1)
        row = b'\0' + b'\x20\x80\xc0\xff' * width
        data = b''.join(compressor.compress(row) for _ in range(height)) + compressor.flush()
        out += chunk(b'IDAT', data)
    return out + chunk(b'IEND', b'')


def zipped(name, text, bad_crc=False):
    """An archive holding one deflated file; with bad_crc its directory's CRC
    of it is wrong, so that it never decompresses."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(name, text)
    data = bytearray(out.getvalue())
    if bad_crc:
        data[data.rfind(b'PK\x01\x02') + 16] ^= 1
    return bytes(data)


def many_views(count):
    return layout('', SCREEN_VIEW + ''.join('<view name="v%d"/>\n' % i for i in range(count)))


READ_BUDGET = 'layout reads more than 67108864 bytes of attribute text'
# p0 of 16 characters doubled to p11 of 32 KiB
DOUBLED_PARAMS = '<param name="p0" value="0123456789abcdef"/>' + ''.join(
    '<param name="p%d" value="~p%d~~p%d~"/>' % (i, i - 1, i - 1) for i in range(1, 12))


def repeated_element(count, components, attributes=''):
    """count elements e0, e1, ... of those components, each with those attributes"""
    return ('<repeat count="%d"><param name="i" start="0" increment="1"/><element name="e~i~" %s>%s</element></repeat>\n'
            % (count, attributes, components))


def groups_and_views(groups, views):
    body = ('<repeat count="%d"><param name="n" start="0" increment="1"/><group name="g~n~"><bounds x="0" y="0" width="1" height="1"/></group></repeat>\n'
            % groups)
    return layout(body, SCREEN_VIEW + ''.join('<view name="e%d"/>\n' % i for i in range(views)))


# name, the art folder's files, the line the run must print (None: none
# needed), whether the plain view must still be there; each case stays
# within the time and memory bounds below
CASES = (
    ('text', {'default.lay': layout('<element name="t"><text string="HELLO"/></element>\n', element_view('t'))}, None),
    ('counter', {'default.lay': layout('<element name="c"><simplecounter digits="3"/></element>\n', element_view('c'))}, None),
    ('reel', {'default.lay': layout('<element name="r"><reel symbollist="A,B,C"/></element>\n', element_view('r'))}, None),
    ('views_100000', {'default.lay': many_views(100000)}, None),
    ('groups_by_views', {'default.lay': groups_and_views(100000, 5000)}, None),
    ('long_comment', {'default.lay': layout('<!-- ' + 'c' * (16 << 20) + ' -->\n')}, None),
    ('long_attribute', {'default.lay': layout('<element name="a" defstate="' + '1' * (16 << 20) + '"><rect/></element>\n')},
     'is not a number the layout can use'),
    ('components', {'default.lay': layout('<repeat count="100000"><param name="i" start="0" increment="1"/><element name="e~i~">'
                                          + '<rect/>' * 20000 + '</element></repeat>\n')},
     'layout expands to more than 500000 items'),
    # few items, each of much text: what the file reads counts against its byte budget
    ('doubled_name', {'default.lay': layout(DOUBLED_PARAMS + '<repeat count="100000"><param name="i" start="0" increment="1"/>'
                                            '<element name="~p11~~i~"><rect/></element></repeat>\n')}, READ_BUDGET),
    ('long_texts', {'default.lay': layout(repeated_element(200000, '<text string="' + 'x' * 65000 + '"/>'))}, READ_BUDGET),
    ('long_reels', {'default.lay': layout(repeated_element(1000, '<reel symbollist="' + ',' * 65535 + '"/>'))}, READ_BUDGET),
    ('literal_text', {'default.lay': layout(repeated_element(10000, '<text string="' + 'y' * (1 << 20) + '"/>'))}, READ_BUDGET),
    ('long_generator', {'default.lay': layout('<repeat count="400000"><param name="i" start="0" increment="1"/><param name="g" start="'
                                              + '1' * 60000 + '" increment="1"/><element name="e~i~"><text string="~g~"/></element></repeat>\n')},
     READ_BUDGET),
    ('unused_attributes', {'default.lay': layout(repeated_element(10000, '<rect/>', ' '.join('a%d="1"' % k for k in range(100000))))},
     READ_BUDGET),
    ('huge_png', {'default.lay': layout('<element name="p"><image file="big.png"/></element>\n', element_view('p')),
                  'big.png': png(16384, 16384, rows=0)},
     'big.png: picture of 16384x16384 pixels refused'),
    ('wide_png', {'default.lay': layout('<element name="p"><image file="wide.png"/></element>\n', element_view('p')),
                  'wide.png': png(1 << 20, 1, rows=0)},
     'wide.png: picture of 1048576x1 pixels refused'),
    ('twelve_images', {'default.lay': layout('<element name="p">' + '<image file="pic.png"/>' * 12 + '</element>\n', element_view('p')),
                       'pic.png': png(4096, 2048)}, None),
    ('width_four', {'default.lay': layout('', '<view name="Plain"><screen index="0"><bounds x="0" y="0" width="four" height="3"/></screen></view>\n')},
     'line 3: attribute width="four" is not a number the layout can use'),
    ('width_nan', {'default.lay': layout('', '<view name="Plain"><screen index="0"><bounds x="0" y="0" width="nan" height="3"/></screen></view>\n')},
     'attribute width="nan" is not a number'),
    ('width_1e308', {'default.lay': layout('', '<view name="Plain"><screen index="0"><bounds x="0" y="0" width="1e308" height="3"/></screen></view>\n')},
     'attribute width="1e308" is not a number'),
    ('infinite_bounds', {'default.lay': layout('', '<view name="Plain"><screen index="0"><bounds left="-3e38" right="3e38" top="0" bottom="3"/></screen></view>\n')},
     'illegal bounds'),
    ('syntax_error', {'default.lay': layout('<element name="x"><rect/></element>\n<element name="y"><disk/></element>\n',
                                            '<view name="Plain"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen><bogus/></view>\n')},
     'Layout not loaded: Error parsing XML layout at line 5: unknown view item bogus'),
    # the system's own archive in the art folder: 33 MiB of layout in 33 KB, refused before it is inflated
    ('oversized_in_zip', {'../coh1002m.zip': zipped('default.lay', layout(' ' * (33 << 20)))},
     'is larger than 33554432 bytes, ignoring'),
    ('damaged_in_zip', {'../coh1002m.zip': zipped('default.lay', layout(''), bad_crc=True)}, 'Could not read layout file'),
    ('screen_index', {'default.lay': layout('', '<view name="Plain"><screen index="99999999999"><bounds x="0" y="0" width="4" height="3"/></screen></view>\n')},
     'invalid screen index 99999999999'),
)


def wait_for(proc, seconds):
    """The status and peak memory (kB) of proc, or None past the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            return os.waitstatus_to_exitcode(status), usage.ru_maxrss
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)


def main(argv):
    program, bios, supp, sanitized = argv[1:5]
    program = os.path.abspath(program)
    sanitized = sanitized not in ('', '0', 'OFF', 'FALSE')
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
    failures = []
    with tempfile.TemporaryDirectory(prefix='layout_files') as work:
        roms = os.path.join(work, 'roms')
        os.mkdir(roms)
        with zipfile.ZipFile(os.path.join(roms, 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')

        def run(name, files):
            folder = os.path.join(work, name)
            art = os.path.join(folder, 'art', 'coh1002m')
            os.makedirs(art)
            for file_name, content in files.items():
                with open(os.path.join(art, file_name), 'wb') as f:
                    f.write(content.encode() if isinstance(content, str) else content)
            with open(os.path.join(folder, 'out.txt'), 'w') as out:
                started = time.monotonic()
                proc = subprocess.Popen([program, 'coh1002m', '-rompath', roms, '-sound', 'none', '-video', 'none', '-nothrottle',
                                         '-artpath', os.path.join(folder, 'art'), '-seconds_to_run', '1'],
                                        cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
            ended = wait_for(proc, 600)
            took = time.monotonic() - started
            if ended is None:
                proc.kill()
                proc.wait()
            with open(os.path.join(folder, 'out.txt'), errors='replace') as text:
                output = text.read()
            return ended, took, output, os.path.isfile(os.path.join(folder, 'snap', 'coh1002m', 'final.png'))

        ended, plain_took, output, _ = run('plain', {'default.lay': layout('')})
        if ended is None or ended[0] != 0:
            print('FAIL: the plain layout: %s: %s' % (ended, output[-2000:]))
            return 1
        plain_peak = ended[1] // 1024
        print('plain: %.2f s, peak %d MB' % (plain_took, plain_peak))
        # generous bounds that the quadratic and the gigabyte cases all broke
        # many times over, with room for a loaded machine and the sanitizers
        time_bound = 3 * plain_took + 30
        memory_bound = plain_peak + (600 if sanitized else 300)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = {name: pool.submit(run, name, files) for name, files, _ in CASES}
            for name, files, message in CASES:
                ended, took, output, snapped = runs[name].result()
                if ended is None:
                    failures.append('%s: still running after 600 s' % name)
                    continue
                status, peak = ended[0], ended[1] // 1024
                print('%s: status %d, %.2f s, peak %d MB' % (name, status, took, peak))
                if status != 0:
                    failures.append('%s: status %d, not 0: %s' % (name, status, output[-2000:]))
                if message and message not in output:
                    failures.append('%s: no %r in: %s' % (name, message, output[-2000:]))
                if not snapped:
                    failures.append('%s: the machine ran no emulated second' % name)
                if took > time_bound:
                    failures.append('%s: %.1f s, more than %.1f s (the plain layout: %.1f s)' % (name, took, time_bound, plain_took))
                if peak > memory_bound:
                    failures.append('%s: peak %d MB, more than %d MB (the plain layout: %d MB)' % (name, peak, memory_bound, plain_peak))

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all layout files ran')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
