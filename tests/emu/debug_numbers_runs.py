#!/usr/bin/env python3
"""The debugger's numbers, ranges and files as a user meets them: command
scripts run with "-debug -debugscript FILE" on coh1002m over the test BIOS,
each run's console read back by a Lua script at its exit. Every row of the
tables is a command and the console lines it must print, in order: numbers
that do not fit refused and the points they would have touched left alone,
ranges past the top of the space refused alike by every command, a
watchpoint that stops where wplist says, a history of the entries recorded
only, conditions refused when set, the cheat search over the RAM the board
installs as it runs, undo after 130 steps, comment addresses in every
form a number is written in (one that does not fit refused with its line,
its file kept aside), and file errors that say why.
Then the console's grammar: prefix operators in a row, "do" after ";",
increments in a command's argument, empty parameters and commands, quotes
holding "//" and backslashes in the console and in a sourced file, "focus"
on a device that does not execute, a refused "cheatinit" that changes
nothing; and 20,000 breakpoints and comments set, and the comments saved,
at the cost per line of 4,000 in the same run.

    debug_numbers_runs.py PROGRAM PYTHON MKSET BIOS_DIR
"""
import os
import re
import shutil
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debug_run_support  # noqa: E402

CONSOLE_LUA = """emu.register_stop(function()
	local log = manager:machine():debugger().consolelog
	local file = io.open("console.txt", "w")
	for i = 1, #log do
		-- the oldest lines of a long run are gone from the buffer
		if log[i] then
			file:write(log[i], "\\n")
		end
	end
	file:close()
end)
"""

def expression_error(text, column, reason):
    return ["Error in expression: " + text, " " * (21 + column) + "^" + reason]


def out_of_range(text, maximum):
    return ["Value '%s' out of range (must be 0 to %s)" % (text, maximum)]


def bad_length(text, room, start):
    return ["Invalid length '%s' (must be 1 to %s from address %s)" % (text, room, start)]


TOO_LARGE = "number too large (more than 64 bits)"

# (command, lines it prints); a line ending in "..." is the start of one
NUMBER_ROWS = [
    ("print 10000000000000000", expression_error("10000000000000000", 0, TOO_LARGE)),
    ("print #99999999999999999999", expression_error("#99999999999999999999", 0, TOO_LARGE)),
    ("print 1+ffffffffffffffffff", expression_error("1+ffffffffffffffffff", 2, TOO_LARGE)),
    ("print 0x", expression_error("0x", 0, "invalid number")),
    ("print $", expression_error("$", 0, "invalid number")),
    ("print #", expression_error("#", 0, "invalid number")),
    ("print #18446744073709551615", ["FFFFFFFFFFFFFFFF"]),
    ("bpset 1000000000bfc00004", expression_error("1000000000bfc00004", 0, TOO_LARGE)),
    ("bpset 1bfc00004", out_of_range("1bfc00004", "FFFFFFFF")),
    ("bplist", ["No breakpoints currently installed"]),
    ("bpset bfc00100", ["Breakpoint 1 set"]),
    ("bpclear 100000001", out_of_range("100000001", "7FFFFFFF")),
    ("bpdisable 100000001", out_of_range("100000001", "7FFFFFFF")),
    ("wpset 80000100,4,w", ["Watchpoint 1 set"]),
    ("wpclear 100000001", out_of_range("100000001", "7FFFFFFF")),
    ("rpclear -1", out_of_range("-1", "7FFFFFFF")),
    ("bplist", ["Device ':maincpu' breakpoints:", "    1 @ BFC00100"]),
    ("wplist", ["Device ':maincpu' program space watchpoints:", "    1 @ 80000100-80000103 write"]),
    ("focus 100000000", ["Invalid CPU index 100000000"]),
    ("focus 99", ["Invalid CPU index 99"]),
    ("comadd 1bfc00000,x", out_of_range("1bfc00000", "FFFFFFFF")),
    ("map 100000000", out_of_range("100000000", "FFFFFFFF")),
    ("snap x,99999999999", ["Invalid screen number '99999999999'"]),
    ("hotspot 0,-1", out_of_range("-1", "10000")),
    ("hotspot 0,80000000", out_of_range("80000000", "10000")),
    ("hotspot 0,100000000", out_of_range("100000000", "10000")),
    ("hotspot 0,10,100000000", out_of_range("100000000", "7FFFFFFF")),
    ("hotspot 0,0", ["Cleared hotspot tracking on CPU ':maincpu'"]),
    # the debugger's own reads are no hotspots
    ("hotspot 0,4,0", ["Now tracking hotspots on CPU ':maincpu' using 4 slots with a threshold of 0"]),
    ("print 5555", ["5555"]),
    ("dump h.txt,bfc00000,400", ["Data dumped successfully"]),
    ("find 80000000,1000,12,34,56", ["Not found"]),
    ("dasm h.asm,bfc00000,100", ["Data dumped successfully"]),
    ("print 6666", ["6666"]),
    ("hotspot 0,0", ["Cleared hotspot tracking on CPU ':maincpu'"]),
    ("cheatinit ub,1f800100,8", ["8 cheat initialized for CPU index 0 ( aka :maincpu )"]),
    ("cheatnext eq,100000000000000000", expression_error("100000000000000000", 0, TOO_LARGE)),
    ("cheatnext eq,100", ["Value '100' does not fit the search's 1 bytes"]),
    ("go 1bfc00180", out_of_range("1bfc00180", "FFFFFFFF")),
    ("gint 100000000", out_of_range("100000000", "7FFFFFFF")),
    ("gex ffffffff", out_of_range("ffffffff", "7FFFFFFF")),
    # conditions that cannot evaluate are refused when the point is set
    ("bpset bfc00004,1+", expression_error("1+", 1, "stack underflow")),
    ("wpset 80000000,4,w,1+", expression_error("1+", 1, "stack underflow")),
    ("rpset 1+", expression_error("1+", 1, "stack underflow")),
    ('rpset ""', ["Error : registerpoint condition empty"]),
    ("bpset bfc00004,max(1)", expression_error("max(1)", 3, "invalid number of parameters")),
    ("bplist", ["Device ':maincpu' breakpoints:", "    1 @ BFC00100"]),
    ("rplist", ["No registerpoints currently installed"]),
    ("bpclear", ["Cleared all breakpoints"]),
    ("wpclear", ["Cleared all watchpoints"]),
]

# One rule for an address and a length: a range that would wrap past the top
# is refused by every command, a length of 0 is no range at any address, and
# a range up to the top itself is taken whole.
RANGE_ROWS = [
    ("dump d1.txt,fffffff0,20", bad_length("20", "10", "FFFFFFF0")),
    ("find fffffff0,20,0", bad_length("20", "10", "FFFFFFF0")),
    ("save s1.bin,fffffff0,20", bad_length("20", "10", "FFFFFFF0")),
    ("dasm a1.txt,fffffff0,20", bad_length("20", "10", "FFFFFFF0")),
    ("load s1.bin,fffffff0,20", bad_length("20", "10", "FFFFFFF0")),
    ("cheatinit ub,fffffff0,20", bad_length("20", "10", "FFFFFFF0")),
    ("wpset ffff0000,ffff0131,w", bad_length("ffff0131", "10000", "FFFF0000")),
    ("dump d0.txt,0,0", bad_length("0", "100000000", "0")),
    ("dump d0.txt,100,0", bad_length("0", "FFFFFF00", "100")),
    ("save s0.bin,0,0", bad_length("0", "100000000", "0")),
    ("find 100,0,0", bad_length("0", "FFFFFF00", "100")),
    ("wpset 100,0,w", bad_length("0", "FFFFFF00", "100")),
    ("find fffffffc,4,q.0", ["Not found"]),
    ("save s2.bin,bfc00000,10", ["Data saved successfully"]),
    ("dump d2.txt,bfc00000,10", ["Data dumped successfully"]),
    ("dasm a2.txt,bfc00000,10", ["Data dumped successfully"]),
    ("load s2.bin,bfc00000", ["Data loaded successfully to memory : 0xBFC00000 to 0xBFC0000F"]),
    # the BIOS's first store turns the scratchpad on through FFFE0130
    ("wpset fffe0130,4,w", ["Watchpoint 1 set"]),
    ("wplist", ["Device ':maincpu' program space watchpoints:", "    1 @ FFFE0130-FFFE0133 write"]),
    ("go", ["Stopped at watchpoint 1 writing ..."]),
    ("wpclear", ["Cleared all watchpoints"]),
    ("step 3", []),
    ("print 1111", ["1111"]),
    ("history 0,ffffffffffffffff", []),
    ("print 2222", ["2222"]),
]

# a game variable put into main RAM is found by a search with no range
CHEAT_ROWS = [
    ("cheatinit ud", ["Searching RAM at 00000000-...", "Searching RAM at 1F800000-1F8003FF",
                      "... cheat initialized for CPU index 0 ( aka :maincpu )"]),
    ("do d@80010000=5a5a1234", []),
    ("cheatnext eq,5a5a1234", ["Address=00010000 Start=... Current=5A5A1234", "1 cheats found"]),
    ("print 3333", ["3333"]),
    ("cheatinit uq", ["... cheat initialized for CPU index 0 ( aka :maincpu )"]),
    ("print 4444", ["4444"]),
]


# the console's grammar, its quotes and the commands that refuse what would
# leave the machine or the search worse off
GRAMMAR_ROWS = [
    ("cheatundo", ["Use cheatinit before cheatundo"]),
    ("print ~~1", ["1"]),
    ("print - -1", ["1"]),
    ("print -~1", ["2"]),
    ("print !~0", ["0"]),
    ("print (b@b@0 == b@(b@0))", ["1"]),
    ("print 'abcdefghi'", expression_error("'abcdefghi'", 0, TOO_LARGE)),
    ("print 1; do temp2=7", ["1"]),
    ("print temp2", ["7"]),
    ("bpset bfc00100,1,{print 1; do temp0=7}", ["Breakpoint 1 set"]),
    ("print temp0++", ["0"]),
    ("print ++temp0", ["2"]),
    ("print 5--1", expression_error("5--1", 1, "syntax error")),
    ("print ,", expression_error("", 0, "empty expression")),
    # said with the script's name and line
    ("print 1;;print 2", ["1", " " * 9 + "^", "...grammar.cmd: line 15: empty command (nothing before this ';')"]),
    # the machine still stops after a refused focus
    ('focus ""', ["Device ':' has no execution interface"]),
    ("focus :screen", ["Device ':screen' has no execution interface"]),
    ("step", []),
    ("print pc", ["BFC00004"]),
    ("gtime -1", out_of_range("-1", "E8D4A50FFF")),
    ('statesave ""', ["Invalid state name ''"]),
    ("statesave sub/", ["Invalid state name 'sub/'"]),
    ("rewind", ["No rewind state to go back to: rewinding is off (the rewind option keeps states)"]),
    ("cheatinit uq,80000000,10", ["2 cheat initialized for CPU index 0 ( aka :maincpu )"]),
    ("cheatinit ux,80000000,10", ["Invalid width: expected b, w, d or q"]),
    ("cheatrange 80001000,10", ["4 cheat initialized for CPU index 0 ( aka :maincpu )"]),
    ("cheatlist", ["Address=80000000 Start=0000000000000000 Current=...", "Address=80000008 Start=0000000000000000 Current=...",
                   "Address=80001000 Start=0000000000000000 Current=...", "Address=80001008 Start=0000000000000000 Current=..."]),
    ('printf "see http://x" // a comment', ["see http://x"]),
    ('printf "\\\\"', ["\\"]),
    ('printf "q\\"q"', ['q"q']),
    ('print "a\\\\"', expression_error("a\\\\", 1, "invalid token")),
    ("source quoted.cmd", ["sourced http://y", "\\"]),
    ('comadd ffffffff,"Top \\"x\\""', []),
    ('comadd 100,"a // b"', []),
    ("comsave", ["Comment successfully saved"]),
]

# what the grammar run sources: quotes read before comments there too
QUOTED_SCRIPT = 'printf "sourced http://y" // a comment\nprintf "\\\\" // and "another"\n'

# Points and comments: 4,000 of each, then 20,000 more, each stretch ended by
# a save whose file's time marks it; the comments saved after each.
LINEAR_SMALL, LINEAR_LARGE = 4000, 20000


def linear_script():
    lines = ["save mark0.bin,bfc00000,4"]
    for count, base, mark in ((LINEAR_SMALL, 0x80100000, 1), (LINEAR_LARGE, 0x80200000, 2)):
        lines += ["bpset %x" % (base + 4 * i) for i in range(count)]
        lines.append("save mark%d.bin,bfc00000,4" % mark)
    for count, base, mark in ((LINEAR_SMALL, 0x80100000, 3), (LINEAR_LARGE, 0x80200000, 5)):
        lines += ["comadd %x,c%d" % (base + 4 * i, i) for i in range(count)]
        lines.append("save mark%d.bin,bfc00000,4" % mark)
        lines.append("comsave")
        lines.append("save mark%d.bin,bfc00000,4" % (mark + 1))
    # the comments of the grammar run came back from its file
    lines += ["comlist"]
    return [(line, []) for line in lines] + [("print 600d", ["...FFFFFFFF - Top \"x\"", "600D"])]


def undo_rows():
    """130 search steps: the last one's removals come back with one undo."""
    rows = [("do d@1f800100=0201", []), ("do d@1f800104=0", []),
            ("cheatinit ub,1f800100,8", ["8 cheat initialized for CPU index 0 ( aka :maincpu )"]),
            ("cheatnext all", ["8 cheats found"]),
            ("cheatnext ne,0", ["Address=1F800100 Start=01 Current=01", "Address=1F800101 Start=02 Current=02", "2 cheats found"])]
    rows += [("cheatnext all", ["2 cheats found"])] * 127
    rows += [("cheatnext eq,1", ["Address=1F800100 Start=01 Current=01", "1 cheats found"]),
             ("cheatundo", ["1 cheat reactivated"]),
             ("cheatlist", ["Address=1F800100 Start=01 Current=01", "Address=1F800101 Start=02 Current=02"]),
             ("cheatundo", ["0 cheat reactivated"])]
    return rows


FILE_ROWS = [
    ("comlist", ["No saved comments"]),
    # a save makes missing folders, but none below a file
    ("save /dev/null/Dumps/A.bin,0,4", ["Error opening file '/dev/null/dumps/a.bin': Not a directory", "The name was made lower case: ..."]),
    ('save "/dev/null/Dumps/A.bin",0,4', ["Error opening file '/dev/null/Dumps/A.bin': Not a directory"]),
    ("trace /dev/full", ["Tracing CPU ':maincpu' to file /dev/full"]),
    ("step", ["Error writing the trace of CPU ':maincpu': ..."]),
    ("step", []),
    ("trace off", ["Stopped tracing on CPU ':maincpu'"]),
    # a CPU left empty is the visible one; one that does not execute is
    # refused, as "focus" refuses it
    ("trace empty.tr,,noloop", ["Tracing CPU ':maincpu' to file empty.tr"]),
    ("step 3", []),
    ("trace off", ["Stopped tracing on CPU ':maincpu'"]),
    ("trace screen.tr,:screen", ["Device ':screen' has no execution interface"]),
    ("traceover root.tr,:", ["Device ':' has no execution interface"]),
    ("trackpc 1,:screen", ["Device ':screen' has no execution interface"]),
    ("trackpc 1,,1", ["PC tracking enabled"]),
]


# A comment's address in each form a number is written in lands on the one
# address; one past 32 bits or the CPU's space is refused with its line, and
# the file that holds it is kept aside.
COMMENT_ADDRESSES = [
    ("4294967295", "FFFFFFFF"), ("2147483648", "80000000"), ("3217031168", "BFC00000"), ("#4294967295", "FFFFFFFF"),
    ("ffffffff", "FFFFFFFF"), ("0xFFFFFFFF", "FFFFFFFF"), ("$FFFFFFFF", "FFFFFFFF"), ("-1", "FFFFFFFF"),
    ("0x80000000", "80000000"), ("-2147483648", "80000000"), ("4294967296", None), ("0xFFFFFFFFFF", None),
    ("-2147483649", None), ("12g", None), ("", None),
]


def comment_file():
    lines = ['<?xml version="1.0"?>', '<vexocommentfile version="1">', '<system name="coh1002m">', '<cpu tag=":maincpu">']
    lines += ['<comment address="%s" color="-1" crc="00000000">c%d</comment>' % (text, i) for i, (text, _) in enumerate(COMMENT_ADDRESSES)]
    return "\n".join(lines + ["</cpu>", "</system>", "</vexocommentfile>", ""])


class Runner:
    def __init__(self, vexo, work):
        self.vexo = vexo
        self.work = work
        self.failures = []

    def run(self, name, rows, prelude=()):
        script = os.path.join(self.work, name + ".cmd")
        with open(script, "w") as out:
            for line in prelude:
                out.write(line + "\n")
            for command, _ in rows:
                out.write(command + "\n")
            # the machine runs on a frame after the rows, and the script ends the run
            out.write("gv\nquit\n")
        console = os.path.join(self.work, "console.txt")
        if os.path.exists(console):
            os.remove(console)
        status, output = debug_run_support.run_coh1002m(
            self.vexo, self.work, ["-seconds_to_run", "2", "-state_directory", "sta", "-comment_directory", "comments",
                                   "-autoboot_script", "console.lua", "-debugscript", script])
        self.output = output
        if status != 0:
            self.failures.append("%s: exit status %d: %s" % (name, status, output[-2000:]))
            return []
        if not os.path.exists(console):
            self.failures.append("%s: no console written: %s" % (name, output[-2000:]))
            return []
        with open(console) as text:
            lines = text.read().split("\n")
        self.check_rows(name, rows, lines)
        return lines

    def check_rows(self, name, rows, lines):
        at = 0
        for command, expected in rows:
            for want in expected:
                found = find_line(lines, at, want)
                if found is None:
                    self.failures.append("%s: after line %d no \"%s\" for \"%s\"; the console from there:\n    %s"
                                         % (name, at, want, command, "\n    ".join(lines[at:at + 12])))
                    return
                at = found + 1


def matches(line, want):
    if want.startswith("...") and want.endswith("..."):
        return want[3:-3] in line
    if want.startswith("..."):
        return line.endswith(want[3:])
    if want.endswith("..."):
        return line.startswith(want[:-3])
    if "..." in want:
        head, tail = want.split("...", 1)
        return line.startswith(head) and line.endswith(tail) and len(line) >= len(head) + len(tail)
    return line == want


def find_line(lines, at, want):
    for index in range(at, len(lines)):
        if matches(lines[index], want):
            return index
    return None


def between(lines, first, last):
    """The console's own lines between two markers, the echoed commands left out."""
    if first not in lines or last not in lines[lines.index(first):]:
        return []
    start = lines.index(first)
    return [line for line in lines[start + 1:lines.index(last, start)] if not line.startswith(">")]


def runs(vexo, work, _):
    with open(os.path.join(work, "console.lua"), "w") as out:
        out.write(CONSOLE_LUA)
    runner = Runner(vexo, work)

    # past the BIOS's first stores: the scratchpad is on
    lines = runner.run("numbers", NUMBER_ROWS, prelude=["step 3"])
    if any(line.startswith("Hotspot @") for line in between(lines, "5555", "6666")):
        runner.failures.append("numbers: the debugger's own reads were counted as hotspots")

    lines = runner.run("ranges", RANGE_ROWS)
    if lines:
        history = between(lines, "1111", "2222")
        # the instructions run: the three up to the store, then three steps
        if not 1 <= len(history) <= 8 or any(not re.match(r"^BFC00[0-9A-F]{3}: ", line) for line in history):
            runner.failures.append("ranges: history shows more than was run:\n    " + "\n    ".join(history))
        for refused in ("d0.txt", "d1.txt", "s0.bin", "s1.bin", "a1.txt"):
            if os.path.exists(os.path.join(work, refused)):
                runner.failures.append("ranges: a refused range wrote " + refused)
        if os.path.getsize(os.path.join(work, "s2.bin")) != 16:
            runner.failures.append("ranges: the save of 10 bytes up to BFC0000F is not 16 bytes long")

    lines = runner.run("cheats", CHEAT_ROWS, prelude=["step 3"])
    if lines:
        # no wide candidate crosses the end of the RAM entry it lies in
        searched = [line for line in between(lines, "3333", "4444") if line.startswith("Searching") or "cheat initialized" in line]
        regions = [re.match(r"^Searching RAM at ([0-9A-F]+)-([0-9A-F]+)$", line) for line in searched]
        total = re.match(r"^(\d+) cheat initialized", searched[-1]) if searched else None
        if not total or not all(regions[:-1]):
            runner.failures.append("cheats: the uq search says not what it covers:\n    " + "\n    ".join(searched))
        else:
            whole = sum((int(r.group(2), 16) - int(r.group(1), 16) + 1) // 8 for r in regions[:-1])
            if whole != int(total.group(1)):
                runner.failures.append("cheats: %s uq candidates where the regions hold %d whole ones" % (total.group(1), whole))

    comments = os.path.join(work, "comments")
    os.makedirs(comments)
    with open(os.path.join(comments, "coh1002m.cmt"), "w") as out:
        out.write(comment_file())
    runner.run("comments", [])
    kept = [name for name in os.listdir(comments) if name != "coh1002m.cmt"]
    if len(kept) != 1:
        runner.failures.append("comments: the file with refused addresses was not kept aside: %s" % os.listdir(comments))
    else:
        with open(os.path.join(comments, kept[0])) as text:
            if text.read() != comment_file():
                runner.failures.append("comments: the file kept aside is not the one the run found")
    refused = [line for line in runner.output.split("\n") if line.startswith("Comment at line")]
    wanted = ['Comment at line %d of comments/coh1002m.cmt for CPU \':maincpu\': address "%s" is not one of its code (0 to FFFFFFFF)' % (5 + i, text)
              for i, (text, address) in enumerate(COMMENT_ADDRESSES) if not address]
    if refused != wanted:
        runner.failures.append("comments: the refusals were\n    %s\nnot\n    %s" % ("\n    ".join(refused), "\n    ".join(wanted)))
    written = os.path.join(comments, "coh1002m.cmt")
    if os.path.exists(written):
        with open(written) as text:
            saved = re.findall(r'address="(-?\d+)"', text.read())
        # the set holds one comment per address and code; the exit writes them signed
        if sorted(saved) != sorted(["-1", "-2147483648", "-1077936128"]):
            runner.failures.append("comments: the exit wrote the addresses %s" % saved)
    else:
        runner.failures.append("comments: the exit wrote no comment file")
    shutil.rmtree(comments)

    runner.run("undo", undo_rows(), prelude=["step 3"])
    runner.run("files", FILE_ROWS)
    traced = os.path.join(work, "empty.tr")
    lines = open(traced).read().splitlines() if os.path.exists(traced) else None
    if lines is None or len(lines) != 3:
        runner.failures.append("files: the trace of the empty CPU holds %s, not the 3 instructions stepped" % ("nothing" if lines is None else lines))
    for name in ("screen.tr", "root.tr"):
        if os.path.exists(os.path.join(work, name)):
            runner.failures.append("files: a refused trace made %s" % name)

    with open(os.path.join(work, "quoted.cmd"), "w") as out:
        out.write(QUOTED_SCRIPT)
    runner.run("grammar", GRAMMAR_ROWS)
    lines = runner.run("linear", linear_script())
    if lines:
        times = [os.stat(os.path.join(work, "mark%d.bin" % i)).st_mtime for i in range(7)]
        added = LINEAR_LARGE / LINEAR_SMALL
        saved = (LINEAR_LARGE + LINEAR_SMALL) / LINEAR_SMALL
        for what, ratio, small, large in (("bpset", added, times[1] - times[0], times[2] - times[1]),
                                          ("comadd", added, times[3] - times[2], times[5] - times[4]),
                                          ("comsave", saved, times[4] - times[3], times[6] - times[5])):
            # twice the work's own proportion, over a floor for a stretch too short to time
            if large > 2 * ratio * max(small, 0.05):
                runner.failures.append("linear: %d %s lines took %.2f s where %d took %.2f s"
                                       % (LINEAR_LARGE, what, large, LINEAR_SMALL, small))

    # a device node where the state goes stays a device, and the console says why
    if os.geteuid() == 0:
        node = os.path.join(work, "sta", "coh1002m", "node.sta")
        os.makedirs(os.path.dirname(node), exist_ok=True)
        os.mknod(node, stat.S_IFCHR | 0o600, os.makedev(1, 3))
        runner.run("node", [("statesave node", ["Error replacing ...node.sta: it is not a regular file (a character device)",
                                                "State save attempted.  Please refer to window message popup for results."])])
        if not stat.S_ISCHR(os.lstat(node).st_mode):
            runner.failures.append("node: the device node is no longer a device")
    else:
        print("debug numbers runs: the device node case needs root, skipped")

    return runner.failures


if __name__ == "__main__":
    sys.exit(debug_run_support.main(__doc__, "debug numbers runs", runs))
