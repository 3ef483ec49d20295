#!/usr/bin/env python3
"""A state loaded again and again from a frame's script, as a trainer that
rewinds does it, in the real program on three roots over the test BIOS
with their boards' modules (the Tecmo board, the FX-1A board's Z80, mailbox
and YM2610B, the Q-Sound board), recording a WAV file.

Usage: check_reloads.py PROGRAM BOOT_PROGRAM BIOS_DIR LSAN_SUPPRESSIONS ROOT...

The script takes a state with "buffer_save" at frame 60 and loads it with
"buffer_load" at the end of each of the next LOADS frames. Every frame after
a load must show the machine's time and frame number of the first frame
after the first load, the last hundred loads may cost no more processor
time than the first hundred (with room for a busy host), the script's start
code runs once, the run ends normally, and the machine runs on from the
state: the frame after it is the state's next one."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from boot_support import ROOTS, Checks, make_set, run  # noqa: E402
from check_boot import root_files  # noqa: E402

check = Checks('state loads from a frame script')

LOADS = 300
SCRIPT = r'''
print("start code ran")
local frames, state, loads, after = 0, nil, 0, {}
local clock = {}
local function screen() return manager:machine().screens[":screen"] end
emu.register_frame_done(function()
  frames = frames + 1
  local machine = manager:machine()
  if loads > 0 then
    local key = string.format("%s %d", tostring(emu.time()), screen():frame_number())
    after[key] = (after[key] or 0) + 1
  end
  if frames == 60 then
    state = machine:buffer_save()
    print(string.format("saved at %s frame %d", tostring(emu.time()), screen():frame_number()))
  elseif state and loads < LOADS then
    clock[loads] = os.clock()
    machine:buffer_load(state)
    loads = loads + 1
  elseif state then
    for key, count in pairs(after) do print(string.format("after a load: %s, %d times", key, count)) end
    print(string.format("first hundred %.6f last hundred %.6f", clock[100] - clock[0], clock[LOADS - 1] - clock[LOADS - 101]))
    machine:exit()
  end
end)
'''.replace('LOADS', str(LOADS))


def main(argv):
    program, boot_program, bios_dir, suppressions, roots = argv[1], argv[2], argv[3], argv[4], argv[5:]
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy',
               LSAN_OPTIONS='suppressions=%s:print_suppressions=0' % os.path.abspath(suppressions))
    with tempfile.TemporaryDirectory(prefix='zn_reloads') as work:
        script = os.path.join(work, 'reload.lua')
        with open(script, 'w', encoding='utf-8') as f:
            f.write(SCRIPT)
        for root in roots:
            module = next(m for r, m, b in ROOTS if r == root)
            with open(os.path.join(bios_dir, module + '.bin'), 'rb') as f:
                make_set(work, root, root_files(boot_program, root, f.read())[0])
            ran = run([program, root, '-rompath', os.path.join(work, 'roms'), '-video', 'none', '-sound', 'none', '-nothrottle',
                       '-noreadconfig', '-seconds_to_run', '60', '-wavwrite', os.path.join(work, root + '.wav'),
                       '-autoboot_script', script], cwd=work, env=env)
            text = ran.stdout + ran.stderr
            if not check(ran.returncode == 0, '%s: exit code %d: %s' % (root, ran.returncode, text[-2000:])):
                continue
            check(text.count('start code ran') == 1, '%s: the start code ran %d times' % (root, text.count('start code ran')))
            saved = re.search(r'saved at ([0-9.]+) frame (\d+)', text)
            after = re.findall(r'after a load: ([0-9.]+) (\d+), (\d+) times', text)
            if not check(saved and len(after) == 1, '%s: the frames after the loads: %s' % (root, after or text[-2000:])):
                continue
            when, frame, count = after[0]
            check(int(count) == LOADS, '%s: %s frames after a load, not %d' % (root, count, LOADS))
            check(int(frame) == int(saved.group(2)) + 1 and float(when) > float(saved.group(1)),
                  '%s: saved at %s frame %s, the frame after each load %s at %s' % (root, saved.group(1), saved.group(2), frame, when))
            cost = re.search(r'first hundred ([0-9.]+) last hundred ([0-9.]+)', text)
            if check(cost, '%s: no costs printed' % root):
                first, last = float(cost.group(1)), float(cost.group(2))
                check(last < 1.5 * first + 0.05, '%s: the last hundred loads took %.3f s, the first %.3f s' % (root, last, first))
    return check.report()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
