#!/usr/bin/env python3
"""The system chooser's list worked out from a -listxml file: the machines
that are not devices, the placeholder left out, sorted (stably, over the
listing's order) by their parent's description, parents before clones, then
their own description, all lower-cased; the parent is the one cloneof names.
Prints "bios" and the count of isbios machines, then the names in order.

With a second argument, the output of -verifyroms: prints instead the
available-systems file the audit writes, the version header and then, in
that order, the sets reported good or best available."""
import re
import sys
import xml.etree.ElementTree as ET

VERSION = '0.221'


def main():
    root = ET.parse(sys.argv[1]).getroot()
    machines = [m for m in root if m.get('isdevice') != 'yes' and m.get('name') != '___empty']
    description = {m.get('name'): m.findtext('description', '') for m in machines}

    def key(m):
        parent = m.get('cloneof')
        if parent in description:
            return (description[parent].lower(), 1, description[m.get('name')].lower())
        return (description[m.get('name')].lower(), 0, '')

    order = [m.get('name') for m in sorted(machines, key=key)]
    out = sys.stdout
    if len(sys.argv) < 3:
        out.write('bios %d\n' % sum(1 for m in machines if m.get('isbios') == 'yes'))
        out.write(''.join(name + '\n' for name in order))
        return
    good = set()
    with open(sys.argv[2]) as report:
        for line in report:
            found = re.match(r'romset (\S+) (?:\[\S+\] )?is (good|best available)$', line.rstrip('\n'))
            if found:
                good.add(found.group(1))
    out.write('#\n# UI INFO %s\n#\n\n' % VERSION)
    out.write(''.join(name + '\n' for name in order if name in good))


main()
