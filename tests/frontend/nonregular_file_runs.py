#!/usr/bin/env python3
"""Things that are not a regular file where a user names one, and writers
under a file-size limit, through the program as a user runs it on the ZN
test set.

names: a FIFO, a character device (made with mknod in the run's own folder;
those rows are skipped, saying so, when that is not permitted), a folder, a
link in a loop and a dangling link, given to every file option that opens a
file and to the debugger's and a script's file commands, on the empty
system where the front-end opens the file and on coh1002m where the system
does. Each run ends by itself (or SIGTERM ends it within a second), says
what the thing is where it refuses it, and leaves it as it was. Beside
them a script moves the program's ground (TMPDIR, the working folder).

limit: the writers under a file-size limit (the front-end's on the empty
system): the run is not ended by SIGXFSZ, each says "File too large", and no
temporary file is left.
  nonregular_file_runs.py names|limit PROGRAM TEST_BIOS LSAN_SUPP"""
import concurrent.futures
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zipfile

KINDS = ('fifo', 'device', 'folder', 'loop', 'dangling')
# what a refusal of each kind says
SAYS = {
    'fifo': ('FIFO',),
    'device': ('device',),
    'folder': ('folder', 'Is a directory'),
    'loop': ('Too many levels of symbolic links',),
    'dangling': ('No such file or directory',),
}
# a run that has not ended by then waits on something, the debugger on its
# user among them: SIGTERM must end it within a second
DEADLINE = 40

# The file each run names is THING in its folder. A row: the arguments, and
# the kinds whose refusal it must say: a writer makes the file a dangling
# link names, and the debugger's commands, the WAV writer and a debugger
# script take a device as the user's choice (/dev/null, /dev/full).
ALL = set(KINDS)
WRITER = ALL - {'dangling'}
OPTIONS = (
    ('record', ['-record', '{thing}'], WRITER),
    ('playback', ['-playback', '{thing}'], ALL),
    ('mngwrite', ['-mngwrite', '{thing}'], WRITER),
    ('aviwrite', ['-aviwrite', '{thing}'], WRITER),
    ('wavwrite', ['-wavwrite', '{thing}'], WRITER - {'device'}),
    ('final_snapshot', ['-snapshot_directory', '{run}/snap'], WRITER),
    ('keymap_file', ['-keymap', '-keymap_file', '{thing}'], ALL),
    # a name found nowhere may be a font family the host does not have
    ('uifont', ['-uifont', '{thing}'], ALL - {'dangling'}),
    # a missing script is said by its load status alone
    ('autoboot_script', ['-autoboot_delay', '0', '-autoboot_script', '{thing}'], ALL - {'dangling'}),
    ('debugscript', ['-debug', '-debugscript', '{thing}'], ALL - {'device'}),
    ('cfg', ['-cfg_directory', '{run}/cfg'], ALL - {'dangling'}),
    # a plugin's init.lua, which the shipped boot.lua runs with dofile
    ('plugin', ['-pluginspath', '{run}/plugins', '-plugin', 'probe'], ALL),
    # a folder is what -romident looks into
    ('romident', ['-romident', '{thing}'], ALL - {'folder'}),
    # the load alone: the exit writes none
    ('nvram', ['-nvram_directory', '{run}/nvram', '-nonvram_save'], ALL - {'dangling'}),
    # the system's own INI file; one found nowhere is quiet
    ('ini', ['-inipath', '{run}'], ALL - {'dangling'}),
)
# where the thing stands for the rows that name a folder
PLACES = {'final_snapshot': 'snap/coh1002m/final.png', 'cfg': 'cfg/coh1002m.cfg', 'plugin': 'plugins/probe/init.lua',
          'nvram': 'nvram/coh1002m/at28c16', 'ini': 'coh1002m.ini'}
PLUGIN_JSON = '{"plugin": {"name": "probe", "description": "a probe", "version": "1", "author": "test", "type": "plugin"}}'
BOOT_LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'plugins', 'boot.lua')
# the rows (of both tables) whose files the front-end opens alike on the
# empty system; the others' only a system that runs opens (its sound, its
# screen's last frame, its settings and NVRAM, its states, its memory for
# the debugger's commands), and a verb's on the system it names
FRONT_END = {'record', 'playback', 'mngwrite', 'aviwrite', 'keymap_file', 'uifont', 'autoboot_script', 'debugscript', 'script',
             'plugin'}


def system_of(name):
    if name == 'romident':
        return None
    return '___empty' if name in FRONT_END else 'coh1002m'

DEBUG_COMMANDS = ('save {thing},0,10', 'dump {thing},0,10', 'dasm {thing},0,10', 'trace {thing}', 'trace off',
                  'memdump {thing}', 'load {thing},0', 'dumpkbd {thing}')
# the commands that open the file, each saying so on the console
DEBUG_OPENS = 7
SCRIPT = '''
local thing = "{thing}"
local function try(what, f)
  local ok, result, message = pcall(f)
  emu.print_error(what .. ": " .. tostring(ok and (message or result) or result):gsub("\\n", " "))
end
try("open r", function () return io.open(thing, "r") end)
try("lines", function () return io.lines(thing) end)
try("input", function () return io.input(thing) end)
try("dofile", function () return dofile(thing) end)
try("loadfile", function () return loadfile(thing) end)
package.path = thing:match("^(.*)/") .. "/?"
try("require", function () return require("thing") end)
try("emu.file", function () return emu.file("", "r"):open(thing) end)
local sqlite3 = require("lsqlite3")
try("sqlite open", function () local db, code, message = sqlite3.open(thing) return db and "opened" or message end)
local memory = sqlite3.open_memory()
try("sqlite attach", function () memory:exec("attach database '" .. thing .. "' as x") return memory:errmsg() end)
-- a database whose journal is another of the kind
local db = sqlite3.open(thing:match("^(.*)/") .. "/journaled.db")
try("sqlite journal", function () db:exec("create table t (v); insert into t values (1)") return db:errmsg() end)
try("open w", function () return io.open(thing, "w") end)
try("open a", function () return io.open(thing, "a") end)
try("output", function () return io.output(thing) end)
manager:machine():exit()
'''
# the readers say a dangling link; a writer makes the file it names; a
# module found nowhere is said as the names looked at
SCRIPT_CALLS = (('open r', ALL), ('lines', ALL), ('input', ALL), ('open w', WRITER), ('open a', WRITER), ('output', WRITER),
                ('dofile', ALL), ('loadfile', ALL), ('require', ALL - {'dangling'}), ('emu.file', ALL - {'dangling'}),
                ('sqlite open', ALL - {'dangling'}), ('sqlite attach', ALL - {'dangling'}), ('sqlite journal', ALL - {'dangling'}))


def make(kind, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind == 'fifo':
        os.mkfifo(path)
    elif kind == 'device':
        os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 3))
    elif kind == 'folder':
        os.mkdir(path)
        with open(os.path.join(path, 'kept'), 'w') as f:
            f.write('kept')
    elif kind == 'loop':
        os.symlink(os.path.basename(path), path)
    else:
        os.symlink('nowhere', path)


def state(path):
    """What is at path, as the tests compare it."""
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return ('link', os.readlink(path))
    if stat.S_ISDIR(info.st_mode):
        return ('folder', sorted(os.listdir(path)))
    return (stat.S_IFMT(info.st_mode), info.st_rdev)


def workers():
    """half the cores this process may run on (a CPU set given to the whole
    test run counts, not the machine's), from 2 to 8"""
    return max(2, min(8, len(os.sched_getaffinity(0)) // 2))


def device_permitted(work):
    probe = os.path.join(work, 'probe')
    try:
        os.mknod(probe, stat.S_IFCHR | 0o600, os.makedev(1, 3))
    except OSError:
        return False
    os.remove(probe)
    return True


class Runner:
    def __init__(self, program, env, work):
        self.program, self.env, self.work = program, env, work

    def run(self, folder, args, limit=None, system='coh1002m', env=None):
        """status, output and whether SIGTERM was needed, None when even that failed"""
        def limited():
            if limit:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        command = [self.program] + ([system] if system else []) + ['-rompath', os.path.join(self.work, 'roms'), '-sound', 'none',
                   '-video', 'none', '-nothrottle', '-seconds_to_run', '1'] + args
        proc = subprocess.Popen(command, cwd=folder, env=dict(self.env, **(env or {})), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                preexec_fn=limited)
        try:
            output, _ = proc.communicate(timeout=DEADLINE)
            return proc.returncode, output.decode(errors='replace'), False
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGTERM)
        try:
            output, _ = proc.communicate(timeout=1)
            return proc.returncode, output.decode(errors='replace'), True
        except subprocess.TimeoutExpired:
            proc.kill()
            output, _ = proc.communicate()
            return None, output.decode(errors='replace'), True


def names(runner, work, kinds):
    cases = []
    for kind in kinds:
        for name, args, said in OPTIONS:
            cases.append((name, kind, args, said, None))
        cases.append(('debugger', kind, ['-debug', '-debugscript', '{run}/commands.cmd'], ALL - {'device', 'dangling'}, 'debug'))
        cases.append(('script', kind, ['-autoboot_delay', '0', '-autoboot_script', '{run}/script.lua'], ALL, 'script'))

    def one(case):
        name, kind, args, said, commands = case
        run = os.path.join(work, '%s_%s' % (name, kind))
        os.mkdir(run)
        thing = os.path.join(run, PLACES.get(name, 'thing'))
        make(kind, thing)
        if name == 'plugin':
            shutil.copy(BOOT_LUA, os.path.join(run, 'plugins'))
            with open(os.path.join(run, 'plugins', 'probe', 'plugin.json'), 'w') as f:
                f.write(PLUGIN_JSON)
        before = state(thing)
        if commands == 'debug':
            with open(os.path.join(run, 'commands.cmd'), 'w') as f:
                f.write('\n'.join(c.format(thing='"%s"' % thing) for c in DEBUG_COMMANDS) + '\ngo\n')
            with open(os.path.join(run, 'console.lua'), 'w') as f:
                f.write('emu.register_stop(function () local f = io.open("console.txt", "w") '
                        'for _, l in ipairs(manager:machine():debugger().consolelog) do f:write(l, "\\n") end f:close() end)\n')
            args = args + ['-autoboot_delay', '0', '-autoboot_script', os.path.join(run, 'console.lua')]
        elif commands == 'script':
            make(kind, os.path.join(run, 'journaled.db-journal'))
            with open(os.path.join(run, 'script.lua'), 'w') as f:
                f.write(SCRIPT.replace('{thing}', thing))
        args = [a.format(thing=thing, run=run) for a in args]
        status, output, signalled = runner.run(run, args, system=system_of(name))
        problems = []
        label = '%s %s' % (name, kind)
        if status is None:
            problems.append('%s: still running a second after SIGTERM' % label)
        elif status < 0 or status > 128 or 'Caught unhandled' in output:
            problems.append('%s: ended by a signal or the last-resort handler (status %d): %s' % (label, status, output[-1500:]))
        # a refused open is said once, never again as a write that ran out of room
        if 'No space left on device' in output:
            problems.append('%s: a second, wrong reason said: %s' % (label, output[-1500:]))
        after = state(thing) if os.path.lexists(thing) else None
        if after != before:
            problems.append('%s: the %s is now %r, was %r' % (label, kind, after, before))
        if kind in said:
            text = output
            if commands == 'debug':
                path = os.path.join(run, 'console.txt')
                text = open(path, errors='replace').read() if os.path.isfile(path) else ''
                refusals = [l for l in text.splitlines() if l.startswith("Error opening file '%s'" % thing)]
                if len(refusals) < DEBUG_OPENS or not all(any(w in l for w in SAYS[kind]) for l in refusals):
                    problems.append('%s: not every command said what the %s is: %s' % (label, kind, text[-1500:]))
            elif commands == 'script':
                for call, kinds in SCRIPT_CALLS:
                    if kind not in kinds:
                        continue
                    lines = [l for l in text.splitlines() if l.startswith(call + ': ')]
                    # the file layer's reader says it on a line of its own, its result is the error's name
                    if call == 'emu.file':
                        lines = [l for l in text.splitlines() if l.startswith(('Could not read ' + thing, thing + ' is a folder'))]
                    if not lines or not any(w in lines[0] for w in SAYS[kind]):
                        problems.append('%s: %s did not say what the %s is: %s' % (label, call, kind, lines or output[-1500:]))
            elif not any(w in text for w in SAYS[kind]):
                problems.append('%s: nothing said of the %s: %s' % (label, kind, output[-1500:]))
        return label, status, problems

    failures = []
    with concurrent.futures.ThreadPoolExecutor(workers()) as pool:
        for label, status, problems in pool.map(one, cases):
            print('%s: status %s' % (label, status))
            failures += problems
    return failures


# A script moving the program's ground: temporary files go where TMPDIR
# says (with it gone, an unnamed one cannot be made, where the host's own
# folder would take it), databases named as long as the host takes are
# written, and a working folder it moves to is left when its call ends, so
# the exit's settings land where the run started.
GROUND_SCRIPT = '''
local lfs = require("lfs")
local name = os.tmpname()
emu.print_error("tmpname " .. name)
os.remove(name)
lfs.rmdir(os.getenv("TMPDIR"))
emu.print_error("tmpfile " .. tostring(select(2, io.tmpfile())))
-- databases named as long as the host takes: their journals are made, and
-- a path SQLite takes no longer is refused, making nothing
local sqlite3 = require("lsqlite3")
for _, name in ipairs({ ("d"):rep(250), ("e"):rep(255) }) do
  local db = sqlite3.open(name)
  emu.print_error("long " .. #name .. ": " .. tostring(db and db:exec("create table t (v); insert into t values (1)")))
  if db then db:close() end
end
local deep = ("f"):rep(200)
for _ = 1, 20 do deep = deep .. "/" .. ("f"):rep(200) end
emu.print_error("deep: " .. tostring(select(3, sqlite3.open(deep .. ".db"))))
lfs.mkdir("moved")
lfs.chdir("moved")
'''


def ground(runner, work):
    run = os.path.join(work, 'ground')
    os.makedirs(os.path.join(run, 'tmp'))
    with open(os.path.join(run, 'ground.lua'), 'w') as f:
        f.write(GROUND_SCRIPT)
    status, output, signalled = runner.run(run, ['-autoboot_delay', '0', '-autoboot_script', 'ground.lua'], system='___empty',
                                           env={'TMPDIR': os.path.join(run, 'tmp')})
    print('ground: status %s' % status)
    problems = []
    if status != 0:
        problems.append('ground: status %s: %s' % (status, output[-1500:]))
    if 'tmpname %s/lua_' % os.path.join(run, 'tmp') not in output:
        problems.append('ground: os.tmpname is not in TMPDIR: %s' % output[-1500:])
    if 'tmpfile No such file or directory' not in output:
        problems.append('ground: io.tmpfile did not go to TMPDIR: %s' % output[-1500:])
    for length in (250, 255):
        if 'long %d: 0' % length not in output:
            problems.append('ground: a database named in %d bytes is not written: %s' % (length, output[-1500:]))
    if 'deep: unable to open database file (the name is longer than' not in output:
        problems.append('ground: a path past what SQLite takes is not refused as such: %s' % output[-1500:])
    left = sorted(set(os.listdir(run)) - {'cfg', 'snap', 'moved', 'tmp', 'ground.lua', 'd' * 250, 'e' * 255})
    if left:
        problems.append('ground: left in the folder: %s' % left)
    if not os.path.isfile(os.path.join(run, 'cfg', 'default.cfg')) or os.path.exists(os.path.join(run, 'moved', 'cfg')):
        problems.append('ground: the settings followed the script to its folder: %s' % sorted(os.listdir(run)))
    return problems


# the writers of one run each, under the limit, and what each must say
LIMITED = (
    ('exit_saves', ['-nvram_directory', 'nvram', '-cfg_directory', 'cfg'],
     ('nvram/coh1002m/at28c16: File too large', 'cfg/default.cfg: File too large', 'cfg/coh1002m.cfg: File too large')),
    ('createconfig', ['-createconfig'], ('vexo.ini: File too large',)),
    ('record', ['-record', 'x.inp'], ('input recording inp/x.inp: File too large',)),
    ('wavwrite', ['-wavwrite', 'x.wav'], ('x.wav: File too large',)),
    ('aviwrite', ['-aviwrite', 'x.avi'], ('x.avi: File too large',)),
    ('mngwrite', ['-mngwrite', 'x.mng'], ('x.mng: File too large',)),
    ('final_snapshot', ['-snapshot_directory', 'snap'], ('final.png: File too large',)),
    ('state', ['-autoboot_delay', '0', '-autoboot_script', 'state.lua'], ('s.sta: File too large',)),
    ('comments', ['-debug', '-debugscript', 'comment.cmd', '-comment_directory', 'comments'], ('coh1002m.cmt: File too large',)),
    ('debugger', ['-debug', '-debugscript', 'files.cmd', '-autoboot_delay', '0', '-autoboot_script', 'console.lua'],
     ("Error writing file 'out.bin': File too large", "Error writing file 'out.txt': File too large")),
)
STATE_SCRIPT = 'emu.register_periodic(function () if not saved then saved = true manager:machine():save("s") end end)\n'
FILES_SCRIPT = 'save out.bin,0,100000\ndump out.txt,0,10000\ntrace trace.txt\ngo\n'
# the console goes to the terminal: no file can hold it under the limit
CONSOLE_SCRIPT = ('emu.register_stop(function () for _, l in ipairs(manager:machine():debugger().consolelog) do '
                  'emu.print_error(l) end end)\n')
# a few bytes: every writer's file is longer
LIMIT_BYTES = 16


def limit(runner, work):
    failures = []

    def one(case):
        name, args, said = case
        run = os.path.join(work, 'limit_' + name)
        os.mkdir(run)
        for file, text in (('state.lua', STATE_SCRIPT), ('comment.cmd', 'comadd 0,kept\ngo\n'), ('files.cmd', FILES_SCRIPT),
                           ('console.lua', CONSOLE_SCRIPT)):
            with open(os.path.join(run, file), 'w') as f:
                f.write(text)
        status, output, signalled = runner.run(run, args, limit=LIMIT_BYTES, system=system_of(name))
        problems = []
        if status is None:
            problems.append('%s: still running a second after SIGTERM' % name)
        elif status < 0 or status > 128:
            problems.append('%s: ended by a signal (status %d): %s' % (name, status, output[-1500:]))
        for line in said:
            if line not in output:
                problems.append('%s: no %r said: %s' % (name, line, output[-1500:]))
        left = [os.path.join(d, f) for d, _, files in os.walk(run) for f in files if f.endswith('.tmp')]
        if left:
            problems.append('%s: temporary files left: %s' % (name, left))
        return name, status, problems

    with concurrent.futures.ThreadPoolExecutor(workers()) as pool:
        for name, status, problems in pool.map(one, LIMITED):
            print('limit %s: status %s' % (name, status))
            failures += problems
    return failures


def main(argv):
    mode, program, bios, supp = argv[1:5]
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy', QT_QPA_PLATFORM='offscreen',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix='nonregular_files') as work:
        os.mkdir(os.path.join(work, 'roms'))
        with zipfile.ZipFile(os.path.join(work, 'roms', 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')
        runner = Runner(os.path.abspath(program), env, work)
        if mode == 'names':
            kinds = list(KINDS)
            if not device_permitted(work):
                print('device rows: skipped, mknod is not permitted here')
                kinds.remove('device')
            with concurrent.futures.ThreadPoolExecutor(1) as side:
                moved = side.submit(ground, runner, work)
                failures = names(runner, work, kinds) + moved.result()
        else:
            failures = limit(runner, work)
    for failure in failures:
        print('FAIL: ' + failure)
    print('%.0f s' % (time.monotonic() - started))
    if failures:
        return 1
    print('all runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
