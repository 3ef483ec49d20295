#!/usr/bin/env python3
"""gdb-multiarch on the 68020 test system, as a user runs the two.

Usage: gdb_runs.py PROGRAM ELF

The program starts "m68kgdb" with "-debug -debugger gdbstub -debugger_port
PORT" on a free loopback port; once it says it listens, gdb-multiarch runs in
batch mode on the ELF whose binary the system's RAM holds. The breakpoint
stops at the function's address by m68k-linux-gnu-nm, "stepi" reaches the
next address of m68k-linux-gnu-objdump's listing, the registers are listed,
the table reads back, "set var" changes what the loop computes, the write
watchpoint stops as a hardware one, "monitor" lines come back with the
console's text, the registers read again after a hard reset, and "detach"
lets the run end with status 0. A second run, stopped in the stub with no
client, ends with status 0 on a termination signal. Exits 77 (skipped)
without gdb-multiarch or the m68k cross tools.
"""

import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading

program, elf = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
TOOLS = ['gdb-multiarch', 'm68k-linux-gnu-nm', 'm68k-linux-gnu-objdump']
missing = [tool for tool in TOOLS if not shutil.which(tool)]
if not os.path.exists(elf):
    missing.append(elf + ' (built by m68k-linux-gnu-gcc)')
if missing:
    print('SKIP: missing ' + ', '.join(missing))
    sys.exit(77)

failures = 0


def check(name, ok, detail=''):
    global failures
    if ok:
        print('ok ' + name)
    else:
        failures += 1
        print('FAIL %s %s' % (name, detail))


# the symbols by nm, and the instruction addresses of the loop's function by
# objdump
symbols = {}
for line in subprocess.run(['m68k-linux-gnu-nm', elf], capture_output=True, text=True, check=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 3:
        symbols[fields[2]] = int(fields[0], 16)
listing = subprocess.run(['m68k-linux-gnu-objdump', '-d', elf], capture_output=True, text=True, check=True).stdout
step_addresses = []
inside = False
for line in listing.splitlines():
    if re.match(r'^[0-9a-f]+ <step>:', line):
        inside = True
    elif inside and not line.strip():
        break
    elif inside:
        found = re.match(r'^\s*([0-9a-f]+):', line)
        if found:
            step_addresses.append(int(found.group(1), 16))
step, entry, counter = symbols['step'], symbols['_start'], symbols['counter']
halt = symbols['halt']


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


work = tempfile.mkdtemp(prefix='gdb-runs-')
env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', QT_QPA_PLATFORM='offscreen')
env.pop('DISPLAY', None)
env.pop('WAYLAND_DISPLAY', None)


def start(port):
    """The program and a queue of its output lines (None at its end)."""
    run = subprocess.Popen([program, 'm68kgdb', '-debug', '-debugger', 'gdbstub', '-debugger_port', str(port),
                            '-video', 'none', '-sound', 'none', '-nothrottle', '-seconds_to_run', '2'],
                           cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    lines = queue.Queue()

    def pump():
        for text in run.stdout:
            lines.put(text.rstrip('\n'))
        lines.put(None)
    threading.Thread(target=pump, daemon=True).start()
    return run, lines


def wait_listening(port):
    """True once the program says it listens on the port; its lines go to output."""
    while True:
        try:
            line = lines.get(timeout=120)
        except queue.Empty:
            return False
        if line is None:
            return False
        output.append(line)
        if line == 'gdbstub: listening on port %d' % port:
            return True


def start_listening():
    """The program listening on a free port: its process, its port and whether
    it listens. A port taken between the look and the bind fails the start:
    another one is tried."""
    global output, lines
    for attempt in range(5):
        port = free_port()
        output = []
        run, lines = start(port)
        listening = wait_listening(port)
        if listening or not any('failed to start listening' in text for text in output):
            break
        run.wait()
    return run, port, listening


output = []
run, port, listening = start_listening()
check('the stub listens', listening, '\n'.join(output))
if not listening:
    run.kill()
    sys.exit(1)

gdb_commands = [
    'set confirm off',
    'set pagination off',
    'set remotetimeout 60',
    'target remote 127.0.0.1:%d' % port,
    'break step',
    'continue',
    'printf "BREAK %x\\n", $pc',
    'stepi',
    'printf "STEPI %x\\n", $pc',
    'info registers',
    'continue',
    'printf "TABLE "',
    'x/4xw &table',
    'set var counter = 0x1000',
    'continue',
    'printf "CHANGED "',
    'x/4xw &table',
    'delete',
    'watch counter',
    'continue',
    'delete',
    'monitor bpset %x' % halt,
    'monitor bplist',
    'monitor hardreset',
    'maintenance flush register-cache',
    'printf "AFTER RESET\\n"',
    'info registers',
    'detach',
]
gdb_args = ['gdb-multiarch', '-batch', '-nx']
for command in gdb_commands:
    gdb_args += ['-ex', command]
gdb_args.append(elf)
try:
    gdb = subprocess.run(gdb_args, cwd=work, capture_output=True, text=True, timeout=240)
    said = gdb.stdout + gdb.stderr
except subprocess.TimeoutExpired as timeout:
    partial = timeout.stdout or b''
    said = 'gdb timed out\n' + (partial.decode(errors='replace') if isinstance(partial, bytes) else partial)
print(said)

check('break at nm\'s address', 'BREAK %x' % step in said, 'step is at %x' % step)
check('stepi to objdump\'s next address', 'STEPI %x' % step_addresses[1] in said, 'next is %x' % step_addresses[1])
first_registers = said.split('AFTER RESET')[0]
names = ['d%d' % i for i in range(8)] + ['a%d' % i for i in range(6)] + ['fp', 'sp', 'ps', 'pc']
for name in names:
    check('register ' + name, re.search(r'^%s\s+0x' % name, first_registers, re.M) is not None)
check('the table', re.search(r'TABLE 0x%x <table>:\s+0x00000000\s+0x00000001\s+0x00000000\s+0x00000000' % symbols['table'], said) is not None)
check('set var changes the count', re.search(r'CHANGED 0x%x <table>:\s+0x00000000\s+0x00001001\s+0x00000000\s+0x00000000' % symbols['table'], said) is not None)
check('hardware watchpoint', 'Hardware watchpoint 2: counter' in said and re.search(r'Old value = 4097\s+New value = 4098', said) is not None)
check('monitor lines', re.search(r'Breakpoint [0-9A-F]+ set', said) is not None and ('%08X' % halt) in said.upper())
after = said.split('AFTER RESET')[-1]
check('registers after a hard reset', re.search(r'^pc\s+0x%x\b' % entry, after, re.M) is not None and re.search(r'^sp\s+0x10000\b', after, re.M) is not None)
check('detached', 'Detaching from program' in said or '[Inferior 1 (Remote target) detached]' in said)

# the run ends by itself once detached
rest = []
while True:
    try:
        line = lines.get(timeout=120)
    except queue.Empty:
        break
    if line is None:
        break
    rest.append(line)
try:
    status = run.wait(timeout=120)
except subprocess.TimeoutExpired:
    run.kill()
    status = 'still running'
check('the run ends with status 0', status == 0, '%s\n%s' % (status, '\n'.join(output + rest)))

# stopped in the stub with no client, a termination signal ends the run as it
# ends one that runs
run, port, listening = start_listening()
check('the second run listens', listening, '\n'.join(output))
run.send_signal(signal.SIGTERM)
try:
    status = run.wait(timeout=120)
except subprocess.TimeoutExpired:
    run.kill()
    status = 'still running'
check('a termination signal ends the stopped run', status == 0, '%s\n%s' % (status, '\n'.join(output)))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
