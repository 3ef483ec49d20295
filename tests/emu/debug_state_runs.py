#!/usr/bin/env python3
"""Rewinds and loads in the debugger as a user makes them: a command script
run with "-debug -debugscript FILE" on coh1002m over the test BIOS. A state
saved right after a rewind (after one step, after 500, and twice over) or a
load ("sl", a script's buffer_load of a state it took, a script's scheduled
load, which is the one the UI asks for) must be the state it names, save item by
save item, and twenty frames later the machine must be where the run was
twenty frames after that state before it ever went back; so must a new
process that starts from the state with "-state". A state loaded and saved
again before anything runs, at a frame's end or at a stop inside a frame,
is the same file. One run makes every case in turn, each going back to that
state with "sl" before its own (that load being one of the cases). The
items are named from the machine's own list, which a Lua script writes at
the exit; the same script takes and loads states when the console prints
the line that asks for it.

    debug_state_runs.py PROGRAM PYTHON MKSET BIOS_DIR
"""
import os
import shutil
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debug_run_support  # noqa: E402

# every save item's size, in the order a state body holds them
LAYOUT_LUA = """emu.register_stop(function()
	local names = {}
	for tag, device in pairs(manager:machine().devices) do
		for name, index in pairs(device.items) do
			names[index] = tag .. "/" .. name
		end
	end
	local file = io.open("layout.txt", "w")
	local index = 0
	while true do
		local item = emu.item(index)
		if item.size == 0 then
			break
		end
		file:write(item.size * item.count, " ", names[index] or ("item " .. index), "\\n")
		index = index + 1
	end
	file:close()
end)

-- the console's "lua ..." lines, acted on at the stop that printed them
local kept, seen = nil, 0
emu.register_periodic(function()
	local debugger = manager:machine():debugger()
	if not debugger or debugger.execution_state ~= "stop" then
		return
	end
	local log = debugger.consolelog
	while seen < #log do
		seen = seen + 1
		local line = log[seen]
		if line == "lua buffer_save" then
			kept = manager:machine():buffer_save()
		elseif line == "lua buffer_load" then
			manager:machine():buffer_load(kept)
		elseif line == "lua load a" then
			manager:machine():load("a")
		end
	end
end)
"""

START = ["gv"] * 37 + ["ss a"]


def later(name):
    return ["gv"] * 20 + ["ss %s_z" % name]


# (name, the lines after the start, the states that must be "a"); the states
# a case saves are named after it
CASES = [
    ("plain", [], []),
    ("rewind", ["step 1", "rewind", "ss b"], ["b"]),
    ("rewind500", ["step 500", "rewind", "ss b"], ["b"]),
    ("rewindtwice", ["step 1", "step 500", "rewind", "ss b", "rewind", "ss c"], ["c"]),
    # inside a frame, d is loaded and saved again before anything runs
    ("load", ["step 500", "ss d", "sl d", "ss e", "sl a", "ss b"], ["b"]),
    ("loadnow", ["sl a", "ss b"], ["b"]),
    # a script's buffer_load, then its scheduled load
    ("script", ['printf "lua buffer_save"', "step 500", 'printf "lua buffer_load"', "ss b",
                "step 1", 'printf "lua load a"', "ss c"], ["b", "c"]),
]

# (case, state, state saved again once it was loaded): the same file
SAVED_AGAIN = [("loadnow", "a", "b"), ("load", "d", "e")]


def script():
    """every case in turn: the first, which never goes back, from the start's
    state as the run reaches it, each other one from that state loaded"""
    lines = list(START)
    for index, (name, middle, _) in enumerate(CASES):
        if index:
            lines.append("sl a")
        lines += [("ss %s_" % name) + line[3:] if line.startswith("ss ") else line for line in middle]
        lines += later(name)
    return lines


def run(vexo, work, name, lines, extra=()):
    """the folder of a run of the lines, or the failure's text"""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    os.symlink(os.path.join(work, "roms"), os.path.join(folder, "roms"))
    shutil.copy(os.path.join(work, "layout.lua"), folder)
    with open(os.path.join(folder, "run.cmd"), "w") as out:
        out.write("\n".join(lines + ["quit"]) + "\n")
    status, output = debug_run_support.run_coh1002m(
        vexo, folder, ["-rewind", "-state_directory", "sta", "-autoboot_script", "layout.lua", "-debugscript", "run.cmd"] + list(extra))
    if status != 0:
        return "%s: exit status %d: %s" % (name, status, output[-2000:])
    # a script that failed took or loaded nothing
    for line in output.splitlines():
        if "[LUA ERROR]" in line:
            return "%s: %s" % (name, line)
    return folder


def layout(folder):
    """(offset, size, name) of each save item in a state body"""
    items, offset = [], 0
    with open(os.path.join(folder, "layout.txt")) as text:
        for line in text:
            size, name = line.rstrip("\n").split(" ", 1)
            items.append((offset, int(size), name))
            offset += int(size)
    return items


def state_bytes(folder, state):
    with open(os.path.join(folder, "sta", "coh1002m", state + ".sta"), "rb") as f:
        return f.read()


def body(folder, state):
    # the header, then the zlib stream of the body
    return zlib.decompress(state_bytes(folder, state)[32:])


def differing(items, first, second):
    if len(first) != len(second):
        return ["the body's size (%d and %d bytes)" % (len(first), len(second))]
    return [name for offset, size, name in items if first[offset:offset + size] != second[offset:offset + size]]


def runs(vexo, work, _):
    with open(os.path.join(work, "layout.lua"), "w") as out:
        out.write(LAYOUT_LUA)
    folder = run(vexo, work, "cases", script())
    if not folder.startswith(work):
        return [folder]
    failures = []
    items = layout(folder)
    start = body(folder, "a")
    end = body(folder, "plain_z")
    for name, _, same_as_start in CASES:
        for state in same_as_start:
            for item in differing(items, start, body(folder, "%s_%s" % (name, state))):
                failures.append("%s: state %s, saved where it landed, differs from a in %s" % (name, state, item))
        for item in differing(items, end, body(folder, name + "_z")):
            failures.append("%s: twenty frames on, %s differs from the run that never went back" % (name, item))
    for name, loaded, again in SAVED_AGAIN:
        first = "a" if loaded == "a" else "%s_%s" % (name, loaded)
        second = "%s_%s" % (name, again)
        if state_bytes(folder, first) != state_bytes(folder, second):
            for item in differing(items, body(folder, first), body(folder, second)) or ["the file alone"]:
                failures.append("%s: state %s, loaded and saved again at once, differs from it in %s" % (name, loaded, item))
    # a new process from the state the run saved at its start
    fresh = run(vexo, work, "state", later("state"), ["-state", os.path.join(folder, "sta", "coh1002m", "a.sta")])
    if not fresh.startswith(work):
        return failures + [fresh]
    for item in differing(items, end, body(fresh, "state_z")):
        failures.append("state: twenty frames on, %s differs from the run that never went back" % item)
    return failures


if __name__ == "__main__":
    sys.exit(debug_run_support.main(__doc__, "debug state runs", runs))
