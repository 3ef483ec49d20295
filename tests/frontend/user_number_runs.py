#!/usr/bin/env python3
"""Numbers a user writes outside the options, through the program as a user
runs it on the ZN test set: one run reads the same hostile numbers (fractions,
"5x", "0x10", 2^31, 2^32+3, -2^31-1, 1e30, nan, inf, "", blanks) from the
configuration file's screen and mixer settings and from a script's option values and
properties, with a layout whose element lies far off the screen.

Each number outside what its reader takes is refused and said: a cfg value
with the file and the line, and never saved back; a script's value as a Lua
error naming what the script gave, a socket's port that is not one whole
number from 1 to 65535 by the file's name. The far-off element makes every snapshot
larger than a snapshot may be: the final snapshot and the script's pixels
say so, and the run ends with status 0 and its cfg and NVRAM written.
  user_number_runs.py PROGRAM TEST_BIOS LSAN_SUPP"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'vexo', 'drivers', 'zn', 'boot'))
import boot_support  # noqa: E402

HOSTILE = ('1.5', '5x', '0x10', '2147483648', '4294967299', '-2147483649', '1e30', '1e39', 'nan', 'inf', '', '  ')

# attribute, its range as the refusal says it, values it takes
SCREEN = (
    ('brightness', 'a value from 0.1 to 2.0', ('0.1', '2.0')),
    ('contrast', 'a value from 0.1 to 2.0', ('1.5',)),
    ('gamma', 'a value from 0.1 to 3.0', ('3.0',)),
    ('hstretch', 'a value from 0.5 to 1.5', ('0.5',)),
    ('vstretch', 'a value from 0.5 to 1.5', ('1.5',)),
    ('hoffset', 'a value from -0.5 to 0.5', ('-0.5',)),
    ('voffset', 'a value from -0.5 to 0.5', ('0.25',)),
)
# the last value each attribute takes, as the saved file holds it
SAVED = {'brightness': '2.000000', 'contrast': '1.500000', 'gamma': '3.000000', 'hstretch': '0.500000',
         'vstretch': '1.500000', 'hoffset': '-0.500000', 'voffset': '0.250000'}

LAYOUT = '''<?xml version="1.0"?>
<vexolayout version="2">
  <element name="dot"><rect><color red="1" green="1" blue="1"/></rect></element>
  <view name="Far">
    <screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen>
    <element ref="dot"><bounds x="100000" y="0" width="1" height="1"/></element>
  </view>
</vexolayout>
'''

# the hostile numbers as a script writes them: each as a Lua number where it
# is one, and as text
LUA_VALUES = ('1.5', '2147483648', '4294967299', '-2147483649', '1e30', '0/0', 'math.huge', '"5x"', '"0x10"', '""', '"  "')
SCRIPT = '''
local machine = manager:machine()
local video, sound, options = machine:video(), machine:sound(), machine:options()
emu.print_error("pixels: " .. select(2, pcall(function () return video:pixels() end)))
local function try(name, set)
  for _, text in ipairs({ %s }) do
    local value = load("return " .. text)()
    local ok, err = pcall(set, value)
    emu.print_error(("%%s = %%s: %%s"):format(name, text, ok and "taken" or err))
  end
end
try("frameskip", function (v) video.frameskip = v end)
try("attenuation", function (v) sound.attenuation = v end)
try("throttle_rate", function (v) video.throttle_rate = v end)
try("view", function (v) machine:render().targets[1].view = v end)
try("output", function (v) machine:outputs():set_value("lamp", v) end)
for _, name in ipairs({ "samplerate", "frameskip", "http_port", "speed", "brightness" }) do
  try("option " .. name, function (v) options.entries[name]:value(v) end)
end
for _, port in ipairs({ "111214", "0x50", "80x", "0", "" }) do
  local err = emu.file("r"):open("socket.127.0.0.1:" .. port)
  emu.print_error(("socket port %%s: %%s"):format(port, tostring(err)))
end
emu.print_error(("kept: %%d %%d %%g %%d %%s %%s"):format(video.frameskip, sound.attenuation, video.throttle_rate,
    machine:outputs():get_value("lamp"), options.entries.samplerate:value(), options.entries.speed:value()))
''' % ', '.join(repr(v) for v in LUA_VALUES)


def lua_results():
    """{(name, value as written): what the script is to be told}: "taken", or
    a message naming the value as the script gave it"""
    shown = {'1e30': '1e+30', '0/0': '-nan', 'math.huge': 'inf'}
    results = {}
    for value in LUA_VALUES:
        given = shown.get(value, value)
        text = value.startswith('"')
        integral = re.fullmatch(r'-?\d+', value) is not None
        for name, expected in (('frameskip', 'integer from -2147483648 to 2147483647'),
                               ('attenuation', 'integer from -2147483648 to 2147483647'),
                               ('view', 'integer from -2147483648 to 2147483647')):
            results[(name, value)] = 'bad value for property %s (%s expected, got %s)' % (name, expected, given)
        results[('output', value)] = 'bad argument #3 (integer from -2147483648 to 2147483647 expected, got %s)' % given
        if text:
            results[('throttle_rate', value)] = 'bad value for property throttle_rate (number expected, got %s)' % given
        elif value in ('-2147483649', '0/0', 'math.huge'):
            results[('throttle_rate', value)] = 'bad value for property throttle_rate (number above 0 expected, got %s)' % given
        else:
            results[('throttle_rate', value)] = 'taken'
        # an integer option takes Lua integers, a float option numbers and
        # text Lua reads as one; other kinds are no value of the option's
        wrong = 'Cannot set option to wrong type'
        for name in ("samplerate", "frameskip", "http_port"):
            results[('option ' + name, value)] = \
                ('Error: option %s expects an integer, not "%s"' % (name, given)) if integral else wrong
        for name, range_text in (('speed', 'a value from 0.01 to 100'), ('brightness', 'a value from 0.1 to 2.0')):
            if value == '1.5':
                results[('option ' + name, value)] = 'taken'
            elif value in ('"5x"', '""', '"  "'):
                results[('option ' + name, value)] = wrong
            else:
                number = given.strip('"') not in ('-nan', 'inf', '0x10')
                results[('option ' + name, value)] = 'Error: option %s expects %s, not "%s"' \
                    % (name, range_text if number else 'a number', given.strip('"'))
    return results


def reads_as_float(value):
    """whether the whole text is one decimal number a float holds"""
    if not re.fullmatch(r'\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*', value):
        return False
    return abs(float(value)) < 3.4e38


def screen_lines():
    """the cfg's screen elements, one a line from line 5, and what each
    refused value is said as ({line: message})"""
    lines, said = [], {}
    for name, range_text, good in SCREEN:
        low, high = (float(bound) for bound in range_text.split()[3::2])
        for value in HOSTILE:
            line = 5 + len(lines)
            lines.append('<screen index="0" %s="%s" />' % (name, value))
            number = reads_as_float(value)
            if number and low <= float(value) <= high:
                continue
            said[line] = 'Configuration file cfg/coh1002m.cfg: line %d: screen 0 %s expects %s, not "%s"; it is passed over' \
                % (line, name, range_text if number else 'a number', value)
        lines.extend('<screen index="0" %s="%s" />' % (name, value) for value in good)
    # an index read in part would give screen 0 what another line says
    for value, problem in (('0.5', 'has text after its number'), ('0x', 'is not a number'),
                           ('99999999999', 'does not fit a signed 32-bit number')):
        said[5 + len(lines)] = 'Configuration file cfg/coh1002m.cfg: line %d: screen index="%s" %s; it is passed over' \
            % (5 + len(lines), value, problem)
        lines.append('<screen index="%s" brightness="1.2" />' % value)
    lines += ['</video>', '<mixer>']
    for value in HOSTILE + ('2.0', '0.5'):
        line = 5 + len(lines)
        lines.append('<channel index="0" newvol="%s" />' % value)
        number = reads_as_float(value)
        if not (number and 0 <= float(value) <= 2):
            said[line] = 'Configuration file cfg/coh1002m.cfg: line %d: mixer channel 0 newvol expects %s, not "%s"; it is passed over' \
                % (line, 'a value from 0 to 2.0' if number else 'a number', value)
    said[5 + len(lines)] = 'Configuration file cfg/coh1002m.cfg: line %d: mixer channel index="0junk" has text after its number; it is passed over' \
        % (5 + len(lines))
    lines.append('<channel index="0junk" newvol="1.5" />')
    lines += ['</mixer>', '<counters>']
    said[5 + len(lines)] = 'Configuration file cfg/coh1002m.cfg: line %d: coins number="5x" has text after its number; it is passed over' \
        % (5 + len(lines))
    lines += ['<coins index="0" number="5x" />', '</counters>']
    return lines, said


def main(argv):
    program, bios, supp = argv[1:4]
    program = os.path.abspath(program)
    failures = []
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    with tempfile.TemporaryDirectory(prefix='user_numbers') as work:
        env.update(HOME=work, SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy',
                   LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
        with open(bios, 'rb') as f:
            boot_support.make_set(work, 'coh1002m', {'m534002c-61.ic353': f.read(), 'mg01.ic652': boot_support.KEY})
        os.makedirs(os.path.join(work, 'art', 'coh1002m'))
        with open(os.path.join(work, 'art', 'coh1002m', 'default.lay'), 'w') as f:
            f.write(LAYOUT)
        lines, said = screen_lines()
        os.makedirs(os.path.join(work, 'cfg'))
        with open(os.path.join(work, 'cfg', 'coh1002m.cfg'), 'w') as f:
            f.write('<?xml version="1.0"?>\n<vexoconfig version="10">\n    <system name="coh1002m">\n        <video>\n')
            f.write(''.join('%s\n' % line for line in lines))
            f.write('    </system>\n</vexoconfig>\n')
        with open(os.path.join(work, 'script.lua'), 'w') as f:
            f.write(SCRIPT)

        run = subprocess.run([program, 'coh1002m', '-rompath', 'roms', '-artpath', 'art', '-sound', 'none', '-video', 'none',
                              '-nothrottle', '-seconds_to_run', '1', '-autoboot_delay', '0', '-autoboot_script', 'script.lua'],
                             cwd=work, env=env, capture_output=True, text=True, errors='replace', timeout=300)
        text = run.stdout + run.stderr
        shown = set(text.splitlines())
        if run.returncode != 0:
            failures.append('status %d: %s' % (run.returncode, text[-3000:]))
        for saved in (('nvram', 'coh1002m', 'at28c16'), ('cfg', 'coh1002m.cfg')):
            if not os.path.isfile(os.path.join(work, *saved)):
                failures.append('no %s written at exit' % os.path.join(*saved))
        if os.path.exists(os.path.join(work, 'snap', 'coh1002m', 'final.png')):
            failures.append('a final snapshot larger than a snapshot may be was written')
        too_large = r'the view asks for a picture of \d+ x 240 pixels, and a snapshot is at most 16384 x 16384'
        if not re.search(r'^Could not write snapshot: Error writing snap/coh1002m/final\.png: ' + too_large + '$', text, re.M):
            failures.append('the final snapshot did not say the view is too large: %s' % text[-3000:])
        if not re.search(r'^pixels: ' + too_large + '$', text, re.M):
            failures.append('video:pixels() did not say the view is too large: %s' % text[-3000:])

        for line, message in sorted(said.items()):
            if message not in shown:
                failures.append('not said: %s' % message)
        taken = [l for l in text.splitlines() if l.startswith('Configuration file cfg/coh1002m.cfg: ')]
        if len(taken) != len(said):
            failures.append('%d cfg refusals said, %d expected' % (len(taken), len(said)))
        with open(os.path.join(work, 'cfg', 'coh1002m.cfg'), errors='replace') as f:
            written = f.read()
        screen = re.search(r'<screen index="0"([^/]*)/>', written)
        kept = dict(re.findall(r'(\w+)="([^"]*)"', screen.group(1))) if screen else {}
        if kept != SAVED:
            failures.append('saved back %s, where %s was left: %s' % (kept, SAVED, written))
        if not re.search(r'<channel index="0" newvol="0\.500000" />', written) or written.count('<channel ') != 1:
            failures.append('the mixer saved back other than the last value it took: %s' % written)
        told = dict(((m.group(1), m.group(2)), m.group(3))
                    for m in re.finditer(r'^(\w+(?: \w+)?) = (.+?): (.*)$', text, re.M))
        for key, expected in lua_results().items():
            if told.get(key) != expected:
                failures.append('%s = %s: the script was told %r, not %r' % (key[0], key[1], told.get(key), expected))
        for port in ('111214', '0x50', '80x', '0', ''):
            if 'socket port %s: invalid_access' % port not in shown \
                    or 'socket.127.0.0.1:%s: the port is not a whole number from 1 to 65535' % port not in shown:
                failures.append('socket port %s was not refused by name: %s' % (port, [l for l in text.splitlines() if 'socket' in l]))
        # what was refused changed nothing; the clamped throttle rate aside
        if 'kept: 0 0 1000 0 48000 1.5' not in shown:
            failures.append('refused values were kept: %s' % [l for l in text.splitlines() if l.startswith('kept: ')])
        print('one run: status %d, %d cfg refusals, %d script values' % (run.returncode, len(taken), len(told)))

    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
