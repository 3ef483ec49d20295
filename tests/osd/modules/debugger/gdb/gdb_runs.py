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
console's text, the registers read again after a hard reset, a memory
write longer than a packet gets the error reply, one that would wrap past
the top of the space is refused and leaves the reset vectors as they were,
and after "detach" a new "target remote" finds the machine stopped; the last
"detach" lets the run end with status 0. A second run, stopped in the stub,
takes 100 clients that connect at once and close, refuses the addresses and
ranges that pass the top of 32 bits, answers 2,000 reads within a bound set
by a local echo's round trips, lets go of a client that sent half a packet
and serves the next, and ends with status 0 on a termination signal; a
third, whose client asks and never
reads, drops that client and ends within a second of the signal. A port out
of the range is an error that names the option. Exits 77 (skipped) without
gdb-multiarch or the m68k cross tools.
"""

import os
import queue
import re
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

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


def start(port, environment, throttle):
    """The program and a queue of its output lines (None at its end)."""
    run = subprocess.Popen([program, 'm68kgdb', '-debug', '-debugger', 'gdbstub', '-debugger_port', str(port),
                            '-video', 'none', '-sound', 'none', '-throttle' if throttle else '-nothrottle',
                            '-seconds_to_run', '2'],
                           cwd=work, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    lines = queue.Queue()

    def pump():
        for text in run.stdout:
            lines.put(text.rstrip('\n'))
        lines.put(None)
    threading.Thread(target=pump, daemon=True).start()
    return run, lines


def next_line():
    """The program's next output line; None at its end or after two quiet minutes."""
    try:
        return lines.get(timeout=120)
    except queue.Empty:
        return None


def end_status(run):
    """The run's exit status, or 'still running' after two minutes (it is killed)."""
    try:
        return run.wait(timeout=120)
    except subprocess.TimeoutExpired:
        run.kill()
        return 'still running'


def wait_listening(port):
    """True once the program says it listens on the port; its lines go to output."""
    while True:
        line = next_line()
        if line is None:
            return False
        output.append(line)
        if line == 'gdbstub: listening on port %d' % port:
            return True


def start_listening(environment=env, throttle=False):
    """The program listening on a free port: its process, its port and whether
    it listens. A port taken between the look and the bind fails the start:
    another one is tried."""
    global output, lines
    for attempt in range(5):
        port = free_port()
        output = []
        run, lines = start(port, environment, throttle)
        listening = wait_listening(port)
        if listening or not any('failed to start listening' in text for text in output):
            break
        run.wait()
    return run, port, listening


output = []
# At full speed the two seconds it runs after the first detach can pass
# before the next client has connected; at real speed they cannot.
run, port, listening = start_listening(throttle=True)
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
    # eight bytes from four below the top would wrap onto the reset vectors
    'set {unsigned long long}0xfffffffc = 0x1122334455667788',
    'printf "VECTORS "',
    'x/2xw 0',
    'monitor bpset %x' % halt,
    'monitor bplist',
    'monitor hardreset',
    'maintenance flush register-cache',
    'printf "AFTER RESET\\n"',
    'info registers',
    'maint packet M0,8000000000000000:',
    # detached, the machine runs on; the stub stops it for the next client
    'detach',
    'target remote 127.0.0.1:%d' % port,
    'printf "AGAIN %x\\n", $pc',
    'x/1xw &counter',
    'x/1xw &counter',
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
check('a write past the top is refused', 'Cannot access memory at address 0xfffffffc' in said
      and re.search(r'VECTORS 0x0( <[^>]*>)?:\s+0x00010000\s+0x%08x' % entry, said) is not None)
check('monitor lines', re.search(r'Breakpoint [0-9A-F]+ set', said) is not None and ('%08X' % halt) in said.upper())
after = said.split('AFTER RESET')[-1]
check('registers after a hard reset', re.search(r'^pc\s+0x%x\b' % entry, after, re.M) is not None and re.search(r'^sp\s+0x10000\b', after, re.M) is not None)
check('a length past the packet gets the error reply', 'received: "E01"' in said)
check('detached', 'Detaching from program' in said or '[Inferior 1 (Remote target) detached]' in said)
again = said.split('AGAIN')[-1]
counts = re.findall(r'<counter>:\s+(0x[0-9a-f]+)', again)
check('the next client reads a stopped target', 'AGAIN' in said and len(counts) == 2 and counts[0] == counts[1], again)

# the run ends by itself once detached
rest = []
line = next_line()
while line is not None:
    rest.append(line)
    line = next_line()
status = end_status(run)
check('the run ends with status 0', status == 0, '%s\n%s' % (status, '\n'.join(output + rest)))



def frame(text):
    data = text.encode('latin-1')
    return b'$' + data + b'#' + b'%02x' % (sum(data) % 256)


class client:
    """A raw client of the remote protocol: a packet out, its "+" and reply in."""

    def __init__(self):
        self.conn = socket.create_connection(('127.0.0.1', port), timeout=60)
        self.pending = b''

    def ask(self, text):
        self.conn.sendall(frame(text))
        while not (self.pending.startswith(b'+$') and b'#' in self.pending and len(self.pending) >= self.pending.index(b'#') + 3):
            chunk = self.conn.recv(65536)
            if not chunk:
                return 'closed'
            self.pending += chunk
        end = self.pending.index(b'#')
        reply, self.pending = self.pending[2:end].decode('latin-1'), self.pending[end + 3:]
        return reply

    def closed(self):
        """True once the stub has closed the connection (nothing comes before)."""
        try:
            self.conn.settimeout(20)
            return self.conn.recv(1) == b''
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False


# Stopped in the stub, at real speed: 100 clients that connect at once and
# close fit the listener's queue and never stop the machine; the wrapping
# addresses and ranges of 32 bits are refused; 2,000 reads take their turns
# at the pace of a local echo; a client that sends half a packet is let go
# after the stub's limit, turning others away meanwhile, and the next one is
# served. Then a termination signal ends the run as it ends one that runs.
run, port, listening = start_listening(throttle=True)
check('the second run listens', listening, '\n'.join(output))
began = time.monotonic()
waiting = selectors.DefaultSelector()
for i in range(100):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setblocking(False)
    s.connect_ex(('127.0.0.1', port))
    waiting.register(s, selectors.EVENT_WRITE)
connected = 0
while waiting.get_map() and time.monotonic() - began < 30:
    for key, _ in waiting.select(timeout=1):
        connected += key.fileobj.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0
        waiting.unregister(key.fileobj)
        key.fileobj.close()
served = client()
stop_reply = served.ask('?')
took = time.monotonic() - began
print('100 clients connected and closed, the next one served, in %.3f s' % took)
check('100 clients at once connect and the next is served at once', (connected, stop_reply[:3], took < 0.9) == (100, 'T05', True),
      '%d connected, %r, %.3f s' % (connected, stop_reply, took))
vectors = served.ask('m0,8')
table = [
    ('M100000004,4:cafef00d', 'E01'),
    ('Mfffffffe,4:11223344', 'E01'),
    ('m100000000,4', 'E01'),
    ('mfffffffe,4', 'E01'),
    ('mffffffff,1', None),
    ('Z0,ffffffffffffffff,2', 'E01'),
    ('Z1,100000000,2', 'E01'),
    ('Z2,214c,ffffffff', 'E01'),
    ('Z4,fffffffc,10', 'E01'),
    ('Z3,fffffffc,4', 'OK'),
    ('z3,fffffffc,4', 'OK'),
    ('z0,100000000,2', 'E01'),
    ('qRcmd,' + 'bplist'.encode().hex(), 'No breakpoints currently installed\n'.encode().hex().replace('0a', '0A')),
    ('qRcmd,' + 'wplist'.encode().hex(), 'No watchpoints currently installed\n'.encode().hex().replace('0a', '0A')),
    ('m0,8', vectors),
]
for packet, expected in table:
    got = served.ask(packet)
    check('packet ' + packet, (expected is None and len(got) == 2) or got == expected, '%r, expected %r' % (got, expected))

# the baseline: the same round trips through a local echo process
echo = subprocess.Popen([sys.executable, '-c', '''
import socket, sys
server = socket.create_server(('127.0.0.1', 0))
print(server.getsockname()[1], flush=True)
conn, _ = server.accept()
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
while True:
    data = conn.recv(65536)
    if not data:
        break
    conn.sendall(b'+$' + data[1:])
'''], stdout=subprocess.PIPE, text=True)
echo_conn = socket.create_connection(('127.0.0.1', int(echo.stdout.readline())), timeout=60)
echo_conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
served.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
requests = [frame('m%x,4' % (4 * (i % 4096))) for i in range(2000)]
began = time.monotonic()
for request in requests:
    echo_conn.sendall(request)
    got = b''
    while len(got) < len(request) + 1:
        got += echo_conn.recv(65536)
baseline = time.monotonic() - began
echo_conn.close()
echo.wait()
began = time.monotonic()
replies = [served.ask('m%x,4' % (4 * (i % 4096))) for i in range(2000)]
took = time.monotonic() - began
# the old stub slept a millisecond a read: 2 s at least
bound = max(1.0, 10 * baseline)
print('2,000 reads in %.3f s, through the echo in %.3f s' % (took, baseline))
check('2,000 reads answered as they come', all(len(r) == 8 for r in replies) and took < bound, '%.3f s, bound %.3f s' % (took, bound))

served.conn.sendall(b'$m0,4')
began = time.monotonic()
other = socket.create_connection(('127.0.0.1', port), timeout=60)
other.settimeout(60)
try:
    check('another client is turned away meanwhile', other.recv(1) == b'')
except ConnectionResetError:
    check('another client is turned away meanwhile', True)
other.close()
let_go = served.closed()
took = time.monotonic() - began
print('the client with half a packet let go after %.3f s' % took)
check('a client stalled in a packet is let go after the limit', let_go and 1.5 < took < 10, took)
after = client()
reply = after.ask('?')
check('the next client is served', reply.startswith('T05'), reply)
run.send_signal(signal.SIGTERM)
status = end_status(run)
rest = []
line = next_line()
while line is not None:
    rest.append(line)
    line = next_line()
check('a termination signal ends the stopped run', status == 0, '%s\n%s' % (status, '\n'.join(output + rest)))
check('the stalled client is said', any('sent part of a packet and no more' in text for text in rest), '\n'.join(rest))

# A client that asks and never reads: its replies pile up past the stub's
# bound, the stub drops it and says so, and the run still ends on a
# termination signal within a second.
# The sanitizers' leak scan at the end, which the other runs make, is left
# out of the second timed here: it is not the program's.
quick_exit = dict(env, ASAN_OPTIONS=(env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':'))
run, port, listening = start_listening(quick_exit)
check('the third run listens', listening, '\n'.join(output))
flooder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
flooder.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
flooder.settimeout(60)
flooder.connect(('127.0.0.1', port))
request = b'$m0,2000#%02x' % (sum(b'm0,2000') % 256)


def flood():
    try:
        while True:
            flooder.sendall(request * 64)
    except OSError:
        pass
threading.Thread(target=flood, daemon=True).start()
dropped = False
line = next_line()
while line is not None and not dropped:
    output.append(line)
    dropped = line == 'gdbstub: the client reads no replies, connection dropped'
    line = None if dropped else next_line()
check('the client that never reads is dropped', dropped, '\n'.join(output))
sent = time.monotonic()
run.send_signal(signal.SIGTERM)
status = end_status(run)
took = time.monotonic() - sent
print('the run ended %.3f s after the termination signal' % took)
check('a termination signal ends it within a second', status == 0 and took < 1.0, '%s after %.3f s' % (status, took))
flooder.close()

# a port out of the range is refused, naming the option
bad = subprocess.run([program, 'm68kgdb', '-debug', '-debugger', 'gdbstub', '-debugger_port', '70000',
                      '-video', 'none', '-sound', 'none', '-nothrottle', '-seconds_to_run', '2'],
                     cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
check('port 70000 is an error naming the option', bad.returncode != 0 and '-debugger_port 70000 is not a port from 1 to 65535' in bad.stdout + bad.stderr
      and 'listening' not in bad.stdout + bad.stderr, '%d\n%s%s' % (bad.returncode, bad.stdout, bad.stderr))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
