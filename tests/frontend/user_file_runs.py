#!/usr/bin/env python3
"""Files, values and scripts a user gives, each with one hostile value,
through the program as a user runs it on the ZN test set: none may end the
run through the last-resort handler or a signal, and each says what it met.

One run reads them all: an INI chain whose second folder holds a folder
named vexo.ini (said, and the archive standing for that folder read next,
ahead of the third folder: its artpath and cheatpath applied), a FIFO named
horizont.ini, a layout path that is a folder (said, and its view read from
the archive standing for the system's folder), a
cheat whose output format asks for a field of 999,999,999 characters, a
script that gives load a changed compiled chunk, and a debugger script that
sources a folder, a FIFO no program writes and an empty file, and loads a
folder and the FIFO. The run ends with
status 0 and its settings written. A folder given to -debugscript stops the
start with its message and status 3. A trusted script that fills the
address space under a limit gets "not enough memory" and the run ends with
status 0 and its settings written (not under the sanitizers, whose shadow
memory no address-space limit leaves room for).
  user_file_runs.py PROGRAM TEST_BIOS LSAN_SUPP SANITIZED"""
import os
import resource
import subprocess
import sys
import tempfile
import zipfile

CHEAT = '''<?xml version="1.0"?>
<vexocheat version="1">
  <cheat desc="wide">
    <script state="on">
      <output format="%999999999d"><argument>1</argument></output>
    </script>
  </cheat>
</vexocheat>
'''

ZIPPED_LAYOUT = ('<vexolayout version="2"><view name="Zipped"><screen index="0">'
                 '<bounds x="0" y="0" width="4" height="3"/></screen></view></vexolayout>\n')

# each line it prints is checked; the console's lines are written at the end
SCRIPT = '''
local d = string.dump(function () return 1 end)
local changed = d:sub(1, 20) .. string.char((d:byte(21) + 1) % 256) .. d:sub(22)
emu.print_error("load: " .. tostring(select(2, load(changed))))
emu.print_error("load b: " .. tostring(select(2, pcall(load, changed, "x", "b"))))
emu.print_error("load text: " .. tostring(load("return 2")()))
emu.print_error("view: " .. tostring(manager:machine():render().targets[1]:view_name(0)))
emu.register_stop(function ()
  local file = io.open("console.txt", "w")
  for _, line in ipairs(manager:machine():debugger().consolelog) do file:write(line, "\\n") end
  file:close()
end)
'''

# holds all it can take, in smaller and smaller strings (long enough not to be shared)
FILL = '''
held = {}
local size = 2^24
while size >= 64 do
  pcall(function () while true do held[#held + 1] = string.rep("x", size) end end)
  size = size // 2
end
emu.print_error("filled")
'''
# the address space the program holds once it runs a script
SIZE = '''
for line in io.lines("/proc/self/status") do
  local size = line:match("^VmSize:%s*(%d+) kB")
  if size then emu.print_error("size: " .. size) end
end
manager:machine():exit()
'''
# what the limit leaves the script to fill
FILL_BYTES = 768 << 20

EXPECTED = (
    'ini2/vexo.ini is a folder, not an INI file',
    'Could not read ini1/horizont.ini: not a regular file (a FIFO)',
    'art/coh1002m/default.lay is a folder, not a layout file',
    'cheat/coh1002m.xml(5): field width or precision over 1023 in format "%999999999d"',
    "load: attempt to load a binary chunk (mode is 't')",
    "load b: bad argument #3 to 'load' (binary chunks are not loaded (mode 'b'))",
    'load text: 2',
    'view: Zipped',
)
CONSOLE = (
    "Cannot open command file 'dd': a folder",
    "Error opening file 'dd': a folder",
    "Cannot open command file 'ff': a FIFO",
    "Error opening file 'ff': a FIFO",
    'after',
)


def main(argv):
    program, bios, supp, sanitized = argv[1:5]
    program = os.path.abspath(program)
    sanitized = sanitized not in ('', '0', 'OFF', 'FALSE')
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy', QT_QPA_PLATFORM='offscreen',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
    failures = []

    def run(folder, args, limit=None):
        def limited():
            if limit:
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        proc = subprocess.run([program, 'coh1002m', '-rompath', '../roms', '-sound', 'none', '-video', 'none', '-nothrottle',
                               '-seconds_to_run', '1'] + args, cwd=folder, env=env, capture_output=True, text=True,
                              errors='replace', timeout=300, preexec_fn=limited)
        return proc.returncode, proc.stdout + proc.stderr

    def judge(name, folder, status, output, wanted_status=0):
        if status != wanted_status:
            failures.append('%s: status %d, not %d: %s' % (name, status, wanted_status, output[-2000:]))
        if 'Caught unhandled' in output:
            failures.append('%s: the last-resort handler ended it: %s' % (name, output[-2000:]))
        if wanted_status == 0 and not os.path.isfile(os.path.join(folder, 'cfg', 'coh1002m.cfg')):
            failures.append('%s: no settings written' % name)

    with tempfile.TemporaryDirectory(prefix='user_files') as work:
        os.mkdir(os.path.join(work, 'roms'))
        with zipfile.ZipFile(os.path.join(work, 'roms', 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')

        folder = os.path.join(work, 'files')
        for path in ('ini1', 'ini2/vexo.ini', 'ini3', 'art/coh1002m/default.lay', 'cheat', 'dd'):
            os.makedirs(os.path.join(folder, path))
        os.mkfifo(os.path.join(folder, 'ini1', 'horizont.ini'))
        os.mkfifo(os.path.join(folder, 'ff'))
        with zipfile.ZipFile(os.path.join(folder, 'ini2.zip'), 'w') as zipped:
            zipped.writestr('vexo.ini', 'artpath art\ncheatpath cheat\n')
        with zipfile.ZipFile(os.path.join(folder, 'art', 'coh1002m.zip'), 'w') as zipped:
            zipped.writestr('default.lay', ZIPPED_LAYOUT)
        files = {'ini3/vexo.ini': 'artpath nowhere\ncheatpath nowhere\n', 'cheat/coh1002m.xml': CHEAT, 'empty': '', 'script.lua': SCRIPT,
                 'debug.cmd': 'source dd\nsource ff\nsource empty\nload dd,0\nload ff,0\nprintf "after"\ngo\n'}
        for path, text in files.items():
            with open(os.path.join(folder, path), 'w') as f:
                f.write(text)
        status, output = run(folder, ['-inipath', 'ini1;ini2;ini3', '-cheat', '-debug', '-debugscript', 'debug.cmd',
                                      '-autoboot_delay', '0', '-autoboot_script', 'script.lua'])
        judge('files', folder, status, output)
        lines = output.splitlines()
        for line in EXPECTED:
            if line not in lines:
                failures.append('files: no %r line in: %s' % (line, output[-3000:]))
        console_path = os.path.join(folder, 'console.txt')
        console = open(console_path, errors='replace').read().splitlines() if os.path.isfile(console_path) else []
        for line in CONSOLE:
            if line not in console:
                failures.append('files: no %r in the console: %s' % (line, console))
        print('files: status %d' % status)

        status, output = run(folder, ['-debug', '-debugscript', 'dd'])
        judge('debugscript_folder', folder, status, output, 3)
        if "Fatal error: Cannot open command file 'dd': a folder" not in output.splitlines():
            failures.append('debugscript_folder: no message naming the folder: %s' % output[-2000:])
        print('debugscript_folder: status %d' % status)

        if sanitized:
            print('out_of_memory: skipped, the sanitizers take more address space than any limit leaves')
        else:
            folder = os.path.join(work, 'memory')
            os.mkdir(folder)
            for name, text in (('fill.lua', FILL), ('size.lua', SIZE)):
                with open(os.path.join(folder, name), 'w') as f:
                    f.write(text)
            _, output = run(folder, ['-autoboot_delay', '0', '-autoboot_script', 'size.lua'])
            sizes = [int(line[6:]) for line in output.splitlines() if line.startswith('size: ')]
            if not sizes:
                failures.append('out_of_memory: the program did not say its size: %s' % output[-2000:])
                sizes = [4 << 20]
            status, output = run(folder, ['-autoboot_delay', '0', '-autoboot_script', 'fill.lua'], limit=(sizes[0] << 10) + FILL_BYTES)
            judge('out_of_memory', folder, status, output)
            if 'filled' not in output.splitlines():
                failures.append('out_of_memory: the script did not go on after its memory ran out: %s' % output[-2000:])
            print('out_of_memory: status %d' % status)

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all user file runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
