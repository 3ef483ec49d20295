#!/usr/bin/env python3
"""Hostile scripts through the program as a user runs it, on the ZN test set
with the shipped plugins: a layout file whose script runs on in the string
library's matcher, loops while its error is turned into text, or asks for
gigabytes must end with "the layout script ran too long" or "not enough
memory", after which the machine runs its emulated second and the run ends
with status 0, its peak memory under 300 MB (with the sanitizers, which keep
freed memory aside, its growth over a run without a script). A script that
hangs, from the autoboot option or from a plugin, is stopped by SIGTERM,
and the run ends within a second of processor time after the signal.
  layout_script_runs.py PROGRAM TEST_BIOS PLUGINS LSAN_SUPP SANITIZED"""
import os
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
PEAK_MB = 300
# what a run without a script takes, in the release build
BASELINE_MB = 140

CASES = (
    ('backtracking', 'local s = string.rep("a", 40) return s:find(string.rep("a*", 40) .. "b")', STOPPED),
    ('backtracking_function', 'return string.match(string.rep("a", 40), string.rep("a-", 40) .. "b")', STOPPED),
    ('plain_find', 'local s = string.rep("a", 2^23) return s:find(string.rep("a", 2^22) .. "b", 1, true)', STOPPED),
    ('error_text', 'error(setmetatable({}, { __tostring = function () while true do end end }))', STOPPED),
    ('rep_2g', 'local t = {} for i = 1, 16 do t[i] = string.rep("x", 2^31 - 1) end', NO_MEMORY),
    ('rep_1g', 'local t = {} for i = 1, 10 do t[i] = string.rep("x", 2^30) end', NO_MEMORY),
    ('doubling', 'local s = "x" while true do s = s .. s end', NO_MEMORY),
    ('empty_rep', 'local s = string.rep("", 2^62) .. string.rep("", 2^40, "") error("done " .. #s, 0)', 'done 0'),
)

LAYOUT = '''<?xml version="1.0"?>
<vexolayout version="2">
  <view name="Plain"><screen index="0"><bounds x="0" y="0" width="4" height="3"/></screen></view>
  <script><![CDATA[%s]]></script>
</vexolayout>
'''

HANG_PLUGIN_JSON = '''{ "plugin": { "name": "hang", "description": "hangs", "version": "1", "author": "test",
  "type": "plugin", "start": "false" } }
'''
# written once the machine runs, then it never returns
HANG_SCRIPT = 'local f = io.open("hanging", "w") f:write("1") f:close() while true do end\n'
HANG_PLUGIN = '''local exports = { name = "hang" }
function exports.startplugin()
  emu.register_frame_done(function () %s end)
end
return exports
''' % HANG_SCRIPT.strip()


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
        base_args = ['coh1002m', '-rompath', roms, '-sound', 'none', '-video', 'none', '-nothrottle']

        def start(name, args):
            folder = os.path.join(work, name)
            os.makedirs(folder, exist_ok=True)
            out = open(os.path.join(folder, 'out.txt'), 'w')
            proc = subprocess.Popen([program] + base_args + args, cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
            out.close()
            return folder, proc

        def output(folder):
            with open(os.path.join(folder, 'out.txt'), errors='replace') as text:
                return text.read()

        def run(name, args):
            folder, proc = start(name, args)
            ended = wait_for(proc, 300)
            if ended is None:
                proc.kill()
                proc.wait()
                failures.append('%s: still running after 300 s' % name)
                return folder, None, 0
            return folder, ended[0], ended[1]

        def layout_run(name, script):
            art = os.path.join(work, name, 'art', 'coh1002m')
            os.makedirs(art)
            with open(os.path.join(art, 'default.lay'), 'w') as lay:
                lay.write(LAYOUT % script)
            return run(name, ['-artpath', os.path.join(work, name, 'art'), '-pluginspath', plugins, '-plugin', 'layout',
                              '-seconds_to_run', '1'])

        # what the program takes when no script runs
        folder, status, baseline = layout_run('baseline', 'error("baseline", 0)')
        if status != 0 or 'layout script: baseline' not in output(folder):
            failures.append('baseline: status %s, the shipped layout plugin ran no script: %s' % (status, output(folder)[-2000:]))
        print('baseline: peak %d MB' % (baseline // 1024))

        for name, script, message in CASES:
            started = time.monotonic()
            folder, status, peak = layout_run(name, script)
            took = time.monotonic() - started
            text = output(folder)
            print('%s: status %s, %.2f s, peak %d MB' % (name, status, took, peak // 1024))
            if status != 0:
                failures.append('%s: status %s: %s' % (name, status, text[-2000:]))
            if 'layout script: ' + message not in text.splitlines():
                failures.append('%s: no "layout script: %s" line in: %s' % (name, message, text[-2000:]))
            if not os.path.isfile(os.path.join(folder, 'snap', 'coh1002m', 'final.png')):
                failures.append('%s: the machine ran no emulated second after the script' % name)
            growth = (peak - baseline) // 1024
            if (sanitized and growth > PEAK_MB - BASELINE_MB) or (not sanitized and peak // 1024 >= PEAK_MB):
                failures.append('%s: peak memory %d MB, %d MB over the run without a script' % (name, peak // 1024, growth))

        # SIGTERM while a script hangs: from the autoboot option, and in a
        # plugin's frame callback
        hang_plugins = os.path.join(work, 'hang_plugins')
        os.makedirs(os.path.join(hang_plugins, 'hang'))
        shutil.copy(os.path.join(plugins, 'boot.lua'), hang_plugins)
        with open(os.path.join(hang_plugins, 'hang', 'plugin.json'), 'w') as f:
            f.write(HANG_PLUGIN_JSON)
        with open(os.path.join(hang_plugins, 'hang', 'init.lua'), 'w') as f:
            f.write(HANG_PLUGIN)
        with open(os.path.join(work, 'hang.lua'), 'w') as f:
            f.write(HANG_SCRIPT)
        for name, args, line in (
                ('sigterm_autoboot', ['-autoboot_delay', '0', '-autoboot_script', os.path.join(work, 'hang.lua')], '[LUA ERROR] in run: ' + EXITING),
                ('sigterm_plugin', ['-pluginspath', hang_plugins, '-plugin', 'hang'], '[LUA ERROR] in execute_function: ' + EXITING)):
            folder, proc = start(name, args + ['-seconds_to_run', '200'])
            deadline = time.monotonic() + 240
            while not os.path.exists(os.path.join(folder, 'hanging')) and proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.01)
            if proc.poll() is not None or not os.path.exists(os.path.join(folder, 'hanging')):
                failures.append('%s: the script did not start: %s' % (name, output(folder)[-2000:]))
                proc.kill()
                proc.wait()
                continue
            # the bound is on the processor time the program takes after the
            # signal (a script that went on hanging would take all of it), so
            # that a machine whose cores are all busy does not fail it; the
            # wall-clock limit only ends a run that does not stop at all
            before = cpu_seconds(proc.pid)
            sent = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            ended = wait_for(proc, 60)
            if ended is None:
                failures.append('%s: still running 60 s after SIGTERM' % name)
                proc.kill()
                proc.wait()
                continue
            after = proc.cpu_seconds - before
            print('%s: ended %d ms and %.2f s of processor time after SIGTERM, status %d'
                  % (name, (time.monotonic() - sent) * 1000, after, ended[0]))
            if after > 1.0:
                failures.append('%s: %.2f s of processor time after SIGTERM' % (name, after))
            text = output(folder)
            if ended[0] != 0:
                failures.append('%s: status %d, not 0: %s' % (name, ended[0], text[-2000:]))
            if line not in text:
                failures.append('%s: no %r in: %s' % (name, line, text[-2000:]))

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all layout and hanging script runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
