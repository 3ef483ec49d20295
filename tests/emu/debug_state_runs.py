#!/usr/bin/env python3
"""Rewinds and loads in the debugger as a user makes them: command scripts
run with "-debug -debugscript FILE" on coh1002m over the test BIOS. A state
saved right after a rewind (after one step, after 500, and twice over) or a
load ("sl", a script's buffer_load of a state it took, a script's scheduled
load, which is the one the UI asks for) must be the state it names, save item by
save item, and twenty frames later the machine must be where a run that never
went back is; so must a new process that starts from the state with
"-state". The items are named from the machine's own list, which a Lua
script writes at the exit; the same script takes and loads states when the
console prints the line that asks for it.

    debug_state_runs.py PROGRAM PYTHON MKSET BIOS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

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
LATER = ["gv"] * 20 + ["ss z"]

# (name, the lines after the start, the states that must be "a")
CASES = [
    ("plain", [], []),
    ("rewind", ["step 1", "rewind", "ss b"], ["b"]),
    ("rewind500", ["step 500", "rewind", "ss b"], ["b"]),
    ("rewindtwice", ["step 1", "step 500", "rewind", "ss b", "rewind", "ss c"], ["c"]),
    ("load", ["step 500", "sl a", "ss b"], ["b"]),
    ("loadnow", ["sl a", "ss b"], ["b"]),
    # a script's buffer_load, then its scheduled load
    ("script", ['printf "lua buffer_save"', "step 500", 'printf "lua buffer_load"', "ss b",
                "step 1", 'printf "lua load a"', "ss c"], ["b", "c"]),
]


class Runner:
    def __init__(self, vexo, work):
        self.vexo = vexo
        self.work = work
        self.failures = []

    def run(self, name, lines, extra=()):
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        os.symlink(os.path.join(self.work, "roms"), os.path.join(folder, "roms"))
        shutil.copy(os.path.join(self.work, "layout.lua"), folder)
        with open(os.path.join(folder, "run.cmd"), "w") as out:
            out.write("\n".join(lines + ["quit"]) + "\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([self.vexo, "coh1002m", "-debug", "-video", "none", "-sound", "none", "-rompath", "roms",
                                 "-nothrottle", "-noreadconfig", "-skip_gameinfo", "-rewind", "-state_directory", "sta",
                                 "-cfg_directory", "cfg", "-nvram_directory", "nvram", "-autoboot_script", "layout.lua",
                                 "-debugscript", "run.cmd"] + list(extra),
                                cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        output = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            self.failures.append("%s: exit status %d: %s" % (name, result.returncode, output[-2000:]))
            return None
        # a script that failed took or loaded nothing
        for line in output.splitlines():
            if "[LUA ERROR]" in line:
                self.failures.append("%s: %s" % (name, line))
                return None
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


def body(folder, state):
    with open(os.path.join(folder, "sta", "coh1002m", state + ".sta"), "rb") as f:
        data = f.read()
    # the header, then the zlib stream of the body
    return zlib.decompress(data[32:])


def differing(items, first, second):
    if len(first) != len(second):
        return ["the body's size (%d and %d bytes)" % (len(first), len(second))]
    return [name for offset, size, name in items if first[offset:offset + size] != second[offset:offset + size]]


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    vexo, python, mkset, bios = sys.argv[1:]
    vexo = os.path.realpath(vexo)
    work = tempfile.mkdtemp(prefix="debug_state_")
    try:
        made = subprocess.run([python, mkset, vexo, bios, os.path.join(work, "roms"), "coh1002m"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if made.returncode != 0:
            print("FAIL: the set was not made:\n" + made.stdout.decode(errors="replace"))
            return 1
        with open(os.path.join(work, "layout.lua"), "w") as out:
            out.write(LAYOUT_LUA)
        runner = Runner(vexo, work)

        folders = {}
        for name, middle, same_as_start in CASES:
            folder = runner.run(name, START + middle + LATER)
            if not folder:
                continue
            folders[name] = folder
            items = layout(folder)
            start = body(folder, "a")
            for state in same_as_start:
                for item in differing(items, start, body(folder, state)):
                    runner.failures.append("%s: state %s, saved where it landed, differs from a in %s" % (name, state, item))
        if "plain" in folders:
            plain = folders["plain"]
            items = layout(plain)
            end = body(plain, "z")
            # a new process from the state the plain run saved
            fresh = runner.run("state", LATER, ["-state", os.path.join(plain, "sta", "coh1002m", "a.sta")])
            if fresh:
                folders["state"] = fresh
            for name, folder in folders.items():
                if name == "plain":
                    continue
                for item in differing(items, end, body(folder, "z")):
                    runner.failures.append("%s: twenty frames on, %s differs from the run that never went back" % (name, item))

        for failure in runner.failures:
            print("FAIL: " + failure)
        if runner.failures:
            return 1
        print("debug state runs: ok")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
