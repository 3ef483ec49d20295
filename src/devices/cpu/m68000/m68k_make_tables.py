#!/usr/bin/env python3
"""Writes the 680x0 dispatch description from m68k_opcode_rows.txt.

usage: m68k_make_tables.py ROWS OUTDIR

Writes into OUTDIR:
  m68k_tables.ipp        m68k_opcode_table (ending in a row of mask 0),
                         m68k_handler_table, m68k_threaded_table (each
                         handler's step, m68ki_threaded) and
                         m68k_state_illegal
  m68k_handler_decls.ipp the handlers' declarations, for the class body
  m68k_handler_rows.ipp  M68K_ROW(name, match, mask, columns) per row, then
                         M68K_STEP(name), its threaded step; one block per
                         mnemonic under #ifdef M68K_FAMILY_<mnemonic>, so
                         that each handler file defines its own families and
                         their steps

Rows are sorted by the number of mask bits, then the mask, the match and the
first column present: a later, more specific row wins where two cover a word.
A malformed row stops the build with its line named.
"""
import os
import re
import sys

COLUMN_DIGITS = '071234fc'
ILLEGAL = 'x4afc_illegal_071234fc'
NAME = re.compile(r'^x([0-9a-f]{4})_([0-9a-z]+)(?:_[0-9a-z]+)*_([071234fc]+)$')


class RowError(Exception):
    pass


def parse_value(text, where):
    if text == '-':
        return 255
    if not re.fullmatch(r'\d+', text) or int(text) > 254:
        raise RowError('%s: cycle value "%s" is not 0 to 254 or -' % (where, text))
    return int(text)


def parse(path):
    rows = []
    names = set()
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            where = '%s:%d' % (path, number)
            fields = line.split()
            if len(fields) != 11:
                raise RowError('%s: expected a name, match, mask and 8 cycle values, got %d fields' % (where, len(fields)))
            name = fields[0]
            m = NAME.match(name)
            if not m:
                raise RowError('%s: "%s" is not a handler name' % (where, name))
            if name in names:
                raise RowError('%s: handler %s named twice' % (where, name))
            names.add(name)
            if not all(re.fullmatch(r'0x[0-9a-f]{4}', v) for v in fields[1:3]):
                raise RowError('%s: match and mask must be 0x and four hex digits' % where)
            match, mask = int(fields[1], 16), int(fields[2], 16)
            if match & ~mask:
                raise RowError('%s: match 0x%04x has bits outside mask 0x%04x' % (where, match, mask))
            if int(m.group(1), 16) != match:
                raise RowError('%s: %s does not name its match 0x%04x' % (where, name, match))
            cycles = [parse_value(v, where) for v in fields[3:]]
            present = ''.join(d for d, c in zip(COLUMN_DIGITS, cycles) if c != 255)
            if present != m.group(3):
                raise RowError('%s: %s names columns %s but has %s' % (where, name, m.group(3), present or 'none'))
            rows.append((name, m.group(2), match, mask, cycles))
    if ILLEGAL not in names:
        raise RowError('%s: no %s row, which every unserved word runs' % (path, ILLEGAL))
    return rows


def order(row):
    name, mnemonic, match, mask, cycles = row
    first = next(k for k, c in enumerate(cycles) if c != 255)
    return (bin(mask).count('1'), mask, match, first)


def write(path, text):
    with open(path + '.tmp', 'w') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        rows = sorted(parse(sys.argv[1]), key=order)
    except RowError as error:
        sys.exit('m68k_make_tables.py: %s' % error)
    outdir = sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    head = '// written by m68k_make_tables.py from m68k_opcode_rows.txt\n'

    tables = [head, 'const m68000_base_device::opcode_handler_struct m68000_base_device::m68k_opcode_table[] = {\n']
    for name, mnemonic, match, mask, cycles in rows:
        tables.append('\t{ 0x%04x, 0x%04x, { %s } },\n' % (match, mask, ', '.join('%3d' % c for c in cycles)))
    tables.append('\t{ 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } }\n};\n\n')
    tables.append('const m68000_base_device::opcode_handler m68000_base_device::m68k_handler_table[] = {\n')
    tables += ['\t&m68000_base_device::%s,\n' % row[0] for row in rows]
    tables.append('};\n\n')
    # each step is instantiated in its handler's file (M68K_STEP), never here
    tables += ['extern template void m68000_base_device::m68ki_threaded<&m68000_base_device::%s>(m68000_base_device &, u32, int);\n' % row[0] for row in rows]
    tables.append('\n')
    tables.append('const m68000_base_device::threaded_step m68000_base_device::m68k_threaded_table[] = {\n')
    tables += ['\t&m68000_base_device::m68ki_threaded<&m68000_base_device::%s>,\n' % row[0] for row in rows]
    tables.append('};\n\n')
    illegal = next(i for i, row in enumerate(rows) if row[0] == ILLEGAL)
    tables.append('const u16 m68000_base_device::m68k_state_illegal = 0x%04x;\n' % illegal)
    write(os.path.join(outdir, 'm68k_tables.ipp'), ''.join(tables))

    decls = [head] + ['void %s();\n' % row[0] for row in rows]
    write(os.path.join(outdir, 'm68k_handler_decls.ipp'), ''.join(decls))

    families = {}
    for name, mnemonic, match, mask, cycles in rows:
        columns = sum(1 << k for k, c in enumerate(cycles) if c != 255)
        families.setdefault(mnemonic, []).append('M68K_ROW(%s, 0x%04x, 0x%04x, 0x%02x)\nM68K_STEP(%s)\n' % (name, match, mask, columns, name))
    defs = [head]
    for mnemonic in sorted(families):
        defs.append('#ifdef M68K_FAMILY_%s\n' % mnemonic)
        defs += families[mnemonic]
        defs.append('#endif\n')
    write(os.path.join(outdir, 'm68k_handler_rows.ipp'), ''.join(defs))


main()
