#!/usr/bin/env python3
"""The system filters' maker and year lists worked out from a -listxml file
with xmllint: the machines that are not devices, the placeholder left out,
makers cut before the character ahead of their first "(", each list sorted
bytewise without duplicates. Prints the machine names, a line "--", the
makers, a line "--" and the years."""
import html
import subprocess
import sys

MACHINES = "//machine[not(@isdevice='yes') and @name!='___empty']"


def xpath(path, query):
    out = subprocess.run(['xmllint', '--xpath', query, path], capture_output=True, check=True).stdout
    return [html.unescape(line) for line in out.decode('utf-8').split('\n') if line]


def cut(maker):
    p = maker.find('(')
    return maker[:p - 1] if p > 0 else maker


def main():
    path = sys.argv[1]
    names = [n.split('"')[1] for n in xpath(path, MACHINES + '/@name')]
    makers = sorted(set(cut(m).encode('utf-8') for m in xpath(path, MACHINES + '/manufacturer/text()')))
    years = sorted(set(y.encode('utf-8') for y in xpath(path, MACHINES + '/year/text()')))
    out = sys.stdout.buffer
    out.write(b'\n'.join(n.encode() for n in names) + b'\n--\n')
    out.write(b'\n'.join(makers) + b'\n--\n')
    out.write(b'\n'.join(years) + b'\n')


main()
