#!/usr/bin/env python3
"""A trusted script that holds every descriptor it can get, of each kind a
binding gives (lfs.dir iterators, io.popen pipes read and written, io.tmpfile files and
SQLite databases in WAL mode, three descriptors each), until the binding
refuses, under descriptor limits of 256 and 1,024. While it holds them the
machine is paused and an HTTP client gets an answer (a status line, not a
connection closed unanswered), and in one run a client of the output server
its first line; then the run goes on to its end, and the
exit writes the NVRAM, both configuration files and the final snapshot,
saying no failure, with status 0.
  descriptor_exit_runs.py PROGRAM TEST_BIOS LSAN_SUPP"""
import concurrent.futures
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import zipfile

LIMITS = (256, 1024)

# how each kind takes one more: true, or false and the refusal's text
TAKE = {
    'folders': '''function ()
  local ok, iterator, folder = pcall(lfs.dir, ".")
  if not ok then return false, iterator end
  held[#held + 1] = folder
  return true
end''',
    'processes': '''function ()
  -- a few read, then written: a pipe written to leaves the descriptor below
  -- its own free, and the lowest free one stays below them all
  local pipe, err = io.popen("exec true", (#held < 16) and "r" or "w")
  if not pipe then return false, err end
  held[#held + 1] = pipe
  return true
end''',
    'temporary files': '''function ()
  local file, err = io.tmpfile()
  if not file then return false, err end
  held[#held + 1] = file
  return true
end''',
    'databases': '''function ()
  local db, code, err = sqlite3.open(("db/%d.sqlite"):format(#held))
  if not db then return false, tostring(code) .. " " .. tostring(err) end
  held[#held + 1] = db
  -- the WAL and its index are opened by the first write
  if db:exec("PRAGMA journal_mode=WAL; CREATE TABLE t (v); INSERT INTO t VALUES (1);") ~= sqlite3.OK then
    return false, db:errmsg()
  end
  return true
end''',
}

SCRIPT = '''
sqlite3 = require("lsqlite3")
lfs = require("lfs")
held = {}
local take = %s
local state = "start"
emu.register_frame_done(function ()
  if state ~= "start" then return end
  state = "holding"
  local refusal
  for i = 1, 5000 do
    local ok, err = take()
    if not ok then refusal = err break end
  end
  emu.print_error(("held %%d, refused as: %%s"):format(#held, tostring(refusal)))
  state = "paused"
  emu.pause()
end)
emu.register_periodic(function ()
  if state == "paused" and lfs.attributes("answered") then
    state = "resumed"
    emu.unpause()
  end
end)
'''

REFUSALS = {
    'folders': 'cannot open .: Too many open files',
    'processes': 'Too many open files',
    'temporary files': 'Too many open files',
    # the database, or the WAL its first write opens
    'databases': ('Too many open files', 'unable to open database file'),
}

SAVED = (('nvram', 'coh1002m', 'at28c16'), ('cfg', 'default.cfg'), ('cfg', 'coh1002m.cfg'),
         ('snap', 'coh1002m', 'final.png'))


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def first_line(port, end, request=b''):
    """the first line (up to end) a server on port sends, after the request
    when one is given, or what went wrong"""
    try:
        with socket.create_connection(('127.0.0.1', port), timeout=20) as s:
            s.sendall(request)
            data = b''
            while end not in data:
                got = s.recv(4096)
                if not got:
                    break
                data += got
            return data.split(end)[0].decode('latin-1') if data else 'closed unanswered'
    except OSError as error:
        return 'failed: %s' % error


# the run whose output server is asked too (its port is fixed: one at a time)
OUTPUT_CASE = ('temporary files', 1024)
OUTPUT_PORT = 8000


def main(argv):
    program, bios, supp = argv[1:4]
    program = os.path.abspath(program)
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env.update(SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='dummy',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(supp))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        roms = os.path.join(work, 'roms')
        os.mkdir(roms)
        with open(bios, 'rb') as f, zipfile.ZipFile(os.path.join(roms, 'coh1002m.zip'), 'w') as zipped:
            zipped.writestr('m534002c-61.ic353', f.read())
            zipped.writestr('mg01.ic652', b'\x31\x41\x59\x26\x53\x58\x97\x93')

        def case(kind_limit):
            kind, limit = kind_limit
            name = '%s_%d' % (kind.replace(' ', '_'), limit)
            folder = os.path.join(work, name)
            os.makedirs(os.path.join(folder, 'db'))
            os.makedirs(os.path.join(folder, 'http'))
            with open(os.path.join(folder, 'http', 'index.html'), 'w') as f:
                f.write('<p>here</p>\n')
            with open(os.path.join(folder, 'hold.lua'), 'w') as f:
                f.write(SCRIPT % TAKE[kind])
            port = free_port()
            out = open(os.path.join(folder, 'out.txt'), 'w')
            proc = subprocess.Popen(
                [program, 'coh1002m', '-rompath', roms, '-sound', 'none', '-video', 'none', '-nothrottle',
                 '-seconds_to_run', '1', '-autoboot_delay', '0', '-autoboot_script', 'hold.lua',
                 '-http', '-http_port', str(port), '-http_root', 'http']
                + (['-output', 'network'] if kind_limit == OUTPUT_CASE else []),
                cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT,
                preexec_fn=lambda: __import__('resource').setrlimit(__import__('resource').RLIMIT_NOFILE, (limit, limit)))
            out.close()
            answer = 'not asked'
            held = None
            deadline = time.monotonic() + 240
            while proc.poll() is None and time.monotonic() < deadline:
                with open(os.path.join(folder, 'out.txt'), errors='replace') as f:
                    held = re.search(r'^held (\d+), refused as: (.*)$', f.read(), re.M)
                if held:
                    break
                time.sleep(0.05)
            outputs = None
            if held:
                # the status line the server answers GET / with
                answer = first_line(port, b'\r\n', b'GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n')
                if kind_limit == OUTPUT_CASE:
                    outputs = first_line(OUTPUT_PORT, b'\r')
            open(os.path.join(folder, 'answered'), 'w').close()
            try:
                status = proc.wait(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                proc.kill()
                status = proc.wait()
                failures.append('%s: still running after 240 s' % name)
            with open(os.path.join(folder, 'out.txt'), errors='replace') as f:
                text = f.read()
            return name, kind, limit, folder, status, held, answer, outputs, text

        cases = [(kind, limit) for kind in TAKE for limit in LIMITS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(case, cases))

        for name, kind, limit, folder, status, held, answer, outputs, text in results:
            print('%s: status %s, %s, HTTP: %s%s' % (name, status, held.group(0) if held else 'nothing held', answer,
                                                  ', output server: %s' % outputs if outputs else ''))
            if status != 0:
                failures.append('%s: status %s: %s' % (name, status, text[-2000:]))
            if not held:
                failures.append('%s: the script did not say what it held: %s' % (name, text[-2000:]))
                continue
            # all but the kept descriptors taken: a refusal ended the taking, not the count
            per = 3 if kind == 'databases' else 1
            refusals = REFUSALS[kind] if isinstance(REFUSALS[kind], tuple) else (REFUSALS[kind],)
            if int(held.group(1)) * per < limit // 2 or not any(refusal in held.group(2) for refusal in refusals):
                failures.append('%s: %s, not refused as %s past %d descriptors' % (name, held.group(0), ' or '.join(refusals), limit // 2))
            if not re.match(r'HTTP/1\.1 (200|503) ', answer):
                failures.append('%s: the HTTP client got %r' % (name, answer))
            if (kind, limit) == OUTPUT_CASE and outputs != 'vexo_start = coh1002m':
                failures.append('%s: the output server client got %r' % (name, outputs))
            for saved in SAVED:
                if not os.path.isfile(os.path.join(folder, *saved)) or not os.path.getsize(os.path.join(folder, *saved)):
                    failures.append('%s: no %s written at exit: %s' % (name, os.path.join(*saved), text[-2000:]))
            for line in sorted(set(text.splitlines())):
                if line.startswith('Could not') or line.startswith('Error ') or '[LUA ERROR]' in line:
                    failures.append('%s: %r' % (name, line))
    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
