#!/usr/bin/env python3
"""Writes an sdas8051 source holding every MCS-51 opcode once, in opcode order,
with operands spelled as plain numbers: direct and bit addresses as 0x..,
branch targets relative to the instruction's own address (.+n), so that the
linker places the area at 0 and resolves them.
Usage: mcs51_allops.py OUT.asm"""
import sys

DIRS = [0x30, 0x90, 0xE0, 0x05]
BITS = [0x0A, 0x93, 0xD5, 0xFB]


def h(v):
    return "0x%x" % v


def here(pc, target):
    return ".+%d" % (target - pc) if target >= pc else ".-%d" % (pc - target)


def forms(op):
    """(template, operand kinds) of an opcode: kinds d (direct), b (bit),
    i (immediate), w (16-bit immediate), r (relative), a (11-bit), l (16-bit)."""
    hi, lo = op >> 4, op & 15
    r = op & 7
    ri = op & 1
    if lo == 1:
        return ("ajmp {}" if hi % 2 == 0 else "acall {}", "a")
    if lo >= 8:
        return [
            ("inc r%d" % r, ""), ("dec r%d" % r, ""), ("add a,r%d" % r, ""), ("addc a,r%d" % r, ""),
            ("orl a,r%d" % r, ""), ("anl a,r%d" % r, ""), ("xrl a,r%d" % r, ""), ("mov r%d,#{}" % r, "i"),
            ("mov {},r%d" % r, "d"), ("subb a,r%d" % r, ""), ("mov r%d,{}" % r, "d"), ("cjne r%d,#{},{}" % r, "ir"),
            ("xch a,r%d" % r, ""), ("djnz r%d,{}" % r, "r"), ("mov a,r%d" % r, ""), ("mov r%d,a" % r, "")][hi]
    if lo in (6, 7):
        return [
            ("inc @r%d" % ri, ""), ("dec @r%d" % ri, ""), ("add a,@r%d" % ri, ""), ("addc a,@r%d" % ri, ""),
            ("orl a,@r%d" % ri, ""), ("anl a,@r%d" % ri, ""), ("xrl a,@r%d" % ri, ""), ("mov @r%d,#{}" % ri, "i"),
            ("mov {},@r%d" % ri, "d"), ("subb a,@r%d" % ri, ""), ("mov @r%d,{}" % ri, "d"), ("cjne @r%d,#{},{}" % ri, "ir"),
            ("xch a,@r%d" % ri, ""), ("xchd a,@r%d" % ri, ""), ("mov a,@r%d" % ri, ""), ("mov @r%d,a" % ri, "")][hi]
    table = {
        0x00: ("nop", ""), 0x02: ("ljmp {}", "l"), 0x03: ("rr a", ""), 0x04: ("inc a", ""), 0x05: ("inc {}", "d"),
        0x10: ("jbc {},{}", "br"), 0x12: ("lcall {}", "l"), 0x13: ("rrc a", ""), 0x14: ("dec a", ""), 0x15: ("dec {}", "d"),
        0x20: ("jb {},{}", "br"), 0x22: ("ret", ""), 0x23: ("rl a", ""), 0x24: ("add a,#{}", "i"), 0x25: ("add a,{}", "d"),
        0x30: ("jnb {},{}", "br"), 0x32: ("reti", ""), 0x33: ("rlc a", ""), 0x34: ("addc a,#{}", "i"), 0x35: ("addc a,{}", "d"),
        0x40: ("jc {}", "r"), 0x42: ("orl {},a", "d"), 0x43: ("orl {},#{}", "di"), 0x44: ("orl a,#{}", "i"), 0x45: ("orl a,{}", "d"),
        0x50: ("jnc {}", "r"), 0x52: ("anl {},a", "d"), 0x53: ("anl {},#{}", "di"), 0x54: ("anl a,#{}", "i"), 0x55: ("anl a,{}", "d"),
        0x60: ("jz {}", "r"), 0x62: ("xrl {},a", "d"), 0x63: ("xrl {},#{}", "di"), 0x64: ("xrl a,#{}", "i"), 0x65: ("xrl a,{}", "d"),
        0x70: ("jnz {}", "r"), 0x72: ("orl c,{}", "b"), 0x73: ("jmp @a+dptr", ""), 0x74: ("mov a,#{}", "i"), 0x75: ("mov {},#{}", "di"),
        0x80: ("sjmp {}", "r"), 0x82: ("anl c,{}", "b"), 0x83: ("movc a,@a+pc", ""), 0x84: ("div ab", ""), 0x85: ("mov {},{}", "dd"),
        0x90: ("mov dptr,#{}", "w"), 0x92: ("mov {},c", "b"), 0x93: ("movc a,@a+dptr", ""), 0x94: ("subb a,#{}", "i"), 0x95: ("subb a,{}", "d"),
        0xA0: ("orl c,/{}", "b"), 0xA2: ("mov c,{}", "b"), 0xA3: ("inc dptr", ""), 0xA4: ("mul ab", ""), 0xA5: (".db 0xa5", ""),
        0xB0: ("anl c,/{}", "b"), 0xB2: ("cpl {}", "b"), 0xB3: ("cpl c", ""), 0xB4: ("cjne a,#{},{}", "ir"), 0xB5: ("cjne a,{},{}", "dr"),
        0xC0: ("push {}", "d"), 0xC2: ("clr {}", "b"), 0xC3: ("clr c", ""), 0xC4: ("swap a", ""), 0xC5: ("xch a,{}", "d"),
        0xD0: ("pop {}", "d"), 0xD2: ("setb {}", "b"), 0xD3: ("setb c", ""), 0xD4: ("da a", ""), 0xD5: ("djnz {},{}", "dr"),
        0xE0: ("movx a,@dptr", ""), 0xE2: ("movx a,@r0", ""), 0xE3: ("movx a,@r1", ""), 0xE4: ("clr a", ""), 0xE5: ("mov a,{}", "d"),
        0xF0: ("movx @dptr,a", ""), 0xF2: ("movx @r0,a", ""), 0xF3: ("movx @r1,a", ""), 0xF4: ("cpl a", ""), 0xF5: ("mov {},a", "d"),
    }
    return table[op]


LENGTH = {"": 0, "d": 1, "b": 1, "i": 1, "r": 1, "a": 1, "w": 2, "l": 2}


def main():
    lines = ["\t.area CSEG (CODE)"]
    pc = 0
    for op in range(256):
        template, kinds = forms(op)
        length = 1 + sum(LENGTH[k] for k in kinds)
        following = pc + length
        operands = []
        dirs = iter([DIRS[op % 4], DIRS[(op + 1) % 4]])
        for k in kinds:
            if k == "d":
                operands.append(h(next(dirs)))
            elif k == "b":
                operands.append(h(BITS[op % 4]))
            elif k == "i":
                operands.append(h((op * 7 + 3) & 0xFF))
            elif k == "w":
                operands.append(h(0x1234 + op))
            elif k == "l":
                operands.append(h(0x0100 + op * 3))
            elif k == "r":
                operands.append(here(pc, following + ((op % 5) * 7 - 14)))
            elif k == "a":
                operands.append(here(pc, (following & 0xF800) | ((op & 0xE0) << 3) | (op ^ 0x5A)))
        lines.append("\t" + template.format(*operands))
        pc = following
    with open(sys.argv[1], "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
