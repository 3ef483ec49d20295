#!/usr/bin/env python3
"""Plugin folders a plugin writer might leave, through the program as a user
runs it with the shipped boot.lua: a description nested 150,000 deep, errors
whose text cannot be made, names with control characters, a comment mark or
a zero byte, a name used twice, descriptions that lack a member and plugin
INI values that are no switch. Each is reported in one line naming its file
(or line), the good plugins beside it start, and -createconfig writes only
plugin INI lines that read back. SIGTERM while a plugin's start or a
script's SQL runs without end, or while a script waits in a host call (a
read of its standard input, a command, a pipe's read), stops it with the
line a stopped script gives, and the run ends within a second of processor
time, the exit's files written and no command left running.
  plugin_folder_runs.py PROGRAM TEST_BIOS PLUGINS LSAN_SUPP"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layout_script_runs import cpu_seconds, wait_for  # noqa: E402

EXITING = 'the script was stopped: the program is exiting'
ENDLESS_SQL = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"

# a plugin that says it started by writing started_NAME in the run's folder
GOOD_INIT = '''local exports = { name = "%(name)s" }
function exports.startplugin()
  local f = io.open("started_%(name)s", "a") f:write(%(where)s .. "\\n") f:close()
end
return exports
'''
# errors whose __tostring fails, at load and at start
UNSHOWABLE = 'setmetatable({}, { __tostring = function () error("no text") end })'
LOAD_FAILS_INIT = 'error(%s)\n' % UNSHOWABLE
START_FAILS_INIT = '''local exports = {}
function exports.startplugin() error(%s) end
return exports
''' % UNSHOWABLE
# a start that never returns, having said so in a file
SPIN_INIT = '''local exports = {}
function exports.startplugin()
  local f = io.open("spinning", "w") f:write("1") f:close()
  %s
end
return exports
'''
SPIN_LOOP = 'while true do end'
SPIN_SQL = ('local db = require("lsqlite3").open_memory() db:exec("%s")' % ENDLESS_SQL)
AUTOBOOT_SQL = ('local f = io.open("spinning", "w") f:write("1") f:close()\n'
                'local db = require("lsqlite3").open_memory() db:exec("%s")\n' % ENDLESS_SQL)
# scripts blocked in a host call from a frame on: a read of a standard input
# that never sends, a command that sleeps and a pipe from a command that
# waits on a FIFO; the commands say their shell's process
BLOCKED = {
    'read': 'io.read()',
    'execute': 'os.execute("echo $$ > child; exec sleep 40")',
    'popen': 'io.popen("echo $$ > child; exec cat fifo"):read("a")',
}
BLOCKED_SCRIPT = ('emu.register_frame_done(function ()\n'
                  '  if blocked then return end blocked = true\n'
                  '  local f = io.open("spinning", "w") f:write("1") f:close()\n'
                  '  %s\n'
                  'end)\n')
# what the exit writes, which must not wait behind the call
EXIT_FILES = (('nvram', 'coh1002m', 'at28c16'), ('cfg', 'coh1002m.cfg'))


def description(name, **members):
    plugin = {'name': name, 'description': 'a plugin', 'version': '1', 'author': 'test', 'type': 'plugin'}
    plugin.update(members)
    return json.dumps({'plugin': {k: v for k, v in plugin.items() if v is not None}})


def add_plugin(folder, sub, json_text, init=None):
    path = os.path.join(folder, sub)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, 'plugin.json'), 'w' if isinstance(json_text, str) else 'wb') as f:
        f.write(json_text)
    if init is not None:
        with open(os.path.join(path, 'init.lua'), 'w') as f:
            f.write(init)
    return os.path.join(path, 'plugin.json')


def add_good(folder, sub, name):
    return add_plugin(folder, sub, description(name), GOOD_INIT % {'name': name, 'where': repr(sub)})


def main(argv):
    program, bios, shipped, supp = (os.path.abspath(a) for a in argv[1:5])
    failures = []
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % supp)
    with tempfile.TemporaryDirectory(prefix='plugin_folders') as work:
        roms = os.path.join(work, 'roms')
        os.mkdir(roms)
        with zipfile.ZipFile(os.path.join(roms, 'coh1002m.zip'), 'w') as zipped:
            zipped.write(bios, 'm534002c-61.ic353')
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')
        system_args = ['coh1002m', '-rompath', roms, '-sound', 'none', '-video', 'none', '-nothrottle']

        def start(name, args, stdin=None):
            folder = os.path.join(work, 'runs', name)
            os.makedirs(folder, exist_ok=True)
            out = open(os.path.join(folder, 'out.txt'), 'w')
            proc = subprocess.Popen([program] + args, cwd=folder, env=env, stdin=stdin, stdout=out, stderr=subprocess.STDOUT)
            out.close()
            return folder, proc

        def output(folder):
            with open(os.path.join(folder, 'out.txt'), errors='replace') as text:
                return text.read()

        def run(name, args):
            folder, proc = start(name, args)
            ended = wait_for(proc, 300)
            status = ended[0] if ended else None
            if ended is None:
                proc.kill()
                proc.wait()
                failures.append('%s: still running after 300 s' % name)
            return folder, status

        def plugin_folder(name):
            folder = os.path.join(work, 'plugins', name)
            os.makedirs(folder)
            shutil.copy(os.path.join(shipped, 'boot.lua'), folder)
            add_good(folder, 'alpha', 'alpha')
            add_good(folder, 'omega', 'omega')
            return folder

        # name, the bad plugins (folder, description, init.lua), plugin.ini,
        # the lines the run must print (the description's path for {})
        deep = b'{"plugin": ' + b'[' * 150000
        cases = (
            ('deep_json', [('deep', deep, None)], None,
             ['Unable to parse plugin definition file {}. Errors returned:', 'Values are nested deeper than 100 levels.']),
            ('unshowable_load', [('broken', description('broken'), LOAD_FAILS_INIT)], None,
             ['error loading plugin broken: (an error value of type table that cannot be shown)']),
            ('unshowable_start', [('broken', description('broken'), START_FAILS_INIT)], None,
             ['error starting plugin broken: (an error value of type table that cannot be shown)']),
            ('newline_name', [('nl', description('x\nomega'), None)], None,
             ['Bad plugin definition file {}: the name is empty or holds a control character, white space or "#"']),
            ('comment_name', [('hash', description('#x'), None)], None,
             ['Bad plugin definition file {}: the name is empty or holds a control character, white space or "#"']),
            ('zero_byte_name', [('nul', description('al\u0000pha'), None)], None,
             ['Bad plugin definition file {}: the name is empty or holds a control character, white space or "#"']),
            ('no_description', [('nodesc', description('nodesc', description=None), None)], None,
             ['Bad plugin definition file {}: no "description" string']),
            ('duplicate', [('zeta', description('alpha'), GOOD_INIT % {'name': 'alpha', 'where': '"zeta"'})], None,
             ['Bad plugin definition file {}: the name "alpha" is taken by ']),
            # a switch is 0 or 1; each other value is refused by name, the switch left as it was
            ('ini_values', [], 'alpha yes\nomega 9999\n',
             ['Error: option alpha expects 0 or 1, not "yes"',
              'Error: option omega expects 0 or 1, not "9999"']),
        )
        for name, bad, ini, lines in cases:
            folder = plugin_folder(name)
            paths = [add_plugin(folder, sub, text, init) for sub, text, init in bad]
            args = ['-pluginspath', folder, '-video', 'none', '-sound', 'none']
            if ini is None:
                args += ['-plugin', 'alpha,omega' + ''.join(',' + s for s, _, init in bad if init and s == 'broken')]
            else:
                with open(os.path.join(folder, 'plugin.ini'), 'w') as f:
                    f.write(ini)
                args += ['-inipath', folder]
            run_folder, status = run(name, args)
            if status is None:
                continue
            text = output(run_folder)
            shown = text.splitlines()
            for line in lines:
                # a bad description is the later of two when its name is taken
                expected = [line.replace('{}', path) for path in paths] if '{}' in line else [line]
                if line.endswith('taken by '):
                    taken = [l for l in shown if 'the name "alpha" is taken by ' in l]
                    if len(taken) != 1:
                        failures.append('%s: not one line saying the name is taken: %s' % (name, text[-2000:]))
                    continue
                for want in expected:
                    # a line may go on to say where it was read
                    if not any(l == want or l.startswith(want + ' (') for l in shown):
                        failures.append('%s: no line %r in: %s' % (name, want, text[-2000:]))
            if 'Segmentation' in text or status < 0:
                failures.append('%s: ended by signal %d: %s' % (name, -status, text[-2000:]))
            # the good plugins start, once each; with the INI's bad values neither does
            for good in ('alpha', 'omega'):
                started = os.path.join(run_folder, 'started_' + good)
                count = len(open(started).read().splitlines()) if os.path.exists(started) else 0
                if count != (0 if ini else 1):
                    failures.append('%s: plugin %s started %d times: %s' % (name, good, count, text[-2000:]))

        # -createconfig over every bad description: only lines that read back
        everything = plugin_folder('everything')
        for _, bad, _, _ in cases:
            for sub, text, init in bad:
                add_plugin(everything, 'all_' + sub, text, init)
        for name, folder, expect_ini in (('createconfig', everything, True),
                                         ('createconfig_none', os.path.join(work, 'no_such_plugins'), False)):
            run_folder, status = run(name, ['-createconfig', '-pluginspath', folder])
            ini = os.path.join(run_folder, 'plugin.ini')
            if status != 0:
                failures.append('%s: status %s: %s' % (name, status, output(run_folder)[-2000:]))
            if not expect_ini:
                if os.path.exists(ini):
                    failures.append('%s: a plugin.ini of %d bytes with no plugin found' % (name, os.path.getsize(ini)))
                continue
            with open(ini, 'rb') as f:
                written = f.read().decode('latin-1')
            switches = []
            for line in written.split('\n'):
                if not line or line.startswith('#'):
                    continue
                if not re.fullmatch(r'[!-~]+ +[01]', line):
                    failures.append('%s: plugin.ini line %r is no switch line' % (name, line))
                switches.append(line.split()[0])
            # the good plugins and the one whose errors cannot be shown
            if sorted(switches) != ['alpha', 'broken', 'omega']:
                failures.append('%s: plugin.ini switches %s' % (name, sorted(switches)))

        # SIGTERM while a plugin starts without end, or a script's SQL runs
        # without end: the run ends by the stop a script gets, with status 0
        autoboot = os.path.join(work, 'autoboot_sql.lua')
        with open(autoboot, 'w') as f:
            f.write(AUTOBOOT_SQL)
        blocked_runs = []
        for call, text in BLOCKED.items():
            script = os.path.join(work, 'blocked_%s.lua' % call)
            with open(script, 'w') as f:
                f.write(BLOCKED_SCRIPT % text)
            blocked_runs.append(('sigterm_blocked_' + call, None, system_args + ['-autoboot_delay', '0', '-autoboot_script', script,
                                                                               '-seconds_to_run', '200']))
        for name, init, args in (
                ('sigterm_startplugin', SPIN_INIT % SPIN_LOOP, ['-video', 'none', '-sound', 'none']),
                ('sigterm_startplugin_sql', SPIN_INIT % SPIN_SQL, ['-video', 'none', '-sound', 'none']),
                ('sigterm_autoboot_sql', None, system_args + ['-autoboot_delay', '0', '-autoboot_script', autoboot,
                                                              '-seconds_to_run', '200'])) + tuple(blocked_runs):
            if init:
                folder = os.path.join(work, 'plugins', name)
                os.makedirs(folder)
                shutil.copy(os.path.join(shipped, 'boot.lua'), folder)
                add_plugin(folder, 'spin', description('spin'), init)
                args = args + ['-pluginspath', folder, '-plugin', 'spin']
            blocked = name.startswith('sigterm_blocked_')
            if blocked:
                os.makedirs(os.path.join(work, 'runs', name))
                os.mkfifo(os.path.join(work, 'runs', name, 'fifo'))
            # a standard input that stays open and never sends
            run_folder, proc = start(name, args, subprocess.PIPE if blocked else None)
            deadline = time.monotonic() + 240
            # a command says its process: the signal must find it waiting
            spinning = os.path.join(run_folder, 'child' if blocked and name != 'sigterm_blocked_read' else 'spinning')

            def started():
                return os.path.exists(spinning) and os.path.getsize(spinning) > 0
            while not started() and proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.01)
            if proc.poll() is not None or not started():
                failures.append('%s: the script did not start: %s' % (name, output(run_folder)[-2000:]))
                proc.kill()
                proc.wait()
                continue
            before = cpu_seconds(proc.pid)
            sent = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            ended = wait_for(proc, 60)
            if ended is None:
                failures.append('%s: still running 60 s after SIGTERM' % name)
                proc.kill()
                proc.wait()
                continue
            status = ended[0]
            after = proc.cpu_seconds - before
            print('%s: ended %d ms and %.2f s of processor time after SIGTERM, status %d'
                  % (name, (time.monotonic() - sent) * 1000, after, status))
            text = output(run_folder)
            if after > 1.0:
                failures.append('%s: %.2f s of processor time after SIGTERM' % (name, after))
            if status != 0:
                failures.append('%s: status %d, not 0: %s' % (name, status, text[-2000:]))
            if EXITING not in text:
                failures.append('%s: no %r in: %s' % (name, EXITING, text[-2000:]))
            if not blocked:
                continue
            proc.stdin.close()
            # the exit wrote its files, and ended the command it waited on
            for saved in EXIT_FILES:
                if not os.path.isfile(os.path.join(run_folder, *saved)):
                    failures.append('%s: no %s written at exit: %s' % (name, os.path.join(*saved), text[-2000:]))
            child = os.path.join(run_folder, 'child')
            if os.path.exists(child):
                pid = int(open(child).read())
                if os.path.exists('/proc/%d' % pid):
                    failures.append('%s: the command (process %d) outlived the program' % (name, pid))
            elif name != 'sigterm_blocked_read':
                failures.append('%s: the command did not start' % name)

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('all plugin folder runs passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
