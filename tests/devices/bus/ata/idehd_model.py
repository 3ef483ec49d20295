#!/usr/bin/env python3
"""An independent model of the IDE hard disk's IDENTIFY DEVICE block, its
sector addressing and its seek times, for the C++ drive to be checked against.

  identify C H S   the 256 IDENTIFY words of a disk of that geometry, as
                   4-digit hex, 8 a line
  walk C H S       reads READ SECTORS commands from stdin, one a line,
                   "chs CYL HEAD SECTOR COUNT" or "lba ADDRESS COUNT", on a
                   drive fresh from reset, and prints for each:
                     seek ATTOSECONDS       the busy time before the first sector
                     lba N / idnf           each sector read, or the refusal
                                            that ends the command
                     regs SN CL CH DH       the task file after the command
  events CMD COUNT BLOCK
                   the host-visible events of one sector command (hex code)
                   of COUNT sectors with READ/WRITE MULTIPLE blocks of BLOCK,
                   under the host of Transfer below
"""

import sys

MODEL = "VEXO Compressed Hard Disk"
FIRMWARE = "1.0"
CHS_LIMIT = 16383 * 16 * 63

SAME_CYLINDER_AS = 400_000_000_000
FULL_STROKE_AS = 13_000_000_000_000_000
SETTLE_AS = 1_300_000_000_000_000


def text_words(text, length):
    """Two characters a word, the first in the high byte, space-padded."""
    text = text.ljust(length * 2)
    return [(ord(text[2 * i]) << 8) | ord(text[2 * i + 1]) for i in range(length)]


def identify(cylinders, heads, sectors):
    total = cylinders * heads * sectors
    words = [0] * 256
    if total >= CHS_LIMIT:
        chs = (16383, 16, 63)
        chs_total = CHS_LIMIT
    else:
        chs = (cylinders, heads, sectors)
        chs_total = total
    words[0] = 0x045A
    words[1], words[3], words[6] = chs
    words[10:20] = [0x3030] * 10
    words[22] = 0x0004
    words[23:27] = text_words(FIRMWARE, 4)
    words[27:47] = text_words(MODEL, 20)
    words[47] = 0x8010
    words[49] = 0x0F03
    words[51] = 0x0200
    words[52] = 0x0002
    words[53] = 0x0003
    words[54], words[55], words[56] = chs
    words[57], words[58] = chs_total & 0xFFFF, chs_total >> 16
    lba28 = min(total, 0x0FFFFFFF)
    words[60], words[61] = lba28 & 0xFFFF, lba28 >> 16
    words[62] = 0x0007
    words[63] = 0x0407
    words[64] = 0x0003
    words[65] = 0x0078
    words[66] = 0x0078
    words[67] = 0x014D
    words[68] = 0x0078
    # the true total in the 48-bit field: low 32 bits in 100-101, and for a
    # disk of more than 2^32 sectors (which only 32-bit geometry can give)
    # bits 32-47 in 102
    lba48 = min(total, 0xFFFFFFFFFFFF)
    words[100], words[101], words[102] = lba48 & 0xFFFF, (lba48 >> 16) & 0xFFFF, lba48 >> 32
    return words


class Drive:
    """The task file and the position the seek model measures from."""

    def __init__(self, cylinders, heads, sectors):
        self.cylinders, self.heads, self.sectors = cylinders, heads, sectors
        self.cur_lba = 0
        self.sn = self.cl = self.ch = self.dh = 0

    def cylinder(self):
        return (self.ch << 8) | self.cl

    def address(self):
        head = self.dh & 0x0F
        if self.dh & 0x40:
            return (head << 24) | (self.ch << 16) | (self.cl << 8) | self.sn
        return ((self.cylinder() * self.heads + head) * self.sectors + self.sn - 1) & 0xFFFFFFFF

    def addressable(self):
        if self.dh & 0x40:
            return True
        head = self.dh & 0x0F
        return 1 <= self.sn <= self.sectors and head < self.heads and self.cylinder() < self.cylinders

    def seek(self):
        per_cylinder = self.heads * self.sectors
        new = self.address()
        old = self.cur_lba
        self.cur_lba = new
        distance = abs(new // per_cylinder - old // per_cylinder)
        if distance == 0:
            return SAME_CYLINDER_AS
        return FULL_STROKE_AS * distance // self.cylinders + SETTLE_AS

    def next_sector(self):
        head = self.dh & 0x0F
        if self.dh & 0x40:
            self.sn = (self.sn + 1) & 0xFF
            if self.sn == 0:
                self.cl = (self.cl + 1) & 0xFF
                if self.cl == 0:
                    self.ch = (self.ch + 1) & 0xFF
                    if self.ch == 0:
                        head = (head + 1) & 0x0F
        else:
            self.sn = (self.sn + 1) & 0xFF
            if self.sn > self.sectors:
                self.sn = 1
                head += 1
                if head >= self.heads:
                    head = 0
                    cylinder = (self.cylinder() + 1) & 0xFFFF
                    self.cl, self.ch = cylinder & 0xFF, cylinder >> 8
        self.dh = (self.dh & 0xF0) | (head & 0x0F)
        self.cur_lba = self.address()

    def read(self, count):
        out = ["seek %d" % self.seek()]
        for remaining in range(count, 0, -1):
            if not self.addressable():
                out.append("idnf")
                break
            out.append("lba %d" % self.address())
            if remaining != 1:
                self.next_sector()
        out.append("regs %d %d %d %d" % (self.sn, self.cl, self.ch, self.dh))
        return out


def walk(cylinders, heads, sectors, lines):
    drive = Drive(cylinders, heads, sectors)
    out = []
    for line in lines:
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "chs":
            cylinder, head, sector, count = map(int, fields[1:])
            drive.cl, drive.ch = cylinder & 0xFF, cylinder >> 8
            drive.dh = 0xA0 | head
            drive.sn = sector
        else:
            address, count = map(int, fields[1:])
            drive.sn = address & 0xFF
            drive.cl = (address >> 8) & 0xFF
            drive.ch = (address >> 16) & 0xFF
            drive.dh = 0xE0 | ((address >> 24) & 0x0F)
        out.extend(drive.read(count))
    return out


class Transfer:
    """The disk command set's interrupt, DRQ and DMA-request handling for one
    command, under a host that, until the drive is done, waits out each busy
    period, reads the status once (which drops a pending interrupt), and
    moves one sector whenever DRQ is set: 256 data-port words, or DMA words
    while DMACK is held. Events: irq, irq off, dmarq, dmarq off, and sector
    once the host has moved one; err when the status shows ERR."""

    def __init__(self, command, count, block):
        self.command, self.count, self.block = command, count, block
        self.events = []
        self.irq = self.dmarq = self.drq = False
        self.busy_end = None
        self.sectors_until_int = 0

    def set_irq(self):
        if not self.irq:
            self.irq = True
            self.events.append("irq")

    def set_dmarq(self, state):
        if self.dmarq != state:
            self.dmarq = state
            self.events.append("dmarq" if state else "dmarq off")

    def start(self):
        c = self.command
        if c in (0x20, 0xC4):
            self.sectors_until_int = 1
            self.busy_end = self.finished_read
        elif c in (0x40, 0xC8):
            self.sectors_until_int = self.count
            self.busy_end = self.finished_read
        elif c == 0x30:
            self.drq = True
            self.sectors_until_int = 1
        elif c == 0xC5:
            self.drq = True
            self.sectors_until_int = self.block
        elif c == 0xCA:
            self.sectors_until_int = self.count
            self.drq = True
            self.set_dmarq(True)

    def finished_read(self):
        self.sectors_until_int -= 1
        if self.sectors_until_int == 0:
            self.sectors_until_int = self.block if self.command == 0xC4 else 1
            self.set_irq()
        elif self.count == 1:
            if self.command == 0xC4:
                self.drq = True
                return
            self.sectors_until_int = 1
            self.set_irq()
        if self.command == 0x40:
            self.read_buffer_empty()
            return
        self.drq = True
        if self.command == 0xC8:
            self.set_dmarq(True)

    def read_buffer_empty(self):
        self.drq = False
        self.set_dmarq(False)
        if self.command == 0xC4:
            if self.count != 0:
                self.count -= 1
                if self.count != 0:
                    self.finished_read()
            return
        if self.count == 0:
            return
        self.count -= 1
        if self.count != 0:
            self.busy_end = self.finished_read

    def write_buffer_full(self):
        self.drq = False
        self.set_dmarq(False)
        if self.command == 0xC5 and self.sectors_until_int != 1:
            self.finished_write()
        else:
            self.busy_end = self.finished_write

    def finished_write(self):
        self.sectors_until_int -= 1
        if self.sectors_until_int == 0 or self.count == 1:
            self.sectors_until_int = self.block if self.command == 0xC5 else 1
            self.set_irq()
        if self.count == 0:
            return
        self.count -= 1
        if self.count == 0:
            return
        self.drq = True
        if self.command == 0xCA:
            self.set_dmarq(True)

    def run(self):
        self.start()
        while True:
            while self.busy_end:
                end, self.busy_end = self.busy_end, None
                end()
            if self.irq:
                self.irq = False
                self.events.append("irq off")
            if not self.drq:
                return self.events
            if self.command in (0x30, 0xC5, 0xCA):
                self.write_buffer_full()
            else:
                self.read_buffer_empty()
            self.events.append("sector")


def main(argv):
    if len(argv) == 5 and argv[1] == "identify":
        words = identify(*map(int, argv[2:5]))
        for row in range(0, 256, 8):
            print(" ".join("%04x" % w for w in words[row:row + 8]))
        return 0
    if len(argv) == 5 and argv[1] == "walk":
        print("\n".join(walk(*map(int, argv[2:5]), sys.stdin.read().splitlines())))
        return 0
    if len(argv) == 5 and argv[1] == "events":
        command, count, block = int(argv[2], 16), int(argv[3]), int(argv[4])
        print(" ".join(Transfer(command, count, block).run()))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
