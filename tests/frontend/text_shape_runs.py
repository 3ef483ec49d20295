#!/usr/bin/env python3
"""Every text reader of the program, fed the same shapes of text, through the
program as a user runs it on the ZN test set.

Each shape makes one run that reads the emulator INI, the system INI, ui.ini,
plugin.ini, a key map, a debugger script, a category file, the favourites, the
UI font (BDF), a plugin's plugin.json and the Lua script, all shaped alike: LF
lines with bytes that are no UTF-8, CR LF and CR (by turns, file by file), a
UTF-8 byte-order mark, UTF-16 and UTF-32 of either order with their marks (by
turns), no final line end, a line past every reader's limit, a line holding a
NUL and 100,000 bad lines. Each run ends with status 0, reads every value as
written (byte for byte, or as UTF-8 from UTF-16 and UTF-32), says what it
passed over with the file and the line, once, and leaves every file as it
was. The favourites hold a record that is no plain name, said with the line
it starts on: a line passed over before it (in the header) shifts no record.

The same runs read a controller file, a cheat file, a layout and a comment
file, XML shaped as an XML reader meets it: a mark, UTF-16, CR LF, a huge
line, a flood of bad elements, and a NUL or bytes that are no UTF-8, which
leave the document unread, said with its line (a controller file that does not
read ends the start: those two shapes run on their own, on the empty system,
as do the Lua script's, which a bad line keeps from running at all). A
plugin.json past its size is refused unread.

Each run saves the system INI with -writeconfig, and -createconfig runs over
the shaped vexo.ini, ui.ini and plugin.ini: a file that does not read whole (a
long line, a NUL, the flood) is left byte for byte, which is said; the others
are written again with the values read.

Then a Latin-1 path written into a system INI goes through -writeconfig and
comes back byte for byte.
  text_shape_runs.py PROGRAM TEST_BIOS PLUGINS LSAN_SUPP"""
import os
import subprocess
import sys
import tempfile
import zipfile
from xml.etree import ElementTree

# values with bytes that are no UTF-8, as a Latin-1 editor writes them
SNAPNAME = b'caf\xe9/%i'
INPUT_DIR = b'in\xffp\xe9'
LAST_MACHINE = b'm\xe9x'
KEY_NAME = b'Key \xe9'
LUA_TEXT = b'caf\xe9'
PLUGIN_TEXT = b'Shaped \xe9'

READERS = {
    # file: (lines, a bad line of its kind for the flood; most INI files pass
    # over unknown names unsaid, and every one refuses a NUL)
    'ini/vexo.ini': ([b'# shaped', b'snapname ' + SNAPNAME], b'bad\0line'),
    'ini/coh1002m.ini': ([b'# shaped', b'input_directory ' + INPUT_DIR, b'nosuch_option 1'], b'bad\0line'),
    'ini/ui.ini': ([b'# shaped', b'last_used_machine ' + LAST_MACHINE, b'categorypath cat'], b'bad\0line'),
    'ini/plugin.ini': ([b'# shaped', b'layout 1'], b'bad\0line'),
    'keymap.txt': ([b'[SDL2]', b'ITEM_ID_A SDL_SCANCODE_Q ' + KEY_NAME], b'ITEM_ID_NOPE SDL_SCANCODE_Q x'),
    'script.cmd': ([b'comlist', b'printf "one"', b'printf "two"', b'go'], b'nosuch 1'),
    'cat/shaped.ini': ([b'[Shaped \xe9]', b'coh1002m'], b'bad\0line'),
    'fonts/shaped.bdf': ([b'STARTFONT 2.1', b'FONTBOUNDINGBOX 8 10 0 -2', b'CHARS 1', b'STARTCHAR A', b'ENCODING 65', b'DWIDTH 8 0',
                          b'BBX 8 2 0 0', b'BITMAP', b'FF', b'81', b'ENDCHAR', b'ENDFONT'], b'bad\0line'),
    'plug/shaped/plugin.json': ([b'{', b'  "plugin": {', b'    "name": "shaped",', b'    "description": "' + PLUGIN_TEXT + b'",',
                                 b'    "type": "plugin"', b'  }', b'}'], b'bad\0line'),
    'ui/favorites.ini': ([b'[ROOT_FOLDER]', b'[Favorite]', b'',
                          b'coh1002m', b'TPS', b'', b'', b'', b'0', b'', b'coh1002m', b'', b'', b'', b'1', b'', b'', b'', b'1',
                          b'item', b'Item', b'', b'1998', b'Maker', b'1', b'cart', b'coh1002m', b'../x', b'cart_if', b'cartridge', b'0',
                          b'', b'', b'cartridge', b'1'], b'bad\0line'),
}
# the line the favourites' second record, no plain name, starts on
FAVORITE_SKIPPED = 20
# the encodings the wide shape gives its files by turns, and the line ends the cr_crlf shape does
WIDE = ('utf-16-le', 'utf-16-be', 'utf-32-le', 'utf-32-be')
LINE_ENDS = (b'\r\n', b'\r')

# XML files: (the root's start, its lines, its end, a bad element for the flood)
SHAPED_TEXT = 'Shaped \u00e9'.encode('utf-8')
XML_READERS = {
    'ctrlr/pad.cfg': (b'<vexoconfig version="10"><system name="default"><input>',
                      [b'<port type="P1_BUTTON1"><newseq type="standard">KEYCODE_Q</newseq></port>'], b'</input></system></vexoconfig>',
                      b'<port type="P1_NOSUCH"/>'),
    'cheat/coh1002m.xml': (b'<vexocheat version="1">',
                           [b'<cheat desc="' + SHAPED_TEXT + b'"><script state="on"><action>maincpu.pb@80000000=1</action></script></cheat>'],
                           b'</vexocheat>', b'<cheat desc="bad"><script state="on"><action>nosuch=1</action></script></cheat>'),
    'art/coh1002m/default.lay': (b'<vexolayout version="2">',
                                 [b'<view name="' + SHAPED_TEXT + b'"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen></view>'],
                                 b'</vexolayout>', b'<view name="bad"><screen index="9"/></view>'),
    'cmt/coh1002m.cmt': (b'<vexocommentfile version="1"><system name="coh1002m"><cpu tag=":maincpu">',
                         [b'<comment address="BFC00000" color="16711680" crc="12345678">' + SHAPED_TEXT + b'</comment>'],
                         b'</cpu></system></vexocommentfile>', b'<comment address="0">x</comment>'),
}
# what each says of a document it cannot read (the bad line is 3) and of the flood
XML_UNREAD_SAID = {
    'ctrlr/pad.cfg': b'Could not load controller file ctrlr/pad.cfg: line 3: ',
    'cheat/coh1002m.xml': b'cheat/coh1002m.xml(3): error parsing XML (',
    'art/coh1002m/default.lay': b"Error parsing XML file 'art/coh1002m/default.lay' at line 3 ",
    'cmt/coh1002m.cmt': b'Comment file cmt/coh1002m.cmt is damaged: line 3: ',
}
XML_FLOOD_SAID = {
    'ctrlr/pad.cfg': (b'Input: ctrlr/pad.cfg: 99995 more problems not shown',),
    'cheat/coh1002m.xml': (b'cheat/coh1002m.xml: 99995 more cheats refused, not shown',),
    'art/coh1002m/default.lay': (b'Error instantiating layout view bad of art/coh1002m/default.lay: invalid screen index 9',
                                 b'Error instantiating layout views of art/coh1002m/default.lay: 99995 more not shown'),
    'cmt/coh1002m.cmt': (b"99995 more comments of cmt/coh1002m.cmt for CPU ':maincpu' passed over, not shown",),
}
# shapes that leave an XML document unread
XML_UNREAD = ('latin1', 'nul')
# shapes that keep the Lua script from running: these run on their own
LUA_UNRUN = ('nul', 'flood')

# what the readers say of the line passed over, by reader (the line is 2)
NUL_SAID = {
    'ini': b'Warning: line 2 holds a NUL byte and is ignored',
    'cat/shaped.ini': b'cat/shaped.ini: line 2 holds a NUL byte and is ignored',
    'keymap.txt': b'Keymap: Error on line 2 of keymap.txt - the line holds a NUL byte and is ignored',
    'script.cmd': b'script.cmd: line 2 holds a NUL byte and is ignored',
    'fonts/shaped.bdf': b'fonts/shaped.bdf: line 2 holds a NUL byte and is ignored',
    'plug/shaped/plugin.json': b'Bad plugin definition file plug/shaped/plugin.json: line 2 holds a NUL byte and is ignored',
    'ui/favorites.ini': b'ui/favorites.ini: line 2 holds a NUL byte and is ignored',
}
LONG_SAID = {
    'ini': b'Warning: line 2 is longer than 4194304 bytes and is ignored',
    'cat/shaped.ini': b'cat/shaped.ini: line 2 is longer than 4194304 bytes and is ignored',
    'keymap.txt': b'Keymap: Error on line 2 of keymap.txt - the line is longer than 4096 bytes and is ignored',
    'script.cmd': b'script.cmd: line 2 is longer than 65536 bytes and is ignored',
    'fonts/shaped.bdf': b'fonts/shaped.bdf: line 2 is longer than 65536 bytes and is ignored',
    # a description past its size is refused unread
    'plug/shaped/plugin.json': b'Bad plugin definition file plug/shaped/plugin.json: it is larger than 1048576 bytes and is not read',
    'ui/favorites.ini': b'ui/favorites.ini: line 2 is longer than 4194304 bytes and is ignored',
}
FLOOD_SAID = {
    'ini': b'Warning: 99995 more problems in this file not shown',
    # and its unknown option
    'ini/coh1002m.ini': b'Warning: 99996 more problems in this file not shown',
    'cat/shaped.ini': b'cat/shaped.ini: 99995 more problems in this file not shown',
    'keymap.txt': b'Keymap: 99995 more bad lines of keymap.txt not shown',
    'script.cmd': b'script.cmd: more bad lines follow, counted and not shown',
    'fonts/shaped.bdf': b'fonts/shaped.bdf: 99995 more problems in this file not shown',
    'plug/shaped/plugin.json': b'Bad plugin definition file plug/shaped/plugin.json: 99995 more problems in this file not shown',
    'ui/favorites.ini': b'ui/favorites.ini: 99995 more problems in this file not shown',
}

LUA = r'''
local function hex(s) return (s:gsub(".", function (c) return string.format("%02x", c:byte()) end)) end
local o = manager:machine():options().entries
emu.print_error("value snapname " .. hex(o["snapname"]:value()))
emu.print_error("value input_directory " .. hex(o["input_directory"]:value()))
emu.print_error("value last_used_machine " .. hex(manager:ui():options().entries["last_used_machine"]:value()))
emu.print_error("value layout " .. tostring(manager:plugins()["layout"].start))
local shaped = manager:plugins()["shaped"]
emu.print_error("value plugin " .. (shaped and hex(shaped.description) or "none"))
emu.print_error("value lua " .. hex("LUA_TEXT"))
package.path = "./?.lua"
emu.print_error("value module " .. hex(require("shapedmod")))
emu.print_error("value dofile " .. hex(dofile("shapedmod.lua")))
for _, port in pairs(manager:machine():ioport().ports) do
  for name, field in pairs(port.fields) do
    if name == "P1 Button 1" then emu.print_error("value ctrlr " .. manager:machine():input():seq_to_tokens(field:input_seq("standard"))) end
  end
end
local target = manager:machine():render().targets[1]
local view = 0
while target:view_name(view) do emu.print_error("value view " .. hex(target:view_name(view))) view = view + 1 end
emu.register_stop(function ()
  local file = io.open("console.txt", "w")
  for _, line in ipairs(manager:machine():debugger().consolelog) do file:write(line, "\n") end
  file:close()
end)
'''


def inserted_lines(shape):
    """The lines a shape puts before a file's second line."""
    return {'nul': 1, 'long_line': 1, 'flood': 100000}.get(shape, 0)


def wide(text, turn):
    """Text in the wide shape's encoding of this turn, with its mark."""
    return ('\ufeff' + text).encode(WIDE[turn % len(WIDE)])


def shaped(shape, lines, bad, turn=0):
    """The bytes of a file of these lines in this shape; turn picks among the
    encodings and line ends a shape gives by turns."""
    lines = list(lines)
    if shape == 'nul':
        lines.insert(1, b'bad\0line')
    elif shape == 'long_line':
        lines.insert(1, b'x' * (5 << 20))
    elif shape == 'flood':
        lines[1:1] = [bad] * 100000
    if shape == 'wide':
        return wide('\r\n'.join(line.decode('latin-1') for line in lines), turn)
    end = LINE_ENDS[turn % len(LINE_ENDS)] if shape == 'cr_crlf' else b'\n'
    text = end.join(lines) + (b'' if shape == 'no_final_newline' else end)
    return (b'\xef\xbb\xbf' + text) if shape == 'utf8_bom' else text


def xml_shaped(shape, start, lines, end, bad, turn=0):
    """An XML document of these lines in this shape; a bad line is its third."""
    lines = [b'<?xml version="1.0"?>', start] + list(lines) + [end]
    inserted = {'latin1': [b'<!-- caf\xe9 -->'], 'nul': [b'<!-- bad\0line -->'], 'long_line': [b'<!--' + b'x' * (5 << 20) + b'-->'],
                'flood': [bad] * 100000}.get(shape, [])
    lines[2:2] = inserted
    if shape == 'wide':
        return wide(b'\r\n'.join(lines).decode('utf-8'), turn)
    line_end = LINE_ENDS[turn % len(LINE_ENDS)] if shape == 'cr_crlf' else b'\n'
    text = line_end.join(lines) + (b'' if shape == 'no_final_newline' else line_end)
    return (b'\xef\xbb\xbf' + text) if shape == 'utf8_bom' else text


def lua_lines():
    return [line.replace(b'LUA_TEXT', LUA_TEXT) for line in LUA.encode('utf-8').split(b'\n')]


def as_read(shape, value):
    """A value as the reader gives it: bytes as written, UTF-16 and UTF-32 as UTF-8."""
    return value.decode('latin-1').encode('utf-8') if shape == 'wide' else value


SHAPES = ('latin1', 'cr_crlf', 'utf8_bom', 'wide', 'no_final_newline', 'long_line', 'nul', 'flood')


# shapes whose INI files do not read whole, which no writer writes over
UNREAD_WHOLE = ('long_line', 'nul', 'flood')


def ini_values(path):
    """The values of an INI file the program wrote, by name."""
    with open(path, 'rb') as f:
        lines = [line.split(None, 1) for line in f.read().splitlines() if line and not line.startswith(b'#')]
    return {words[0]: words[1].strip(b'"') if len(words) == 2 else b'' for words in lines}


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

        # a plugin folder whose description is past its size: a sparse file
        os.makedirs(os.path.join(work, 'big', 'huge'))
        with open(os.path.join(work, 'big', 'huge', 'plugin.json'), 'wb') as f:
            f.truncate(1 << 30)

        def write(folder, name, data):
            os.makedirs(os.path.dirname(os.path.join(folder, name)) or folder, exist_ok=True)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
            return data

        def lua_shaped(shape, turn):
            lines = lua_lines()
            if shape == 'long_line':
                lines.insert(1, b'--' + b'x' * (5 << 20))
            return shaped('latin1' if shape in LUA_UNRUN + ('long_line',) else shape, lines, b'', turn)

        for shape in SHAPES:
            folder = os.path.join(work, shape)
            os.makedirs(os.path.join(folder, 'ini'))
            written = {}
            turn = 0
            for name, (lines, bad) in READERS.items():
                written[name] = write(folder, name, shaped(shape, lines, bad, turn))
                turn += 1
            for name, (start, body, end, bad) in XML_READERS.items():
                if name != 'ctrlr/pad.cfg' or shape not in XML_UNREAD:
                    written[name] = write(folder, name, xml_shaped(shape, start, body, end, bad, turn))
                turn += 1
            written['values.lua'] = write(folder, 'values.lua', lua_shaped(shape, turn))
            # the module the script requires and runs with dofile, in the same shape
            module_shape = 'latin1' if shape in LUA_UNRUN + ('long_line',) else shape
            write(folder, 'shapedmod.lua', shaped(module_shape, [b'return "' + LUA_TEXT + b'"'], b'', turn + 1))
            controller = ['-ctrlr', 'pad', '-ctrlrpath', 'ctrlr'] if 'ctrlr/pad.cfg' in written else []
            status, output = run(folder, ['-plugins', '-pluginspath', plugins + ';' + os.path.join(work, 'big') + ';plug', '-keymap', '-keymap_file', 'keymap.txt',
                                          '-verbose', '-debug', '-debugscript', 'script.cmd', '-autoboot_delay', '0', '-autoboot_script', 'values.lua',
                                          '-artpath', 'art', '-cheat', '-cheatpath', 'cheat', '-comment_directory', 'cmt',
                                          '-uifontprovider', 'none', '-uifont', 'shaped.bdf', '-fontpath', 'fonts', '-writeconfig'] + controller)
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
            for value in (b'lua', b'module', b'dofile'):
                if b'value ' + value + b' ' + as_read('wide' if shape == 'wide' else 'latin1', LUA_TEXT).hex().encode() not in lines:
                    fail('the Lua %s is not run as written' % value.decode())
            if shape != 'long_line' and b'value plugin ' + as_read(shape, PLUGIN_TEXT).hex().encode() not in lines:
                fail('plugin.json is not read as written')
            # the cache is written from the font once it is read
            if b'render_font::load_bdf' in output or not os.path.isfile(os.path.join(folder, 'fonts', 'shaped.bdc')):
                fail('the BDF font is not read')
            skipped = b'ui/favorites.ini: line %d: a favourite whose list, item or part is not a plain name is skipped' % (FAVORITE_SKIPPED + inserted_lines(shape))
            if lines.count(skipped) != 1 or b'ends inside a favourite' in output:
                fail('the favourites are not read as written: %r not said once' % skipped)
            # an option problem of a system INI, under the file's own heading (the flood's count leaves it unsaid)
            unknown = b'Warning: unknown option in INI: nosuch_option (line %d)' % (3 + inserted_lines(shape))
            if shape != 'flood' and (lines.count(unknown) != 1 or b'Error in command line' in output):
                fail('the system INI\'s unknown option is not said once with its line: %r' % unknown)
            if shape == 'flood' and b'script.cmd: line 2: unknown command' not in console:
                fail('the script\'s bad line does not name the script and its line')
            if b'it is larger than 1048576 bytes and is not read' not in output:
                fail('a plugin.json past its size is not refused')
            if shape in XML_UNREAD:
                for name in XML_READERS:
                    if name in written and XML_UNREAD_SAID[name] not in output:
                        fail('%s does not say %r' % (name, XML_UNREAD_SAID[name]))
                if output.count(XML_UNREAD_SAID['art/coh1002m/default.lay']) != 1:
                    fail('the layout\'s refusal is not said once')
            else:
                if b'value ctrlr KEYCODE_Q' not in lines:
                    fail('the controller file is not read')
                if b'value view ' + SHAPED_TEXT.hex().encode() not in lines:
                    fail('the layout is not read as written')
                if b'Loading cheats file from cheat/coh1002m.xml' not in lines or b'error parsing XML' in output:
                    fail('the cheat file is not read')
                # a file set aside is no longer there for the listing
                if shape != 'flood' and b' BFC00000 - ' + SHAPED_TEXT not in console:
                    fail('the comment file is not read as written')
            if shape == 'flood':
                for name, messages in XML_FLOOD_SAID.items():
                    for message in messages:
                        if lines.count(message) != 1:
                            fail('%s does not say %r once' % (name, message))
            said = {'nul': NUL_SAID, 'long_line': LONG_SAID, 'flood': FLOOD_SAID}.get(shape)
            if said:
                for name in READERS:
                    message = said[name if name in said else 'ini']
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
            # the comment file is the debugger's own, written anew at exit with
            # what it placed; one it could not read, or holding comments it
            # could not place, is kept aside as it was
            comments = written.pop('cmt/coh1002m.cmt')
            kept = [name for name in os.listdir(os.path.join(folder, 'cmt')) if name != 'coh1002m.cmt']
            if shape in XML_UNREAD + ('flood',):
                if len(kept) != 1 or open(os.path.join(folder, 'cmt', kept[0]), 'rb').read() != comments:
                    fail('the comment file is not kept aside as it was: %r' % kept)
            elif kept:
                fail('a comment file read whole is kept aside: %r' % kept)
            if shape not in XML_UNREAD:
                saved = ElementTree.parse(os.path.join(folder, 'cmt', 'coh1002m.cmt')).findall('.//comment')
                if [(c.get('crc'), (c.text or '').strip()) for c in saved] != [('12345678', SHAPED_TEXT.decode('utf-8'))]:
                    fail('the comment file is written back changed')
            # -writeconfig writes the system INI anew from what was read of
            # it, unless it did not read whole: then it is left as it is
            system_ini = written.pop('ini/coh1002m.ini')
            if shape in UNREAD_WHOLE:
                if system_ini != open(os.path.join(folder, 'ini', 'coh1002m.ini'), 'rb').read():
                    fail('-writeconfig wrote over ini/coh1002m.ini, which did not read whole')
                if b'Error replacing ini/coh1002m.ini: it does not read whole: line 2 ' not in output:
                    fail('-writeconfig does not say why ini/coh1002m.ini is left as it is')
            elif ini_values(os.path.join(folder, 'ini', 'coh1002m.ini')).get(b'input_directory') != as_read(shape, INPUT_DIR):
                fail('-writeconfig does not write ini/coh1002m.ini back with its values')
            for name, data in written.items():
                with open(os.path.join(folder, name), 'rb') as f:
                    if f.read() != data:
                        fail('%s was written back changed' % name)

            # -createconfig over the shaped vexo.ini, ui.ini and plugin.ini:
            # what does not read whole is left as it is and said, the rest
            # written again with the values read
            proc = subprocess.run([program, '-createconfig', '-inipath', '.', '-pluginspath', plugins], cwd=os.path.join(folder, 'ini'),
                                  env=env, capture_output=True, timeout=300)
            created = proc.stdout + proc.stderr
            inis = {name: written[name] for name in ('ini/vexo.ini', 'ini/ui.ini', 'ini/plugin.ini')}
            if shape in UNREAD_WHOLE:
                if proc.returncode != 3 or b'Error replacing vexo.ini: it does not read whole: line 2 ' not in created:
                    fail('-createconfig: status %d, the refusal not said: %r' % (proc.returncode, created[-600:]))
                for name, data in inis.items():
                    if open(os.path.join(folder, name), 'rb').read() != data:
                        fail('-createconfig wrote over %s, which did not read whole' % name)
            else:
                got = [ini_values(os.path.join(folder, name)).get(option) for name, option in
                       (('ini/vexo.ini', b'snapname'), ('ini/ui.ini', b'last_used_machine'), ('ini/plugin.ini', b'layout'))]
                if proc.returncode != 0 or got != [as_read(shape, SNAPNAME), as_read(shape, LAST_MACHINE), b'1']:
                    fail('-createconfig: status %d, values %r: %r' % (proc.returncode, got, created[-600:]))
            print('%s: status %d' % (shape, status))

        # what keeps a document from being read, on the empty system: a
        # controller file that does not read ends the start; a Lua script
        # with a bad line, or past its size, does not run
        def run_empty(folder, args):
            proc = subprocess.run([program, '___empty', '-sound', 'none', '-video', 'none', '-nothrottle', '-seconds_to_run', '1'] + args,
                                  cwd=folder, env=env, capture_output=True, timeout=300)
            return proc.returncode, proc.stdout + proc.stderr

        alone = []
        for shape in XML_UNREAD:
            start, body, end, bad = XML_READERS['ctrlr/pad.cfg']
            alone.append(('ctrlr_' + shape, 'ctrlr/pad.cfg', xml_shaped(shape, start, body, end, bad), ['-ctrlr', 'pad', '-ctrlrpath', 'ctrlr'],
                          lambda status: status != 0, XML_UNREAD_SAID['ctrlr/pad.cfg']))
        for shape in LUA_UNRUN:
            lines = lua_lines()
            lines.insert(1, {'nul': b'bad\0line', 'flood': b'nosuch line'}[shape])
            if shape == 'flood':
                lines[1:1] = [b'nosuch line'] * 99999
            alone.append(('lua_' + shape, 'values.lua', shaped('latin1', lines, b''), ['-autoboot_delay', '0', '-autoboot_script', 'values.lua'],
                          lambda status: status == 0, b'[LUA ERROR] loading Lua script: values.lua:2: '))
        alone.append(('lua_huge', 'values.lua', None, ['-autoboot_delay', '0', '-autoboot_script', 'values.lua'],
                      lambda status: status == 0, b'[LUA ERROR] cannot read values.lua: it is larger than 67108864 bytes'))
        for case, name, data, args, status_fits, message in alone:
            folder = os.path.join(work, case)
            if data is None:
                os.makedirs(folder)
                with open(os.path.join(folder, name), 'wb') as f:
                    f.truncate(65 << 20)
            else:
                write(folder, name, data)
            status, output = run_empty(folder, args)
            if not status_fits(status) or message not in output or b'Caught unhandled' in output or b'ERROR: AddressSanitizer' in output:
                failures.append('%s: status %d, %r not said\n%s' % (case, status, message, output[-3000:].decode('utf-8', 'replace')))
            if data is not None and open(os.path.join(folder, name), 'rb').read() != data:
                failures.append('%s: %s was written back changed' % (case, name))
            print('%s: status %d' % (case, status))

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
