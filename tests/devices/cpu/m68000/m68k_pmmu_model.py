#!/usr/bin/env python3
"""The 68851/68030 table walk and the 68040's tables, for comparison with
the core's translation: each access walks the tables afresh (the 68030
cache is the core's own test), marking descriptors used and modified as it
goes.

Input (argv[1]), one tree after another, numbers in hexadecimal:
  tree TC CRP_LIMIT CRP_APTR SRP_LIMIT SRP_APTR TT0 TT1
  tree040 TC URP SRP ITT0 ITT1 DTT0 DTT1
  long ADDRESS VALUE            (a long word of the tables)
  access ADDRESS FC R|W [T]     (translated in order; T: test mode, 68040)
  end
Output: per access "PHYSICAL STATUS FAULT", then per tree, after its
accesses, "long ADDRESS VALUE" for every long it named, in order.
"""
import sys

M32 = 0xffffffff
B, S, W, I, M, T = 0x8000, 0x2000, 0x0800, 0x0400, 0x0200, 0x0040


class Tree:
    def __init__(self, fields):
        (self.tc, self.crp_limit, self.crp_aptr, self.srp_limit,
         self.srp_aptr, self.tt0, self.tt1) = fields
        self.memory = {}
        self.order = []

    def read(self, address):
        return self.memory.get(address & M32, 0)

    def write(self, address, value):
        self.memory[address & M32] = value & M32


def transparent(tt, address, fc, read):
    if not tt & 0x8000:
        return False
    address_mask = (tt >> 16) & 0xff
    if ((address >> 24) ^ (tt >> 24)) & ~address_mask & 0xff:
        return False
    if ((fc ^ (tt >> 4)) & ~tt) & 7:
        return False
    rw_bit = (tt >> 9) & 1
    return rw_bit == (1 if read else 0) or bool(tt & 0x100)


def walk(tree, address, root_type, table, fc, read, limit=7):
    """Returns (resolved, physical, status)."""
    tc = tree.tc
    initial_shift = (tc >> 16) & 0xf
    page_size = (tc >> 20) & 0xf
    widths = [(tc >> 12) & 0xf, (tc >> 8) & 0xf, (tc >> 4) & 0xf, tc & 0xf]
    # the levels: the function code first when FCL is set, then TIA..TID,
    # then one more without index where only a page can end the walk
    levels = (['fc'] if tc & (1 << 24) else []) + ['A', 'B', 'C', 'D', 'end']
    consumed = initial_shift
    status = 0
    fetches = 0
    kind = root_type
    pointer = table
    physical = 0
    for level in levels:
        width = 0 if level in ('fc', 'end') else widths['ABCD'.index(level)]
        if kind == 0:
            status = I
            return True, physical, (status & 0xfff0) | fetches
        if kind == 1:
            page_base = pointer & ~((1 << page_size) - 1) & M32
            rest = address & ((1 << (32 - consumed)) - 1) if consumed < 32 else 0
            return True, (page_base + rest) & M32, (status & 0xfff0) | fetches
        if level == 'end':
            break
        if level == 'fc':
            index = fc & 7
        else:
            index = (address >> (32 - consumed - width)) & ((1 << width) - 1) if width else 0
        long_form = kind == 3
        where = (pointer + (8 if long_form else 4) * index) & M32
        fetches += 1
        first = tree.read(where)
        second = tree.read(where + 4) if long_form else 0
        if level in ('C', 'D') and (first & 3) >= 2:
            # a table descriptor there points at the page descriptor itself
            fetches += 1
            target_long = (first & 3) == 3
            where = (second if long_form else first) & 0xfffffffc
            long_form = target_long
            first = tree.read(where)
            second = tree.read(where + 4) if long_form else 0
        dt = first & 3
        if dt == 1:
            if first & 0x10:
                status |= M
            if first & 0x04:
                status |= W
            if not read and not first & 0x14:
                tree.write(where, first | 0x18)
            elif not first & 0x08:
                tree.write(where, first | 0x08)
        elif dt in (2, 3):
            if first & 0x04:
                status |= W
            if not first & 0x08:
                tree.write(where, first | 0x08)
        if long_form and first & 0x100 and not fc & 4:
            status |= S
        kind = dt
        pointer = (second if long_form else first) & 0xfffffff0
        if status & B or (not read and status & W) or (not fc & 4 and status & S):
            return True, physical, (status & 0xfff0) | fetches
        consumed += width
        if fetches >= limit:
            return False, physical, (status & 0xfff0) | fetches
    return False, physical, (status & 0xfff0) | fetches


def translate(tree, address, fc, read):
    if transparent(tree.tt0, address, fc, read) or transparent(tree.tt1, address, fc, read):
        return address, T, False
    if fc == 7:
        return address, 0, False
    supervisor_root = bool(tree.tc & (1 << 25)) and bool(fc & 4)
    limit_word = tree.srp_limit if supervisor_root else tree.crp_limit
    table = (tree.srp_aptr if supervisor_root else tree.crp_aptr) & 0xfffffff0
    resolved, physical, status = walk(tree, address, limit_word & 3, table, fc, read)
    if not resolved:
        status |= I
    fault = bool(status & (S | I)) or (not read and bool(status & W))
    return physical, status, fault


def translate_040(tree, address, fc, read, test):
    """Returns (physical, status, fault); faults only outside test mode."""
    status = 0
    write = not read
    if fc & 1:
        registers = (tree.dtt0, tree.dtt1)
    elif fc & 2:
        registers = (tree.itt0, tree.itt1)
    else:
        return address, 0, not test
    for tt in registers:
        if not tt & 0x8000:
            continue
        mask = (tt >> 16) & 0xff
        if ((address >> 24) ^ (tt >> 24)) & ~mask & 0xff:
            continue
        field = (tt >> 13) & 3
        if field == 0 and fc & 4:
            continue
        if field == 1 and not fc & 4:
            continue
        return address, 0, bool(tt & 4) and write and not test
    root_at = ((tree.srp if fc & 4 else tree.urp) + 4 * (address >> 25)) & M32
    root = tree.read(root_at)
    if not root & 2:
        return address, 0, not test
    pointer_at = (root & 0xfffffe00) + 4 * ((address >> 18) & 0x7f)
    pointer = tree.read(pointer_at)
    if not test:
        if not root & 8:
            tree.write(root_at, root | 8)
        if not pointer & 8:
            tree.write(pointer_at, pointer | 8)
    if test and (root | pointer) & 4:
        status |= 4
    if (root | pointer) & 4 and write and not test:
        return address, status, True
    if not pointer & 2 and not test:
        return address, status, True
    if tree.tc & 0x4000:
        page_at = (pointer & 0xffffff80) + 4 * ((address >> 13) & 0x1f)
        offset, frame = address & 0x1fff, 0xffffe000
    else:
        page_at = (pointer & 0xffffff00) + 4 * ((address >> 12) & 0x3f)
        offset, frame = address & 0xfff, 0xfffff000
    page = tree.read(page_at)
    if page & 3 == 2:
        # one indirection: a second one would be a descriptor pointing on
        page_at = page & 0xfffffffc
        page = tree.read(page_at)
        if page & 3 == 2:
            page &= ~3
    if (page & 4 and write) or (page & 0x80 and not fc & 4):
        if not test:
            return address, status, True
        if page & 3 == 0:
            return address, status, False
    if page & 3 == 0:
        return address, status, not test
    result = offset | (page & frame)
    if not test:
        updated = page | 8 | (0x10 if write else 0)
        if updated != page:
            tree.write(page_at, updated)
    elif result & 0xfffff000 or page & 0x7f4:
        status |= 1
    return result, status, False


def main():
    out = []
    tree = None
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == 'tree':
                tree = Tree([int(x, 16) for x in words[1:8]])
                tree.dialect_040 = False
            elif words[0] == 'tree040':
                tree = Tree([0] * 7)
                (tree.tc, tree.urp, tree.srp, tree.itt0, tree.itt1, tree.dtt0,
                 tree.dtt1) = [int(x, 16) for x in words[1:8]]
                tree.dialect_040 = True
            elif words[0] == 'long':
                address, value = int(words[1], 16), int(words[2], 16)
                tree.write(address, value)
                tree.order.append(address)
            elif words[0] == 'access' and tree.dialect_040:
                physical, status, fault = translate_040(tree, int(words[1], 16), int(words[2], 16), words[3] == 'R', len(words) > 4)
                out.append('%x %x %d' % (physical, status, 1 if fault else 0))
            elif words[0] == 'access':
                physical, status, fault = translate(tree, int(words[1], 16), int(words[2], 16), words[3] == 'R')
                out.append('%x %x %d' % (physical, status, 1 if fault else 0))
            elif words[0] == 'end':
                for address in tree.order:
                    out.append('long %x %x' % (address, tree.read(address)))
    print('\n'.join(out))


main()
