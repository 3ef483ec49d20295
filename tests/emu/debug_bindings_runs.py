#!/usr/bin/env python3
"""The debugger's doors agree: one table of hostile values given to the
console's commands and to the Lua debugger bindings, on coh1002m over the
test BIOS run with "-debug". A Lua script gives each value to both, the
console's line through the debugger's "command" and the binding through
pcall, and writes what each said; the console's refusal and the binding's
Lua error must be the same text, and a refused call must leave the points
and the focus as they were: every binding that takes a number is given
fractions, NaN, an infinity, a string of no number, 2^32 and -1. Values
both take must leave the same point. The console-only rows are commands that must
refuse devices the debugger cannot stop in, and a row size of no sense;
the refusals of devices, counts, conditions and ranges are also asked of
the GDB stub's "monitor", over a socket as a GDB client asks.

    debug_bindings_runs.py PROGRAM PYTHON MKSET BIOS_DIR [GDB_TARGET_PROGRAM]

The monitor rows need the program built with the 68020 system; without it
they are skipped, saying so.
"""
import json
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debug_run_support  # noqa: E402

# (console line, Lua call on dbg (the CPU's debug), space (its program
# space) and debugger): each is a value the console refuses
BOTH_ROWS = [
    ("step 0", "dbg:step(0)"),
    ("step -1", "dbg:step(-1)"),
    ("step 80000000", "dbg:step(0x80000000)"),
    ("step 100000000", "dbg:step(0x100000000)"),
    ("step -80000000", "dbg:step(-0x80000000)"),
    ("bpclear 100000001", "dbg:bpclr(0x100000001)"),
    ("bpset bfc00100,1+", 'dbg:bpset(0xbfc00100, "1+")'),
    ('bpset bfc00100,"("', 'dbg:bpset(0xbfc00100, "(")'),
    ("bpset bfc00100,max(1)", 'dbg:bpset(0xbfc00100, "max(1)")'),
    ("bpset bfc00100,nosuchsymbol", 'dbg:bpset(0xbfc00100, "nosuchsymbol")'),
    ("bpset bfc00100,1,nosuchcommand", 'dbg:bpset(0xbfc00100, "1", "nosuchcommand")'),
    ("wpset fffffff0,20,w", 'dbg:wpset(space, "w", 0xfffffff0, 0x20)'),
    ("wpset 100,0,w", 'dbg:wpset(space, "w", 0x100, 0)'),
    ("wpset 80000000,-1,w", 'dbg:wpset(space, "w", 0x80000000, -1)'),
    ("wpset 2,ffffffff,r", 'dbg:wpset(space, "r", 2, 0xffffffff)'),
    ("wpset 0,100000001,r", 'dbg:wpset(space, "r", 0, 0x100000001)'),
    ("wpset 100,4,w,1+", 'dbg:wpset(space, "w", 0x100, 4, "1+")'),
    ("wpset 100,4,w,1,nosuchcommand", 'dbg:wpset(space, "w", 0x100, 4, "1", "nosuchcommand")'),
    ("focus :screen", 'debugger.visible_cpu = manager:machine().devices[":screen"]'),
]

# Values that are no whole number, or none the console takes, given to each
# binding where the console's command has its number: the console line holds
# the value as Lua writes it (NaN is "-nan" there, 2^32 the hexadecimal
# 100000000).
HOSTILE = [("1.5", "1.5"), ("-nan", "0/0"), ("inf", "1/0"), ("1+", '"1+"'), ("100000000", "2^32"), ("-1", "-1")]
BOTH_ROWS += [row for text, value in HOSTILE for row in (
    ("go " + text, "dbg:go(%s)" % value),
    ("bpset " + text, "dbg:bpset(%s)" % value),
    ("wpset %s,4,w" % text, 'dbg:wpset(space, "w", %s, 4)' % value),
    ("wpset 100,%s,w" % text, 'dbg:wpset(space, "w", 0x100, %s)' % value),
    ("bpclear " + text, "dbg:bpclr(%s)" % value),
    ("wpclear " + text, "dbg:wpclr(%s)" % value))]
BOTH_ROWS += [("step " + text, "dbg:step(%s)" % value) for text, value in HOSTILE[:4]]

# (console line, Lua call, the point each leaves): taken alike, the point
# the same; a string keeps Lua's reading of its digits, and a number as a
# condition is the condition of that number
SAME_ROWS = [
    ("bpset bfc00100,#2147483648", "dbg:bpset(0xbfc00100, 2147483648)", "bp@3217031424 if #2147483648"),
    ("bpset 10", 'dbg:bpset("16")', "bp@16 if 1"),
    ("bpset bfc00100,-#5", "dbg:bpset(0xbfc00100, -5)", "bp@3217031424 if -#5"),
    ("wpset 0,100000000,w", 'dbg:wpset(space, "w", 0, 2^32)', "wp@0+4294967296"),
]

# console lines and the refusal each must print
CONSOLE_ROWS = [
    ("ignore :", ["Device ':' has no execution interface"]),
    ('ignore ""', ["Device ':' has no execution interface"]),
    ("ignore ,", ["Device ':' has no execution interface"]),
    ("ignore :screen", ["Device ':screen' has no execution interface"]),
    ("observe :", ["Device ':' has no execution interface"]),
    ("observe :maincpu,:screen", ["Device ':screen' has no execution interface"]),
    ("suspend :", ["Device ':' has no execution interface"]),
    ("resume :screen", ["Device ':screen' has no execution interface"]),
    ("dump d.txt,80000000,10,1,1,-1", ["Invalid row size! (must be at most 1000)"]),
    ("dump d.txt,80000000,10,1,1,0", ["Invalid row size! (must be a positive multiple of 1)"]),
    ("ignore", ["Not currently ignoring any devices"]),
    ("observe", ["Currently observing CPU ':maincpu'"]),
]

SCRIPT = r"""
local machine = manager:machine()
local debugger = machine:debugger()
local cpu = machine.devices[":maincpu"]
local dbg = cpu:debug()
local space = cpu.spaces["program"]
local log = debugger.consolelog
local out = io.open("doors.txt", "w")

local function console(line)
	local before = #log
	debugger:command(line)
	local said = {}
	for i = before + 1, #log do
		said[#said + 1] = log[i]
	end
	return table.concat(said, "\n")
end

local function points()
	local text = {}
	for number, bp in pairs(dbg:bplist()) do
		text[#text + 1] = "bp" .. number .. "@" .. bp.address .. " if " .. bp.condition
	end
	for number, wp in pairs(dbg:wplist(space)) do
		text[#text + 1] = "wp" .. number .. "@" .. wp.address .. "+" .. wp.length
	end
	table.sort(text)
	return table.concat(text, ";") .. " focus " .. debugger.visible_cpu:tag()
end

local function quoted(text)
	return '"' .. text:gsub('[\\"]', '\\%0'):gsub("\n", "\\n") .. '"'
end

for _, row in ipairs(ROWS) do
	local before = points()
	local said = console(row[1])
	local after_console = points()
	local call, fault = load(row[2], "=row", "t", setmetatable({ dbg = dbg, space = space, debugger = debugger }, { __index = _G }))
	local ok, raised = false, fault
	if call then
		ok, raised = pcall(call)
	end
	out:write("[", quoted(row[1]), ", ", quoted(said), ", ", tostring(not ok), ", ", quoted(tostring(raised)), ", ",
			quoted(before), ", ", quoted(after_console), ", ", quoted(points()), "]\n")
end
-- the point a line or a call left, unnumbered, and cleared
local function made()
	local text = {}
	for _, bp in pairs(dbg:bplist()) do
		text[#text + 1] = "bp@" .. bp.address .. " if " .. bp.condition
	end
	for _, wp in pairs(dbg:wplist(space)) do
		text[#text + 1] = "wp@" .. wp.address .. "+" .. wp.length
	end
	debugger:command("bpclear")
	debugger:command("wpclear")
	return table.concat(text, ";")
end
for _, row in ipairs(SAME) do
	made()
	local said = console(row[1])
	local by_console = made()
	local call, fault = load(row[2], "=row", "t", setmetatable({ dbg = dbg, space = space }, { __index = _G }))
	local ok, raised = false, fault
	if call then
		ok, raised = pcall(call)
	end
	out:write("[", quoted(row[1]), ", ", quoted(said), ", ", quoted(by_console), ", ", quoted(ok and made() or tostring(raised)), ", 0]\n")
end
for _, line in ipairs(CONSOLE) do
	out:write("[", quoted(line), ", ", quoted(console(line)), "]\n")
end
out:close()
debugger:command("quit")
"""


# console lines the GDB stub's "monitor" runs, on the 68020 system the stub
# describes, and the refusal each must answer
MONITOR_ROWS = [
    ("ignore :", "Device ':' has no execution interface\n"),
    ('ignore ""', "Device ':' has no execution interface\n"),
    ("ignore ,", "Device ':' has no execution interface\n"),
    ("observe :", "Device ':' has no execution interface\n"),
    ("step 0", "Value '0' out of range (must be 1 to 7FFFFFFF)\n"),
    ("bpset 100,1+", "Error in expression: 1+\n                      ^stack underflow\n"),
    ("wpset fffffff0,20,w", "Invalid length '20' (must be 1 to 10 from address FFFFFFF0)\n"),
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def frame(text):
    data = text.encode("latin-1")
    return b"$" + data + b"#" + ("%02x" % (sum(data) % 256)).encode()


def packet(conn):
    """the text of the next "$...#xx" reply, after its acknowledgement"""
    data = b""
    while not data.endswith(b"#") or data.count(b"$") == 0:
        chunk = conn.recv(1)
        if not chunk:
            return None
        data += chunk
    conn.recv(2)
    return data[data.index(b"$") + 1:-1].decode("latin-1")


def monitor_replies(vexo, work, env):
    """what the stub answers to each monitor row, or a failure's text"""
    port = free_port()
    run = subprocess.Popen([vexo, "m68kgdb", "-debug", "-debugger", "gdbstub", "-debugger_port", str(port),
                            "-video", "none", "-sound", "none", "-nothrottle", "-seconds_to_run", "2"],
                           cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    replies = []
    try:
        deadline = time.monotonic() + 120
        while True:
            try:
                conn = socket.create_connection(("127.0.0.1", port), timeout=60)
                break
            except OSError:
                if run.poll() is not None or time.monotonic() > deadline:
                    return "the stub never listened: %s" % run.communicate()[0].decode(errors="replace")[-2000:]
                time.sleep(0.05)
        with conn:
            for line, _ in MONITOR_ROWS:
                conn.sendall(frame("qRcmd," + line.encode().hex()))
                reply = packet(conn)
                conn.sendall(b"+")
                replies.append(bytes.fromhex(reply).decode(errors="replace") if reply and reply != "OK" else reply)
            conn.sendall(frame("k"))
    finally:
        try:
            run.wait(timeout=60)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()
    return replies


def lua_rows(rows):
    def text(s):
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'
    return "{\n" + "".join("\t{ %s, %s },\n" % (text(a), text(b)) for a, b in rows) + "}"


def runs(vexo, work, extra):
    gdb_target = os.path.realpath(extra[0]) if extra and extra[0] else None
    failures = []
    with open(os.path.join(work, "doors.lua"), "w") as out:
        out.write("local ROWS = " + lua_rows(BOTH_ROWS) + "\n")
        out.write("local SAME = " + lua_rows([(line, call) for line, call, _ in SAME_ROWS]) + "\n")
        out.write("local CONSOLE = {\n" + "".join('\t%s,\n' % json.dumps(line) for line, _ in CONSOLE_ROWS) + "}\n")
        out.write(SCRIPT)
    # the machine runs from its first stop, and the script runs once it does
    with open(os.path.join(work, "go.cmd"), "w") as out:
        out.write("go\n")
    status, output = debug_run_support.run_coh1002m(
        vexo, work, ["-seconds_to_run", "5", "-comment_directory", "comments", "-autoboot_script", "doors.lua",
                     "-debugscript", "go.cmd"], timeout=300)
    doors = os.path.join(work, "doors.txt")
    if status != 0 or not os.path.exists(doors):
        return ["exit status %d, %s: %s" % (status, "the table written" if os.path.exists(doors) else "no table", output[-3000:])]
    with open(doors) as text:
        rows = [json.loads(line) for line in text]
    both = [row for row in rows if len(row) == 7]
    same = [row for row in rows if len(row) == 5]
    console_only = [row for row in rows if len(row) == 2]
    if len(both) != len(BOTH_ROWS) or len(same) != len(SAME_ROWS) or len(console_only) != len(CONSOLE_ROWS):
        failures.append("the script wrote %d, %d and %d rows of %d, %d and %d" % (len(both), len(same), len(console_only), len(BOTH_ROWS), len(SAME_ROWS), len(CONSOLE_ROWS)))
    for (line, call, expected), (_, said, by_console, by_call, _) in zip(SAME_ROWS, same):
        if by_console != expected or by_call != expected:
            failures.append("%s: the console (\"%s\") left %r and %s left %r, not %r" % (line, said, by_console, call, by_call, expected))
    for (line, call), (_, said, refused, raised, before, after_console, after_call) in zip(BOTH_ROWS, both):
        if not said:
            failures.append("%s: the console took it, saying nothing" % line)
        if not refused:
            failures.append("%s: the binding %s took it (\"%s\")" % (line, call, raised))
        elif raised != said:
            failures.append("%s: the binding %s raised\n    %s\nwhere the console said\n    %s" % (line, call, raised.replace("\n", "\n    "), said.replace("\n", "\n    ")))
        if after_console != before or after_call != before:
            failures.append("%s: a refusal changed the points or the focus: %s, then %s, then %s" % (line, before, after_console, after_call))
    for (line, expected), (_, said) in zip(CONSOLE_ROWS, console_only):
        if said.split("\n") != expected:
            failures.append("%s: the console said\n    %s\nnot\n    %s" % (line, said.replace("\n", "\n    "), "\n    ".join(expected)))
    if os.path.exists(os.path.join(work, "d.txt")):
        failures.append("a refused dump wrote its file")

    replies = monitor_replies(gdb_target, work, debug_run_support.headless_env()) if gdb_target else []
    if not gdb_target:
        print("debug bindings runs: no program with the 68020 system, the monitor rows skipped")
    elif isinstance(replies, str):
        failures.append("monitor: " + replies)
    else:
        for (line, expected), reply in zip(MONITOR_ROWS, replies):
            if reply != expected:
                failures.append("monitor %s: the stub answered %r, not %r" % (line, reply, expected))
    return failures


if __name__ == "__main__":
    sys.exit(debug_run_support.main(__doc__, "debug bindings runs", runs, most_extra=1))
