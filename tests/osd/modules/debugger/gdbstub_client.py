#!/usr/bin/env python3
# A GDB remote-protocol client for the stub's tests: connects to the port
# given, runs one scenario, prints "ok NAME" or "FAIL NAME: ..." per check and
# exits 1 when any check failed. The last packet lets the machine end.
import socket
import subprocess
import sys
import time

port = int(sys.argv[1])
scenario = sys.argv[2]
failures = 0


def connect(receive_buffer=None):
    deadline = time.monotonic() + 60
    while True:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        s.settimeout(60)
        try:
            s.connect(('127.0.0.1', port))
            return s
        except OSError:
            s.close()
            if time.monotonic() > deadline:
                raise
            time.sleep(0.01)


conn = connect(4096 if scenario == 'flood' else None)
pending = b''


def check(name, got, expected):
    global failures
    if got == expected:
        print('ok ' + name)
    else:
        failures += 1
        print('FAIL %s: got %r, expected %r' % (name, got, expected))


def read_byte():
    global pending
    while not pending:
        chunk = conn.recv(65536)
        if not chunk:
            return b''
        pending += chunk
    b, pending = pending[:1], pending[1:]
    return b


def read_packet():
    # the text of the next "$...#xx" reply; its checksum is checked
    while True:
        b = read_byte()
        if b == b'$':
            break
        if b == b'':
            return None
    data = b''
    while True:
        b = read_byte()
        if b == b'#':
            break
        data += b
    digits = read_byte() + read_byte()
    if int(digits, 16) != sum(data) % 256:
        print('FAIL checksum of %r: %r' % (data, digits))
        global failures
        failures += 1
    return data.decode('latin-1')


def frame(text):
    data = text.encode('latin-1')
    return b'$' + data + b'#' + ('%02x' % (sum(data) % 256)).encode()


def ask(text):
    conn.sendall(frame(text))
    ack = read_byte()
    if ack != b'+':
        return 'no ack: %r' % ack
    return read_packet()


def hexline(text):
    return text.encode().hex()


def target_xml(piece):
    text = ''
    offset = 0
    kinds = ''
    while True:
        reply = ask('qXfer:features:read:target.xml:%x,%x' % (offset, piece))
        kinds += reply[0]
        text += reply[1:]
        offset += len(reply) - 1
        if reply[0] == 'l':
            break
    unescaped = ''
    i = 0
    while i < len(text):
        if text[i] == '}':
            unescaped += chr(ord(text[i + 1]) ^ 0x20)
            i += 2
        else:
            unescaped += text[i]
            i += 1
    return unescaped, kinds, offset


Z80_XML = (
    '<?xml version="1.0"?>\n'
    '<!DOCTYPE target SYSTEM "gdb-target.dtd">\n'
    '<target version="1.0">\n'
    '<architecture>z80</architecture>\n'
    '  <feature name="vexo.z80">\n'
    + ''.join('    <reg name="%s" bitsize="16" type="%s"/>\n' % (n, t) for n, t in [
        ('af', 'int'), ('bc', 'int'), ('de', 'int'), ('hl', 'int'),
        ("af'", 'int'), ("bc'", 'int'), ("de'", 'int'), ("hl'", 'int'),
        ('ix', 'int'), ('iy', 'int'), ('sp', 'data_ptr'), ('pc', 'code_ptr')])
    + '  </feature>\n'
    '</target>\n')


if scenario == 'framing':
    conn.sendall(b'$?#3f')
    check('ack', read_byte(), b'+')
    check('stop reply', read_packet(), 'T05')
    conn.sendall(b'$?#3F')
    check('upper-case digits', (read_byte(), read_packet()), (b'+', 'T05'))
    conn.sendall(b'$?#40')
    check('bad checksum', read_byte(), b'-')
    # "#3g" sends nothing: the next packet's answer comes first
    conn.sendall(b'$?#3g' + frame('qC'))
    check('invalid checksum', (read_byte(), read_packet()), (b'+', 'QC1'))
    # 16384 data bytes fit; a longer packet is read to its end, unanswered
    # but for "-", its "$" and 0x03 bytes taken as data
    conn.sendall(frame('q' + 'x' * 16383))
    check('full packet', (read_byte(), read_packet()), (b'+', ''))
    conn.sendall(frame('q' + 'x' * 16384 + '$?#3f\x03') + frame('qC'))
    check('overflow refused', (read_byte(), read_byte(), read_packet()), (b'-', b'+', 'QC1'))
    # a second client is turned away: its connection ends unanswered
    second = socket.create_connection(('127.0.0.1', port), timeout=60)
    try:
        check('second client turned away', second.recv(1), b'')
    except ConnectionResetError:
        check('second client turned away', b'', b'')
    second.close()
    # the interrupt byte between packets: the machine is stopped already
    conn.sendall(b'\x03' + frame('qC'))
    check('interrupt ignored when stopped', (read_byte(), read_packet()), (b'+', 'QC1'))
    # running, then stopped by the interrupt byte
    conn.sendall(frame('c'))
    check('continue acked', read_byte(), b'+')
    conn.sendall(b'\x03')
    check('interrupt stops', read_packet(), 'T05')
    conn.sendall(frame('k'))
    check('kill acked', read_byte(), b'+')
    check('kill has no reply', read_packet(), None)

elif scenario == 'maps':
    check('g before the description', ask('g'), 'E01')
    xml, kinds, size = target_xml(0x40)
    check('description', xml, Z80_XML)
    check('pieces', kinds[-1] == 'l' and set(kinds[:-1]) <= {'m'} and len(kinds) > 2, True)
    check('read at the size', ask('qXfer:features:read:target.xml:%x,40' % size), 'l')
    check('read past the size', ask('qXfer:features:read:target.xml:%x,40' % (size + 1)), 'E01')
    with open(sys.argv[3], 'w') as f:
        f.write(xml)
    lint = subprocess.run(['xmllint', '--noout', sys.argv[3]], capture_output=True, text=True)
    check('xmllint', (lint.returncode, lint.stderr), (0, ''))
    check('P pc', ask('Pb=3412'), 'OK')
    check('p pc', ask('pb'), '3412')
    stop = ask('?')
    check('stop reply registers', stop.startswith('T050a:') and ';0b:3412;' in stop and stop.endswith(';'), True)
    check('g', len(ask('g')), 12 * 4)
    conn.sendall(frame('k'))
    read_byte()

elif scenario == 'packets':
    table = [
        ('qRcmd,' + hexline('bpset 100'), hexline('Breakpoint 1 set') + '0A'),
        ('qRcmd,' + hexline('bpset 200'), hexline('Breakpoint 2 set') + '0A'),
        ('qSupported:multiprocess+;xmlRegisters=i386', 'PacketSize=4000;qXfer:features:read+'),
        ('qC', 'QC1'),
        ('qfThreadInfo', 'm1'),
        ('qsThreadInfo', 'l'),
        ('qAttached', ''),
        ('qL1', ''),
        ('g', 'E01'),
        ('p0', 'E01'),
        ('!', 'OK'),
        ('m0,0', ''),
        ('M0,0:', 'OK'),
        ('M0,0:00', 'E01'),
        ('M8100,2:abcd', 'OK'),
        ('m8100,2', 'abcd'),
        ('M8100,2:abc', 'E01'),
        ('M8100,2:zz00', 'E01'),
        ('m8100,2', 'abcd'),
        ('m8100', 'E01'),
        ('m0,2001', 'E01'),
        ('mffffffff,ffffffff', 'E01'),
        # lengths past what a packet carries, before they are counted
        ('M0,8000000000000000:', 'E01'),
        ('M0,4000000000000001:00', 'E01'),
        ('m0,ffffffffffffffff', 'E01'),
        ('qXfer:features:read:target.xml:ffffffffffffffff,ffffffffffffffff', 'E01'),
        ('qXfer:features:read:target.xml:0,ffffffffffffffff', None),
        ('Z2,8000,0', 'E01'),
        # the 16-bit space's addresses and ranges, as the console takes them:
        # nothing past the top is cut, wrapped or read as another address
        ('mffff,1', None),
        ('mffff,2', 'E01'),
        ('m10000,1', 'E01'),
        ('m10000,0', 'E01'),
        ('m100000000,1', 'E01'),
        ('M8100,2:1234', 'OK'),
        ('M10100,2:5678', 'E01'),
        ('Mffff,2:5678', 'E01'),
        ('m8100,2', '1234'),
        ('m0,2', None),
        ('Z0,10000,1', 'E01'),
        ('Z0,ffffffffffffffff,2', 'E01'),
        ('Z1,ffff,1', 'OK'),
        ('z1,ffff,1', 'OK'),
        ('z0,1ffff,1', 'E01'),
        ('Z2,8000,ffffffff', 'E01'),
        ('Z2,fffc,10', 'E01'),
        ('Z4,ffff,2', 'E01'),
        ('Z3,10000,1', 'E01'),
        ('z2,18000,1', 'E01'),
        ('Z2,fffe,2', 'OK'),
        ('z2,fffe,2', 'OK'),
        ('Hg0', 'OK'), ('Hg1', 'OK'), ('Hg-1', 'OK'), ('Hc-1', 'OK'),
        ('Hg2', ''), ('Hs1', ''),
        ('vCont?', ''),
        ('c1', ''), ('s1', ''), ('Dx', ''),
        ('z0,1234,1', 'E01'),
        ('Z0,1234,1', 'OK'),
        ('z0,1234,1', 'OK'),
        ('Z5,1234,1', ''),
        # a type is read whole: none past the known ones wraps onto one
        ('Z4294967298,3100,4', ''), ('Z4294967296,1234,1', ''), ('Z-4294967294,3100,4', ''),
        ('z4294967296,1234,1', ''), ('Z99999999999999999999,1234,1', ''),
        ('Z0,1234', 'E01'),
        ('Z0,1234,1x', 'E01'),
        ('qRcmd,', 'OK'),
        ('qRcmd,' + hexline('do 1'), 'OK'),
        ('qRcmd,' + hexline('print 1'), hexline('1') + '0A'),
        ('qRcmd,' + hexline('bpenable'), hexline('Enabled all breakpoints') + '0A'),
        ('qRcmd,123', 'E01'),
        ('qRcmd,zz', 'E01'),
        ('qRcmd,' + hexline('save /tmp/x,0,10'), hexline("Remote path refused: '/tmp/x'") + '0A'),
        ('qRcmd,' + hexline('dump a/../../x,0,10'), hexline("Remote path refused: 'a/../../x'") + '0A'),
        ('qRcmd,' + hexline('trace >>/tmp/t'), hexline("Remote path refused: '>>/tmp/t'") + '0A'),
        ('qRcmd,' + hexline('bpset 300,1,{save /tmp/y,0,1}'), hexline("Remote path refused: '/tmp/y'") + '0A'),
        ('qRcmd,' + hexline('sou /etc/passwd'), hexline("Remote path refused: '/etc/passwd'") + '0A'),
        ('qRcmd,' + hexline('mount flop,../disk.mfi'), hexline("Remote path refused: '../disk.mfi'") + '0A'),
        ('qRcmd,' + hexline('ss ok; snap /tmp/s.png'), hexline("Remote path refused: '/tmp/s.png'") + '0A'),
        # the lines a remote line leaves to run later, with braces or none
        ('qRcmd,' + hexline('bpset 300,1,snap /tmp/b.png'), hexline("Remote path refused: '/tmp/b.png'") + '0A'),
        ('qRcmd,' + hexline('wpset 8000,1,w,1,{save /tmp/w,0,1}'), hexline("Remote path refused: '/tmp/w'") + '0A'),
        ('qRcmd,' + hexline('rpset 1,{dump ../d,0,1}'), hexline("Remote path refused: '../d'") + '0A'),
        ('qRcmd,' + hexline('trace t.log,0,noloop,{snap /tmp/t.png}'), hexline("Remote path refused: '/tmp/t.png'") + '0A'),
        ('qRcmd,' + hexline('trace ../{game}.log'), hexline("Remote path refused: '../{game}.log'") + '0A'),
        ('qRcmd,' + hexline('cl /tmp/c.xml'), hexline("Remote path refused: '/tmp/c.xml'") + '0A'),
        ('qRcmd,' + hexline('wplist'), hexline('No watchpoints currently installed') + '0A'),
        ('qXfer:features:read:other.xml:0,10', ''),
    ]
    for packet, expected in table:
        got = ask(packet)
        if expected is None and packet.startswith('m'):
            check(packet[:60], len(got) == 2 * int(packet.split(',')[1], 16) and got != 'E01', True)
        elif expected is None:
            check(packet[:60], got[:1], 'l')
        else:
            check(packet[:60], got, expected)
    bplist = ask('qRcmd,' + hexline('bplist'))
    check('bplist ends 0A', bplist.endswith('0A'), True)
    text = bytes.fromhex(bplist.replace('0A', '0a')).decode()
    check('bplist lines', ('100' in text) and ('200' in text) and text.count('\n') >= 2, True)
    # nor did a refused point land on another address
    check('only the two points', text.count(' @ '), 2)
    check('no watchpoint left', ask('qRcmd,' + hexline('wplist')), hexline('No watchpoints currently installed') + '0A')
    ask('qRcmd,' + hexline('bpclear'))
    target_xml(0x100)
    # a G packet refused writes no register
    registers = ask('g')
    check('short G', ask('G' + '1111' * 3 + '22'), 'E01')
    check('a short G writes nothing', ask('g'), registers)
    check('long G', ask('G' + '1111' * 12 + '11'), 'E01')
    check('a long G writes nothing', ask('g'), registers)
    check('G of a bad digit', ask('G' + '1111' * 11 + 'zz11'), 'E01')
    check('a G with a bad digit writes nothing', ask('g'), registers)
    check('p past the count', ask('pc'), 'E01')
    check('p negative', ask('p-1'), 'E01')
    check('P without =', ask('P1'), 'E01')
    check('P bad value', ask('P1=zz'), 'E01')
    # a write watchpoint on the counter, then a CPU write there
    check('Z2', ask('Z2,%x,1' % 0x8000), 'OK')
    conn.sendall(frame('c'))
    read_byte()
    stop = read_packet()
    check('watch stop', stop.startswith('T05watch:8000;'), True)
    check('z2', ask('z2,8000,1'), 'OK')
    check('? after z2', ask('?').startswith('T05watch:8000;'), True)
    check('z2 again', ask('z2,8000,1'), 'E01')
    check('step', ask('qC'), 'QC1')
    conn.sendall(frame('s'))
    read_byte()
    check('step stop', read_packet().startswith('T050a:'), True)
    conn.sendall(frame('k'))
    read_byte()
    check('kill has no reply', read_packet(), None)

elif scenario == 'detach':
    check('first client', ask('qC'), 'QC1')
    held = ask('m8000,1')
    # no other program takes the port while a client is attached
    squatter = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    squatter.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        squatter.bind(('127.0.0.1', port))
        check('the port is kept', 'bound by another', 'kept')
    except OSError:
        check('the port is kept', 'kept', 'kept')
    squatter.close()
    # each step waits on what the stub says: the reply, then its close
    conn.sendall(frame('D'))
    check('detach', (read_byte(), read_packet()), (b'+', 'OK'))
    try:
        check('closed after the detach', read_byte(), b'')
    except ConnectionResetError:
        check('closed after the detach', b'', b'')
    conn.close()

    # the machine runs on without a client, and stops for the next one,
    # which is told so. A client back before the machine has run an
    # instruction finds the counter as it was: it detaches and comes again
    # until the counter has moved.
    def come_back(before):
        global conn, pending
        deadline = time.monotonic() + 60
        while True:
            pending = b''
            conn = connect()
            stop = ask('?')
            now = ask('m8000,1')
            if now != before or time.monotonic() > deadline:
                return stop, now
            conn.sendall(frame('D'))
            try:
                while read_byte():
                    pass
            except ConnectionResetError:
                pass
            conn.close()

    stop, first = come_back(held)
    check('stopped for the second client', stop, 'T05')
    check('it ran while no client was there', first != held, True)
    check('qC', ask('qC'), 'QC1')
    check('the stopped counter holds', ask('m8000,1'), first)
    # the interrupt byte on a stopped target asks nothing
    conn.sendall(b'\x03' + frame('qC'))
    check('interrupt ignored when stopped', (read_byte(), read_packet()), (b'+', 'QC1'))
    # running: the counter moves while the client looks, and the interrupt
    # byte stops it with the stop reply
    conn.sendall(frame('c'))
    check('continue acked', read_byte(), b'+')
    deadline = time.monotonic() + 60
    moved = False
    while not moved and time.monotonic() < deadline:
        moved = ask('m8000,1') != first
    check('running after c', moved, True)
    conn.sendall(b'\x03')
    check('interrupt stops with a stop reply', read_packet(), 'T05')
    first = ask('m8000,1')
    check('the interrupted counter holds', ask('m8000,1'), first)
    # asked while running, the stop reply comes with the stop it brings
    conn.sendall(frame('c'))
    check('continue acked again', read_byte(), b'+')
    deadline = time.monotonic() + 60
    moved = False
    while not moved and time.monotonic() < deadline:
        moved = ask('m8000,1') != first
    check('running again', moved, True)
    check('? of a running target stops it', ask('?'), 'T05')
    first = ask('m8000,1')
    check('the counter holds after ?', ask('m8000,1'), first)
    # a client that goes without a word lets the machine run on
    conn.close()
    stop, now = come_back(first)
    check('stopped for the third client', stop, 'T05')
    check('it ran after the close', now != first, True)
    conn.sendall(frame('k'))
    read_byte()

elif scenario == 'flood':
    # a client that asks and never reads: its replies pile up past the
    # bound and the stub lets it go, while the machine goes on
    request = frame('m0,2000') * 64
    deadline = time.monotonic() + 60
    dropped = False
    while not dropped and time.monotonic() < deadline:
        try:
            conn.sendall(request)
        except OSError:
            dropped = True
    check('dropped', dropped, True)
    conn.close()
    pending = b''
    conn = connect()
    check('the next client is served', ask('?'), 'T05')
    conn.sendall(frame('k'))
    read_byte()

elif scenario == 'silent':
    # asks nothing and waits until the connection closes
    conn.settimeout(None)
    check('closed', conn.recv(1), b'')

sys.exit(1 if failures else 0)
