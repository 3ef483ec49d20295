"""The SPU sequence the test BIOS plays on the board: the SPU render test's
script (its sound RAM, its register writes and the frames between them),
timed by a silent clock voice.

The BIOS cannot see the SPU's frames, so voice 23 keys on with volume 0 and a
linear attack whose level register rises by one or two every frame; the BIOS
reads it without pause, so that every read that finds a new frame due
renders one frame alone, and does each group of writes once the level
reaches the value it has after the group's frame. A frame thus passes
between every two groups as in the script, and the script the model plays
(board_script) renders one frame at a time with the groups between.

Groups of more than GROUP_WRITES writes are spread over frames of their own
(the writes of one group must land within one frame), and the script's
register reads are left out."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOUND_TESTS = os.path.join(HERE, '..', '..', '..', '..', 'devices', 'sound')
sys.path.insert(0, SOUND_TESTS)
import spu_model  # noqa: E402

SCRIPT = os.path.join(SOUND_TESTS, 'spu_render_script.txt')

CLOCK_VOICE = 23
CLOCK_LEVEL = CLOCK_VOICE * 0x10 + 0xc
# a block of silence that loops on itself: end, repeat and loop start
CLOCK_BLOCK = 0x1400
CLOCK_RAM = bytes([0x00, 0x07]) + bytes(14)
# a linear attack over 500 ms: 1.49 of the level register a frame
CLOCK_ATTACK = spu_model.LINEAR_MS.index(500)
CLOCK_SETUP = [(CLOCK_VOICE * 0x10 + 0x0, 0x0000), (CLOCK_VOICE * 0x10 + 0x2, 0x0000),
               (CLOCK_VOICE * 0x10 + 0x4, 0x1000), (CLOCK_VOICE * 0x10 + 0x6, CLOCK_BLOCK // 8),
               (CLOCK_VOICE * 0x10 + 0x8, (CLOCK_ATTACK << 8) | 0x000f), (CLOCK_VOICE * 0x10 + 0xa, 0x1fc0)]
CLOCK_KEY_ON = (0x18a, 1 << (CLOCK_VOICE - 16))
# the first frame after which a group may come: the level after the first
# frame equals the one a key-on leaves
FIRST_FRAME = 2
GROUP_WRITES = 4


class Sequence:
    """transfers: (address, bytes) in order; groups: (frame, [(offset, value)])
    with frames counted from the clock's key-on; frames: the frames played;
    levels: the clock level register after each frame, from frame 1"""

    def __init__(self, script=SCRIPT):
        self.transfers = []
        timeline = []
        frame = 0
        pending = []
        with open(script) as f:
            for line in f:
                words = line.split('#', 1)[0].split()
                if not words:
                    continue
                if words[0] == 'ram':
                    address, data = int(words[1], 16), bytes.fromhex(''.join(words[2:]))
                    if self.transfers and self.transfers[-1][0] + len(self.transfers[-1][1]) == address:
                        self.transfers[-1] = (self.transfers[-1][0], self.transfers[-1][1] + data)
                    else:
                        self.transfers.append((address, data))
                elif words[0] == 'w':
                    pending.append((int(words[1], 16), int(words[2], 16)))
                elif words[0] == 'render':
                    timeline.append((frame, pending))
                    pending = []
                    frame += int(words[1], 16)
                elif words[0] != 'read':
                    raise ValueError('unknown command: ' + line)
        timeline.append((frame, pending))
        self.transfers.append((CLOCK_BLOCK, CLOCK_RAM))

        # the script's frames from FIRST_FRAME on, each group split to fit
        self.groups = []
        shift = FIRST_FRAME
        for at, writes in timeline:
            for i in range(0, len(writes), GROUP_WRITES):
                if i:
                    shift += 1
                self.groups.append((at + shift, writes[i:i + GROUP_WRITES]))
        self.frames = frame + shift
        self.groups = [g for g in self.groups if g[1]]
        self.levels = self.clock_levels()
        firsts = self.levels[FIRST_FRAME - 1:]
        if any(b <= a for a, b in zip(firsts, firsts[1:])):
            raise ValueError('the clock level does not rise every frame')

    def setup(self):
        """the script's lines before the clock runs: the transfers and the clock voice"""
        lines = []
        for address, data in self.transfers:
            lines.append('ram %x %s' % (address, data.hex()))
        lines += ['w %x %x' % w for w in CLOCK_SETUP + [CLOCK_KEY_ON]]
        return lines

    def board_script(self):
        """the lines of the model's script: what the board plays, frame by frame"""
        lines = self.setup()
        groups = dict(self.groups)
        for frame in range(1, self.frames + 1):
            lines.append('render 1')
            lines += ['w %x %x' % w for w in groups.get(frame, [])]
        return lines

    def clock_levels(self):
        spu = spu_model.Spu()
        for line in self.setup():
            words = line.split()
            if words[0] == 'ram':
                spu.dma(int(words[1], 16), bytes.fromhex(words[2]))
            else:
                spu.write(int(words[1], 16), int(words[2], 16))
        levels = []
        for _ in range(self.frames):
            spu.generate(1)
            levels.append(spu.r(CLOCK_LEVEL))
        return levels
