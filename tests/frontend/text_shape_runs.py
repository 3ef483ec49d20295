#!/usr/bin/env python3
"""Every text reader of the program, fed the same shapes of text, through the
program as a user runs it on the ZN test set.

Each shape makes one run that reads the emulator INI, the system INI, ui.ini,
plugin.ini, a key map and a debugger script, all shaped alike: LF lines with
bytes that are no UTF-8, CR LF, a UTF-8 byte-order mark, UTF-16 with its mark,
no final line end, a line past every reader's limit, a line holding a NUL and
100,000 bad lines. Each run ends with status 0, reads every value as written
(byte for byte, or as UTF-8 from UTF-16), says what it passed over with the
file and the line, and leaves every file as it was.

Then a Latin-1 path written into a system INI goes through -writeconfig and
comes back byte for byte.
  text_shape_runs.py PROGRAM TEST_BIOS PLUGINS LSAN_SUPP"""
import os
import subprocess
import sys
import tempfile
import zipfile

# values with bytes that are no UTF-8, as a Latin-1 editor writes them
SNAPNAME = b'caf\xe9/%i'
INPUT_DIR = b'in\xffp\xe9'
LAST_MACHINE = b'm\xe9x'
KEY_NAME = b'Key \xe9'

READERS = {
    # file: (lines, a bad line of its kind for the flood; most INI files pass
    # over unknown names unsaid, and every one refuses a NUL)
    'ini/vexo.ini': ([b'# shaped', b'snapname ' + SNAPNAME], b'bad\0line'),
    'ini/coh1002m.ini': ([b'# shaped', b'input_directory ' + INPUT_DIR], b'bad\0line'),
    'ini/ui.ini': ([b'# shaped', b'last_used_machine ' + LAST_MACHINE], b'bad\0line'),
    'ini/plugin.ini': ([b'# shaped', b'layout 1'], b'bad\0line'),
    'keymap.txt': ([b'[SDL2]', b'ITEM_ID_A SDL_SCANCODE_Q ' + KEY_NAME], b'ITEM_ID_NOPE SDL_SCANCODE_Q x'),
    'script.cmd': ([b'printf "one"', b'printf "two"', b'go'], b'nosuch 1'),
}

# what the readers say of the line passed over, by reader (the line is 2)
NUL_SAID = {
    'ini': b'Warning: line 2 holds a NUL byte and is ignored',
    'keymap.txt': b'Keymap: Error on line 2 - the line holds a NUL byte and is ignored',
    'script.cmd': b'script.cmd: line 2 holds a NUL byte and is ignored',
}
LONG_SAID = {
    'ini': b'Warning: line 2 is longer than 4194304 bytes and is ignored',
    'keymap.txt': b'Keymap: Error on line 2 - the line is longer than 4096 bytes and is ignored',
    'script.cmd': b'script.cmd: line 2 is longer than 65536 bytes and is ignored',
}
FLOOD_SAID = {
    'ini': b'Warning: 99995 more problems in this file not shown',
    'keymap.txt': b'Keymap: 99995 more bad lines not shown',
    'script.cmd': b'script.cmd: more bad lines follow, counted and not shown',
}

LUA = r'''
local function hex(s) return (s:gsub(".", function (c) return string.format("%02x", c:byte()) end)) end
local o = manager:machine():options().entries
emu.print_error("value snapname " .. hex(o["snapname"]:value()))
emu.print_error("value input_directory " .. hex(o["input_directory"]:value()))
emu.print_error("value last_used_machine " .. hex(manager:ui():options().entries["last_used_machine"]:value()))
emu.print_error("value layout " .. tostring(manager:plugins()["layout"].start))
emu.register_stop(function ()
  local file = io.open("console.txt", "w")
  for _, line in ipairs(manager:machine():debugger().consolelog) do file:write(line, "\n") end
  file:close()
end)
'''


def shaped(shape, lines, bad):
    """The bytes of a file of these lines in this shape."""
    lines = list(lines)
    if shape == 'nul':
        lines.insert(1, b'bad\0line')
    elif shape == 'long_line':
        lines.insert(1, b'x' * (5 << 20))
    elif shape == 'flood':
        lines[1:1] = [bad] * 100000
    if shape == 'utf16_bom':
        return b'\xff\xfe' + '\r\n'.join(line.decode('latin-1') for line in lines).encode('utf-16-le')
    end = b'\r\n' if shape == 'crlf' else b'\n'
    text = end.join(lines) + (b'' if shape == 'no_final_newline' else end)
    return (b'\xef\xbb\xbf' + text) if shape == 'utf8_bom' else text


def as_read(shape, value):
    """A value as the reader gives it: bytes as written, UTF-16 as UTF-8."""
    return value.decode('latin-1').encode('utf-8') if shape == 'utf16_bom' else value


SHAPES = ('latin1', 'crlf', 'utf8_bom', 'utf16_bom', 'no_final_newline', 'long_line', 'nul', 'flood')


def main(argv):
    program, bios, plugins, supp = (os.path.abspath(a) for a in argv[1:5])
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy', QT_QPA_PLATFORM='offscreen',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % supp)
    failures = []

    def run(folder, args):
        proc = subprocess.run([program, 'coh1002m', '-rompath', '../roms', '-inipath', 'ini', '-sound', 'none', '-video', 'none',
                               '-nothrottle', '-seconds_to_run', '1'] + args, cwd=folder, env=env, capture_output=True, timeout=300)
        return proc.returncode, proc.stdout + proc.stderr

    with tempfile.TemporaryDirectory(prefix='text_shapes') as work:
        os.mkdir(os.path.join(work, 'roms'))
        with zipfile.ZipFile(os.path.join(work, 'roms', 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')

        for shape in SHAPES:
            folder = os.path.join(work, shape)
            os.makedirs(os.path.join(folder, 'ini'))
            written = {}
            for name, (lines, bad) in READERS.items():
                written[name] = shaped(shape, lines, bad)
                with open(os.path.join(folder, name), 'wb') as f:
                    f.write(written[name])
            with open(os.path.join(folder, 'values.lua'), 'w') as f:
                f.write(LUA)
            status, output = run(folder, ['-plugins', '-pluginspath', plugins, '-keymap', '-keymap_file', 'keymap.txt', '-verbose', '-debug',
                                          '-debugscript', 'script.cmd', '-autoboot_delay', '0', '-autoboot_script', 'values.lua'])
            lines = output.splitlines()
            console_path = os.path.join(folder, 'console.txt')
            console = [line for line in open(console_path, 'rb').read().splitlines() if line] if os.path.isfile(console_path) else []

            def fail(what):
                failures.append('%s: %s\n%s' % (shape, what, output[-3000:].decode('utf-8', 'replace')))

            if status != 0:
                fail('status %d' % status)
            if b'Caught unhandled' in output or b'ERROR: AddressSanitizer' in output:
                fail('the run ended badly')
            for option, value in (('snapname', SNAPNAME), ('input_directory', INPUT_DIR), ('last_used_machine', LAST_MACHINE)):
                if b'value %s %s' % (option.encode(), as_read(shape, value).hex().encode()) not in lines:
                    fail('%s is not read as written' % option)
            if b'value layout true' not in lines:
                fail('plugin.ini is not read')
            if b'Keymap: Mapped <SDL_SCANCODE_Q> to <ITEM_ID_A> with ui-text <' + as_read(shape, KEY_NAME) + b'>' not in lines:
                fail('the key map is not read')
            if b'one' not in console or console[-3:] != [b'>printf "two"', b'two', b'>go']:
                fail('the script is not run as written: %r' % console[-8:])
            said = {'nul': NUL_SAID, 'long_line': LONG_SAID, 'flood': FLOOD_SAID}.get(shape)
            if said:
                for name in READERS:
                    message = said['ini' if name.startswith('ini/') else name]
                    where = console if name == 'script.cmd' else lines
                    if name.startswith('ini/'):
                        found = any(lines[i] == b'While parsing %s:' % name.encode() and message in lines[i + 1:i + 8]
                                    for i in range(len(lines)))
                    else:
                        found = message in where
                    if not found:
                        fail('%s does not say %r' % (name, message))
            elif b'ignored' in output or b'not shown' in output:
                fail('a line of a whole file was passed over')
            for name, data in written.items():
                with open(os.path.join(folder, name), 'rb') as f:
                    if f.read() != data:
                        fail('%s was written back changed' % name)
            print('%s: status %d' % (shape, status))

        # a Latin-1 folder in a system INI comes back from -writeconfig byte for byte
        folder = os.path.join(work, 'writeconfig')
        os.makedirs(os.path.join(folder, 'ini'))
        with open(os.path.join(folder, 'ini', 'coh1002m.ini'), 'wb') as f:
            f.write(b'snapname ' + SNAPNAME + b'\ninput_directory ' + INPUT_DIR + b'\n')
        status, output = run(folder, ['-writeconfig'])
        with open(os.path.join(folder, 'ini', 'coh1002m.ini'), 'rb') as f:
            back = f.read().splitlines()
        values = dict(line.split(None, 1) for line in back if len(line.split(None, 1)) == 2 and not line.startswith(b'#'))
        if status != 0 or values.get(b'snapname') != SNAPNAME or values.get(b'input_directory') != INPUT_DIR:
            failures.append('writeconfig: status %d, values %r' % (status, values))
        print('writeconfig: status %d' % status)

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all text shape runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
