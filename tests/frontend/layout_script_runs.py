#!/usr/bin/env python3
"""Hostile scripts through the program as a user runs it, on the ZN test set
with the shipped plugins.

A layout file whose script runs on (in the string library's matcher, in a
message handler, in the table library's loops, comparing or sorting long
strings), loops while its error is turned into text, or asks for gigabytes
must end with its message ("the layout script ran too long", "not enough
memory", ...), after which the machine runs its emulated second and the run
ends with status 0, having taken at most about a second of processor time
more than a run whose script fails at once, its peak memory under 300 MB
(with the sanitizers, which keep freed memory aside, its growth over that
run). The helpers of a layout script read the running machine.

Trusted scripts from the autoboot option: options kept across a hard reset
and across a change of system refuse use, read_range refuses a range over
its limit, an item index out of range reads nil, an orientation with junk
bits is refused and the run ends with status 0.

Coroutines and waits: a coroutine that waits, is resumed by hand and waits
again is resumed once by its timers, never after it has finished; 40,000
waits cost about four times what 10,000 do to set and to wake; a wait whose
timer a state load drops resumes at the load. A trusted finalizer that fails
while a layout script runs is printed as its own error, and the layout
script's run succeeds. A file or state name holding a NUL byte is refused.

A script that hangs, trusted or in the sandbox, from the autoboot option or
from a plugin, is stopped by the first SIGTERM (or SIGINT): the run ends
within a second of processor time after the signal, with status 0 and its
files written, also when the script loops over long library calls (a
string.rep of 16 MiB, zlib inflating 16 MiB, string.format of big strings
in a coroutine) or is inside one (a string.rep of 256 MiB).

A script that opens a file each frame and drops it runs under a limit of
1,024 descriptors without an open failing; once it keeps its files, its
opens are refused as "too_many_files" and the program's own files at exit
(NVRAM, settings, the final snapshot) are written all the same.
  layout_script_runs.py PROGRAM TEST_BIOS PLUGINS LSAN_SUPP SANITIZED"""
import concurrent.futures
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

STOPPED = 'the layout script ran too long'
NO_MEMORY = 'not enough memory'
EXITING = 'the script was stopped: the program is exiting'
ENDED = 'the object belongs to a machine that has ended'
PEAK_MB = 300
# what a run without a script takes, in the release build
BASELINE_MB = 140
# the processor time a script may take: the sandbox's half second and what
# the stop itself costs
SCRIPT_CPU_SECONDS = 1.0
# after SIGTERM
EXIT_CPU_SECONDS = 1.0


def elseif_chain(count):
    """a script of one if with count - 1 elseif branches"""
    return 'local x = 0 if x == 0 then ' + ''.join('elseif x == %d then ' % i for i in range(1, count)) + 'end'


LONG_TEXT = elseif_chain(80000)
# (name, script, the message after "layout script: " as a regular expression)
CASES = (
    ('backtracking', 'local s = string.rep("a", 40) return s:find(string.rep("a*", 40) .. "b")', STOPPED),
    ('backtracking_function', 'return string.match(string.rep("a", 40), string.rep("a-", 40) .. "b")', STOPPED),
    ('plain_find', 'local s = string.rep("a", 2^23) return s:find(string.rep("a", 2^22) .. "b", 1, true)', STOPPED),
    ('error_text', 'error(setmetatable({}, { __tostring = function () while true do end end }))', STOPPED),
    ('rep_2g', 'local t = {} for i = 1, 16 do t[i] = string.rep("x", 2^31 - 1) end', NO_MEMORY),
    ('rep_1g', 'local t = {} for i = 1, 10 do t[i] = string.rep("x", 2^30) end', NO_MEMORY),
    ('doubling', 'local s = "x" while true do s = s .. s end', NO_MEMORY),
    ('empty_rep', 'local s = string.rep("", 2^62) .. string.rep("", 2^40, "") error("done " .. #s, 0)', 'done 0'),
    # a handler runs with the hooks off when the stop is raised in a hook
    ('handler_loop', 'xpcall(error, function () while true do end end)', STOPPED),
    ('handler_loops_again', 'local function spin() while true do end end while true do xpcall(spin, spin) end', STOPPED),
    ('handler_pcall', 'while true do pcall(xpcall, error, function () while true do end end) end', STOPPED),
    # the table library's loops over a count the script picks
    ('table_move', 'table.move({}, 1, math.maxinteger, 1, {})', STOPPED),
    ('table_insert_len', 'table.insert(setmetatable({}, { __len = function () return math.maxinteger - 1 end }), 1, 0)', STOPPED),
    ('table_remove_len', 'table.remove(setmetatable({}, { __len = function () return math.maxinteger - 1 end }), 1)', STOPPED),
    ('table_concat_range', 'table.concat(setmetatable({}, { __index = function () return "" end }), "", 1, math.maxinteger)', STOPPED),
    # single steps that take long: comparisons of long strings
    ('sort_long_strings', 'local s = string.rep("x", 2^24) local t = {} for i = 1, 2000 do t[i] = s end table.sort(t)', STOPPED),
    ('compare_long_strings', 'local a, b = string.rep("x", 8 * 2^20), string.rep("x", 8 * 2^20) while a <= b do end', STOPPED),
    # the matcher's work: back-references to positions, long sets, frontiers
    ('position_reference', 'local s = ("a"):rep(40) return s:find(("a?"):rep(40) .. "()%1")', STOPPED),
    ('long_set', 'return string.rep("a", 2^16):find("[" .. string.rep("b", 2^20) .. "]")', STOPPED),
    ('long_frontier', 'return string.rep("a", 2^16):find("%f[" .. string.rep("b", 2^20) .. "]" .. "c")', STOPPED),
    # the text: what no layout needs is refused, what it may is compiled
    ('long_text', LONG_TEXT, 'the script is %d bytes long, more than the 262144 a script may have' % len(LONG_TEXT)),
    ('elseif_chain', elseif_chain(11000) + ' error("compiled", 0)', 'compiled'),
    # a long error is cut
    ('long_error', 'error(setmetatable({}, { __tostring = function () return string.rep("x", 15 * 2^20) end }))',
     r'x{4096}\.\.\. \(%d more bytes cut\)' % (15 * 2**20 - 4096)),
    # the helpers read the machine that runs
    ('helpers', 'local w, h = screens.size(":screen") '
     'error(("ports=%d screen=%dx%d time=%s"):format(ports.read(":DSW"), w, h, tostring(emu.time())), 0)',
     r'ports=15 screen=[1-9]\d*x[1-9]\d* time=0\.0'),
)

LAYOUT = '''<?xml version="1.0"?>
<vexolayout version="2">
  <view name="Plain"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen></view>
  <script><![CDATA[%s]]></script>
</vexolayout>
'''

# trusted scripts from the autoboot option, run in each machine; each prints
# what it found with emu.print_error and, where it says so, ends the run
TRUSTED = (
    ('options_hard_reset', 'coh1002m', '''
if not kept then
  kept = manager:ui():options()
  for _, e in pairs(kept.entries) do kept_entry = e break end
  manager:machine():hard_reset()
else
  emu.print_error("options: " .. select(2, pcall(function () return kept.entries end)))
  emu.print_error("entry: " .. select(2, pcall(function () return kept_entry:value() end)))
  manager:machine():exit()
end''', ('options: ' + ENDED, 'entry: ' + ENDED)),
    ('options_new_system', 'coh1000w', '''
if manager:machine():system().name == "coh1000w" then
  kept = manager:options()
  kept_entry = kept.entries["harddisk"]
  emu.print_error("harddisk entry: " .. type(kept_entry:value()))
  emu.start("coh1002m")
else
  emu.print_error("options: " .. select(2, pcall(function () return kept.entries end)))
  emu.print_error("entry: " .. select(2, pcall(function () return kept_entry:value() end)))
  manager:machine():exit()
end''', ('harddisk entry: string', 'options: ' + ENDED, 'entry: ' + ENDED)),
    ('read_range', 'coh1002m', '''
local space = manager:machine().devices[":maincpu"].spaces["program"]
emu.print_error("read_range: " .. select(2, pcall(space.read_range, space, 0, 0x3fffffff, 8)))
emu.print_error("read_range 64: " .. select(2, pcall(space.read_range, space, 0, 0xffffffff, 64)))
emu.print_error("read_range small: " .. #space:read_range(0, 0xffff, 8))
manager:machine():exit()''', ('read_range: the range is 1073741824 bytes long, more than the 268435456 bytes read_range returns',
                              'read_range 64: the range is 34359738368 bytes long, more than the 268435456 bytes read_range returns',
                              'read_range small: 65536')),
    ('item_index', 'coh1002m', '''
local item = emu.item(0)
local before = item:read(0)
item:write(2^32, before ~ 0xff)
item:write(-1, 0)
emu.print_error("item: " .. tostring(item:read(2^32)) .. " " .. tostring(item:read(-1)) .. " " .. tostring(item:read(0) == before))
manager:machine():exit()''', ('item: nil nil true',)),
    ('coroutines_and_waits', 'coh1002m', '''
local returned_ran = false
local co = coroutine.create(function ()
  emu.wait(0.05)
  emu.wait(0.2)
  return function () returned_ran = true end
end)
coroutine.resume(co)
coroutine.resume(co)
local simple = coroutine.create(function () emu.wait(0.05) end)
coroutine.resume(simple)
coroutine.resume(simple)
-- n waits due over the next 180 frames: the processor time to set them and
-- to run those frames
local woken = 0
local function set_waits(n)
  local started = os.clock()
  for i = 1, n do coroutine.wrap(function () emu.wait(3 * i / n) woken = woken + 1 end)() end
  return os.clock() - started
end
-- waits due at the same time end in the order they were made
local order = ""
for _, name in ipairs({ "a", "b", "c" }) do coroutine.wrap(function () emu.wait(0.5) order = order .. name end)() end
coroutine.wrap(function () emu.wait(0.25) order = order .. "d" end)()
local frames, set, cost, mark = 0, {}, {}, 0
emu.register_frame_done(function ()
  frames = frames + 1
  if frames == 1 then set[1] = set_waits(10000) mark = os.clock() end
  if frames == 60 then emu.print_error("order: " .. order) end
  if frames == 190 then cost[1] = os.clock() - mark set[2] = set_waits(40000) mark = os.clock() end
  if frames == 379 then
    cost[2] = os.clock() - mark
    emu.print_error(("finished coroutine: %s %s, returned value ran: %s"):format(coroutine.status(co), coroutine.status(simple), tostring(returned_ran)))
    emu.print_error("woken: " .. woken)
    local scales = (set[2] <= 8 * set[1] + 0.05) and (cost[2] <= 3 * cost[1])
    emu.print_error("waits scale: " .. tostring(scales))
    emu.print_error(("set in %.3f s and %.3f s, 180 frames in %.3f s and %.3f s"):format(set[1], set[2], cost[1], cost[2]))
    state = manager:machine():buffer_save()
  end
  if frames == 381 then
    coroutine.wrap(function () emu.wait(0.1) woken = woken + 1 end)()
    coroutine.wrap(function () emu.wait(1000) woken = woken + 1 end)()
    manager:machine():buffer_load(state)
  end
  if frames == 384 then
    emu.print_error("woken after the load: " .. (woken - 50000))
    manager:machine():exit()
  end
end)''', ('order: dabc', 'finished coroutine: dead dead, returned value ran: false', 'woken: 50000', 'waits scale: true', 'woken after the load: 2')),
    ('finalizers_and_names', 'coh1002m', '''
local sandbox = require("sandbox")
local ran = false
setmetatable({}, { __gc = function () ran = true error("gc error 200", 0) end })
local ok, err = true, nil
for i = 1, 1000 do
  ok, err = sandbox.run("local t = {} for i = 1, 1000 do t[i] = {} end")
  if ran or not ok then break end
end
emu.print_error("finalizer during a layout script: " .. tostring(ran) .. " " .. tostring(ok) .. " " .. tostring(err))
local machine = manager:machine()
local named = {
  { "open", function () return emu.file("plugins", 1):open("boot.lua\\0.png") end },
  { "create", function () return emu.file(".", "rwc"):open("made.txt\\0.png") end },
  { "search path", function () return emu.file("a\\0b", 1) end },
  { "save", function () machine:save("st\\0/../../x") end },
  { "load", function () machine:load("st\\0x") end },
  { "snapshot", function () return machine.screens[":screen"]:snapshot("s\\0.png") end },
  { "movie", function () machine:video():begin_recording("m\\0.avi") end },
  { "option", function () machine:options().entries["snapname"]:value("a\\0b") end },
  { "system", function () return emu.driver_find("coh1002m\\0x") end },
  { "io.open", function () return io.open("boot.lua\\0.png") end },
  { "io.lines", function () return io.lines("made.txt\\0.png") end },
  { "os.remove", function () return os.remove("x\\0y") end },
  { "os.rename", function () return os.rename("made.txt", "x\\0y") end },
  { "lfs.mkdir", function () return require("lfs").mkdir("made\\0dir") end },
  { "lfs.link", function () return require("lfs").link("made.txt", "x\\0y") end },
}
for _, case in ipairs(named) do
  local message = select(2, pcall(case[2])):gsub("^[^\\n]-:%d+: ", "")
  emu.print_error(("name %s: %s"):format(case[1], message))
end
machine:exit()''', ('finalizer during a layout script: true true nil', '[LUA ERROR] in __gc: gc error 200')
        + tuple('name %s: the name holds a NUL byte' % what
                for what in ('open', 'create', 'search path', 'save', 'load', 'snapshot', 'movie', 'option', 'system'))
        + tuple("name %s: bad argument #%d to '%s' (the name holds a NUL byte)" % case
                for case in (('io.open', 1, 'open'), ('io.lines', 1, 'lines'), ('os.remove', 1, 'remove'), ('os.rename', 2, 'rename'),
                             ('lfs.mkdir', 1, 'mkdir'), ('lfs.link', 2, 'link')))),
)

# written once the script runs, then it never returns
MARK = 'local f = io.open("hanging", "w") f:write("1") f:close() '
HANGS = (
    ('loop', 'while true do end'),
    ('handler_loop', 'xpcall(error, function () while true do end end)'),
    ('table_move', 'table.move({}, 1, math.maxinteger, 1, {})'),
    ('table_insert_len', 'table.insert(setmetatable({}, { __len = function () return math.maxinteger - 1 end }), 1, 0)'),
    ('sort_long_strings', 'local s = string.rep("x", 2^22) local t = {} for i = 1, 20000 do t[i] = s end table.sort(t)'),
    ('position_reference', 'local s = ("a"):rep(60) return s:find(("a?"):rep(60) .. "()%1")'),
)
# each of them through the sandbox, again and again
SANDBOXED_HANGS = ('handler_loop', 'sort_long_strings', 'position_reference', 'table_move')
# trusted loops over long library calls, or inside one, with the signal
# that stops them
SLOW_CALLS = (
    ('rep_loop', 'local s while true do s = string.rep("x", 2^24) end', signal.SIGINT),
    ('zlib_loop', 'local zlib = require("zlib") local z = zlib.deflate()(string.rep("\\0", 2^24), "finish") '
     'while true do zlib.inflate()(z) end', signal.SIGTERM),
    ('format_in_coroutine', 'coroutine.wrap(function () local s = string.rep("x", 2^24) '
     'while true do local t = string.format("%s%s", s, s) end end)()', signal.SIGINT),
    ('long_rep', 'while true do local s = string.rep("x", 2^28) end', signal.SIGTERM),
)

HANG_PLUGIN_JSON = '''{ "plugin": { "name": "hang", "description": "hangs", "version": "1", "author": "test",
  "type": "plugin", "start": "false" } }
'''
HANG_PLUGIN = '''local exports = { name = "hang" }
function exports.startplugin()
  emu.register_frame_done(function () %s end)
end
return exports
''' % (MARK + 'while true do end')


# for 36 emulated seconds opens a file 5 times a frame and drops it, ten
# times the descriptors there are (and as many through the io library),
# then for 4 seconds keeps what it opens, both ways; 40 seconds in all
DESCRIPTOR_LIMIT = 1024
DESCRIPTOR_SECONDS = 40
DESCRIPTORS = '''
local failed, refused, opens, kept, frames = 0, {}, 0, {}, 0
local dropping = 36 * 60
emu.register_frame(function ()
  frames = frames + 1
  local count = (frames <= dropping) and 5 or 20
  if frames <= dropping then
    for i = 1, count do
      if not io.open("data/plain.txt") then failed = failed + 1 end
    end
  end
  for i = 1, count do
    local f = emu.file("data", "r")
    local err = f:open("plain.txt")
    opens = opens + 1
    if err then
      refused[err] = (refused[err] or 0) + 1
      if frames <= dropping then failed = failed + 1 end
    elseif frames > dropping then
      kept[#kept + 1] = f
    end
  end
  if frames > dropping then
    local g, err = io.open("data/plain.txt")
    if g then kept[#kept + 1] = g else io_refused = err end
  end
end)
emu.register_stop(function ()
  local reasons = {}
  for reason in pairs(refused) do reasons[#reasons + 1] = reason end
  emu.print_error(("descriptors: %d opens, %d failed while dropped, %d kept, refused as: %s"):format(
      opens, failed, #kept, table.concat(reasons, " ")))
  emu.print_error("io refused as: " .. tostring(io_refused))
end)
'''


def wait_for(proc, seconds):
    """The status and peak memory (kB) of proc, or None when it runs on past
    the deadline; proc.cpu_seconds is the processor time it took in all."""
    deadline = time.monotonic() + seconds
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            proc.returncode = os.waitstatus_to_exitcode(status)
            proc.cpu_seconds = usage.ru_utime + usage.ru_stime
            return proc.returncode, usage.ru_maxrss
        if time.monotonic() > deadline:
            return None
        time.sleep(0.005)


def cpu_seconds(pid):
    """The processor time the running process pid has taken so far."""
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def zn_set_files(program, system, bios):
    """{file name: bytes} of a system's set: its BIOS ROMs the test BIOS,
    its key the boot checks' key, everything else zeros"""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'vexo', 'drivers', 'zn', 'boot'))
    from boot_support import KEY  # noqa: E402
    listed = subprocess.run([program, '-noreadconfig', '-listroms', system], capture_output=True, text=True)
    lines = listed.stdout.splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith('Name'))
    files = {}
    for line in lines[header + 1:]:
        match = re.match(r'^(\S+)\s+(\d+)\s*(.*)$', line)
        if not match or 'NO GOOD DUMP KNOWN' in match.group(3):
            continue
        size = int(match.group(2))
        files[match.group(1)] = bios if size == 0x80000 else KEY if size == len(KEY) else bytes(size)
    return files


def main(argv):
    program, bios, plugins, supp, sanitized = argv[1:6]
    program = os.path.abspath(program)
    plugins = os.path.abspath(plugins)
    sanitized = sanitized not in ('', '0', 'OFF', 'FALSE')
    failures = []
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
    with tempfile.TemporaryDirectory(prefix='layout_script') as work:
        roms = os.path.join(work, 'roms')
        os.mkdir(roms)
        with zipfile.ZipFile(os.path.join(roms, 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')
        atari_bios = os.path.join(os.path.dirname(bios), 'atari.bin')
        if os.path.isfile(atari_bios):
            with open(atari_bios, 'rb') as f, zipfile.ZipFile(os.path.join(roms, 'coh1000w.zip'), 'w') as zipped:
                for name, data in zn_set_files(program, 'coh1000w', f.read()).items():
                    zipped.writestr(name, data)

        def start(name, args, system='coh1002m', descriptors=None):
            folder = os.path.join(work, name)
            os.makedirs(folder, exist_ok=True)
            out = open(os.path.join(folder, 'out.txt'), 'w')
            limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))) if descriptors else None
            proc = subprocess.Popen([program, system, '-rompath', roms, '-sound', 'none', '-video', 'none', '-nothrottle'] + args,
                                    cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT, preexec_fn=limit)
            out.close()
            return folder, proc

        def output(folder):
            with open(os.path.join(folder, 'out.txt'), errors='replace') as text:
                return text.read()

        def run(name, args, system='coh1002m', descriptors=None):
            """the folder, status, peak memory and processor time of a run"""
            folder, proc = start(name, args, system, descriptors)
            ended = wait_for(proc, 300)
            if ended is None:
                proc.kill()
                proc.wait()
                failures.append('%s: still running after 300 s' % name)
                return folder, None, 0, 0
            return folder, ended[0], ended[1], proc.cpu_seconds

        def layout_run(name, script):
            art = os.path.join(work, name, 'art', 'coh1002m')
            os.makedirs(art)
            with open(os.path.join(art, 'default.lay'), 'w') as lay:
                lay.write(LAYOUT % script)
            return run(name, ['-artpath', os.path.join(work, name, 'art'), '-pluginspath', plugins, '-plugin', 'layout',
                              '-seconds_to_run', '1'])

        # what the program takes when its script fails at once
        folder, status, baseline, baseline_cpu = layout_run('baseline', 'error("baseline", 0)')
        lines = output(folder).splitlines()
        if status != 0 or lines.count('layout script: baseline') != 1:
            failures.append('baseline: status %s, the shipped layout plugin did not run the script once: %s' % (status, output(folder)[-2000:]))
        print('baseline: peak %d MB, %.2f s of processor time' % (baseline // 1024, baseline_cpu))

        def layout_case(case):
            name, script, message = case
            started = time.monotonic()
            folder, status, peak, cpu = layout_run(name, script)
            return case, folder, status, peak, cpu, time.monotonic() - started

        def trusted_case(case):
            name, system, script, _ = case
            path = os.path.join(work, name + '.lua')
            with open(path, 'w') as f:
                f.write(script)
            folder, status, _, _ = run(name, ['-autoboot_delay', '0', '-autoboot_script', path, '-seconds_to_run', '20'], system)
            return case, folder, status

        def descriptor_case():
            data = os.path.join(work, 'descriptors', 'data')
            os.makedirs(data)
            with open(os.path.join(data, 'plain.txt'), 'w') as f:
                f.write('x')
            path = os.path.join(work, 'descriptors.lua')
            with open(path, 'w') as f:
                f.write(DESCRIPTORS)
            folder, status, _, _ = run('descriptors', ['-autoboot_delay', '0', '-autoboot_script', path, '-seconds_to_run', str(DESCRIPTOR_SECONDS)],
                                       descriptors=DESCRIPTOR_LIMIT)
            return folder, status

        # the runs are independent, and their processor time is their own
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            descriptors = pool.submit(descriptor_case)
            layout_results = list(pool.map(layout_case, CASES))
            trusted_results = list(pool.map(trusted_case, [case for case in TRUSTED
                                                           if case[1] != 'coh1000w' or os.path.isfile(atari_bios)]))

        for (name, script, message), folder, status, peak, cpu, took in layout_results:
            text = output(folder)
            over = cpu - baseline_cpu
            print('%s: status %s, %.2f s, %.2f s of processor time over the baseline, peak %d MB, %d bytes of output'
                  % (name, status, took, over, peak // 1024, len(text)))
            if status != 0:
                failures.append('%s: status %s: %s' % (name, status, text[-2000:]))
            found = [line for line in text.splitlines() if line.startswith('layout script: ')]
            if len(found) != 1 or not re.fullmatch(message, found[0][len('layout script: '):]):
                failures.append('%s: not one "layout script: %s" line in: %s' % (name, message, text[-2000:]))
            if not os.path.isfile(os.path.join(folder, 'snap', 'coh1002m', 'final.png')):
                failures.append('%s: the machine ran no emulated second after the script' % name)
            if len(text) > 64 * 1024:
                failures.append('%s: %d bytes of output' % (name, len(text)))
            growth = (peak - baseline) // 1024
            if (sanitized and growth > PEAK_MB - BASELINE_MB) or (not sanitized and peak // 1024 >= PEAK_MB):
                failures.append('%s: peak memory %d MB, %d MB over the run without a script' % (name, peak // 1024, growth))

        # each script's own processor time, taken around its run in the
        # sandbox by a trusted script, all in one run
        timed = os.path.join(work, 'timed.lua')
        with open(timed, 'w') as f:
            f.write('local sandbox = require("sandbox")\n')
            for name, script, _ in CASES:
                f.write('do local started = os.clock() sandbox.run([==[%s]==]) '
                        'emu.print_error(("timed %s: %%.3f"):format(os.clock() - started)) end\n' % (script, name))
            f.write('manager:machine():exit()\n')
        folder, status, _, _ = run('timed', ['-autoboot_delay', '0', '-autoboot_script', timed, '-seconds_to_run', '100'])
        text = output(folder)
        taken = dict(re.findall(r'^timed (\w+): ([\d.]+)$', text, re.M))
        for name, _, _ in CASES:
            if name not in taken:
                failures.append('timed: no time for %s: %s' % (name, text[-2000:]))
            elif float(taken[name]) > SCRIPT_CPU_SECONDS:
                failures.append('%s: %s s of processor time' % (name, taken[name]))
        print('processor time of each script: ' + ', '.join('%s %s s' % item for item in taken.items()))

        if not os.path.isfile(atari_bios):
            print('options_new_system: skipped, no %s' % atari_bios)
        for (name, _, _, expected), folder, status in trusted_results:
            text = output(folder)
            print('%s: status %s' % (name, status))
            if status != 0:
                failures.append('%s: status %s: %s' % (name, status, text[-2000:]))
            for line in expected:
                if line not in text.splitlines():
                    failures.append('%s: no %r line in: %s' % (name, line, text[-2000:]))
            for line in text.splitlines():
                if line.startswith('[LUA ERROR]') and line not in expected:
                    failures.append('%s: %r' % (name, line))

        folder, status = descriptors.result()
        text = output(folder)
        found = re.search(r'^descriptors: (\d+) opens, (\d+) failed while dropped, (\d+) kept, refused as: (.*)$', text, re.M)
        print('descriptors: status %s, %s' % (status, found.group(0) if found else 'no count'))
        if status != 0 or not found or found.group(2) != '0' or found.group(4) != 'too_many_files' \
                or int(found.group(3)) < DESCRIPTOR_LIMIT // 2:
            failures.append('descriptors: status %s: %s' % (status, text[-2000:]))
        if 'io refused as: data/plain.txt: Too many open files' not in text.splitlines():
            failures.append('descriptors: the io library did not refuse as out of descriptors: %s' % text[-2000:])
        for saved in (('nvram', 'coh1002m', 'at28c16'), ('cfg', 'coh1002m.cfg'), ('snap', 'coh1002m', 'final.png')):
            if not os.path.isfile(os.path.join(folder, *saved)):
                failures.append('descriptors: no %s written at exit: %s' % (os.path.join(*saved), text[-2000:]))

        # an orientation with junk bits is refused, and the machine draws on
        orientation = os.path.join(work, 'orientation.lua')
        with open(orientation, 'w') as f:
            f.write('for i, target in pairs(manager:machine():render().targets) do\n'
                    '  emu.print_error("orientation: " .. select(2, pcall(function () target.orientation = -1 end)))\n'
                    '  emu.print_error("kept: " .. target.orientation)\n'
                    'end\n')
        folder, status, _, _ = run('orientation', ['-autoboot_delay', '0', '-autoboot_script', orientation, '-seconds_to_run', '1'])
        text = output(folder)
        refused = 'orientation: invalid orientation -1: only the flip and swap flags (0 to 7) may be set'
        if status != 0 or refused not in text.splitlines() or 'kept: 0' not in text.splitlines() \
                or not os.path.isfile(os.path.join(folder, 'snap', 'coh1002m', 'final.png')):
            failures.append('orientation: status %s: %s' % (status, text[-2000:]))
        print('orientation: status %s' % status)

        # SIGTERM while a script hangs: trusted from the autoboot option,
        # sandboxed over and over from it, and in a plugin's frame callback
        hang_plugins = os.path.join(work, 'hang_plugins')
        os.makedirs(os.path.join(hang_plugins, 'hang'))
        shutil.copy(os.path.join(plugins, 'boot.lua'), hang_plugins)
        with open(os.path.join(hang_plugins, 'hang', 'plugin.json'), 'w') as f:
            f.write(HANG_PLUGIN_JSON)
        with open(os.path.join(hang_plugins, 'hang', 'init.lua'), 'w') as f:
            f.write(HANG_PLUGIN)
        hangs = []
        for name, script in HANGS:
            path = os.path.join(work, 'hang_%s.lua' % name)
            with open(path, 'w') as f:
                f.write(MARK + script + '\n')
            hangs.append(('sigterm_' + name, ['-autoboot_delay', '0', '-autoboot_script', path], '[LUA ERROR] in run: ' + EXITING, signal.SIGTERM))
            if name in SANDBOXED_HANGS:
                path = os.path.join(work, 'hang_sandboxed_%s.lua' % name)
                with open(path, 'w') as f:
                    f.write('local sandbox = require("sandbox") ' + MARK
                            + 'while true do sandbox.run([==[%s]==]) end\n' % script)
                hangs.append(('sigterm_sandboxed_' + name, ['-autoboot_delay', '0', '-autoboot_script', path],
                              '[LUA ERROR] in run: ' + EXITING, signal.SIGTERM))
        hangs.append(('sigterm_plugin', ['-pluginspath', hang_plugins, '-plugin', 'hang'], '[LUA ERROR] in execute_function: ' + EXITING,
                      signal.SIGTERM))
        for name, script, number in SLOW_CALLS:
            path = os.path.join(work, 'slow_%s.lua' % name)
            with open(path, 'w') as f:
                f.write(MARK + script + '\n')
            hangs.append(('%s_%s' % (signal.Signals(number).name.lower(), name), ['-autoboot_delay', '0', '-autoboot_script', path],
                          EXITING, number))

        def sigterm_case(case):
            name, args, line, number = case
            folder, proc = start(name, args + ['-seconds_to_run', '200'])
            deadline = time.monotonic() + 240
            while not os.path.exists(os.path.join(folder, 'hanging')) and proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.01)
            if proc.poll() is not None or not os.path.exists(os.path.join(folder, 'hanging')):
                proc.kill()
                proc.wait()
                return case, folder, None, 'the script did not start: %s' % output(folder)[-2000:]
            # the bound is on the processor time the program takes after the
            # signal (a script that went on hanging would take all of it), so
            # that a machine whose cores are all busy does not fail it; the
            # wall-clock limit only ends a run that does not stop at all
            before = cpu_seconds(proc.pid)
            sent = time.monotonic()
            proc.send_signal(number)
            ended = wait_for(proc, 60)
            if ended is None:
                proc.kill()
                proc.wait()
                return case, folder, None, 'still running 60 s after the signal'
            return case, folder, (ended[0], proc.cpu_seconds - before, time.monotonic() - sent), None

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            sigterm_results = list(pool.map(sigterm_case, hangs))
        for (name, _, line, _), folder, result, fault in sigterm_results:
            if fault:
                failures.append('%s: %s' % (name, fault))
                continue
            status, after, took = result
            print('%s: ended %d ms and %.2f s of processor time after the signal, status %d' % (name, took * 1000, after, status))
            if after > EXIT_CPU_SECONDS:
                failures.append('%s: %.2f s of processor time after the signal' % (name, after))
            text = output(folder)
            if status != 0:
                failures.append('%s: status %d, not 0: %s' % (name, status, text[-2000:]))
            if line not in text:
                failures.append('%s: no %r in: %s' % (name, line, text[-2000:]))
            # the run's settings are saved on the way out
            if not os.path.isfile(os.path.join(folder, 'cfg', 'coh1002m.cfg')):
                failures.append('%s: no settings file written' % name)

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all layout and hanging script runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
