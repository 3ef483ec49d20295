#!/usr/bin/env python3
"""Builds a TMS57002 load image for a sound board's test ROM.

    dsp_image.py SOURCE IMAGE

SOURCE holds "st0 HEX" and "st1 HEX" lines and then one instruction a line in
the listing's syntax (assembled by tms_encode.py); "#" starts a comment. IMAGE
is a 16-bit little-endian byte count and then the bytes a host writes while
PLOAD is low: st0, st1 and each program word, three bytes each, high first.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'devices', 'cpu', 'tms57002'))
import tms_encode  # noqa: E402


def build(text):
    st = {'st0': 0, 'st1': 0}
    words = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.split('#')[0].strip()
        if not line:
            continue
        name, _, value = line.partition(' ')
        if name in st and not words:
            st[name] = int(value, 16)
            continue
        try:
            words.append(tms_encode.assemble(line))
        except ValueError as error:
            raise SystemExit('line %d: %s' % (number, error))
    data = bytearray()
    for w in [st['st0'], st['st1']] + words:
        data += bytes(((w >> 16) & 0xff, (w >> 8) & 0xff, w & 0xff))
    return bytes((len(data) & 0xff, len(data) >> 8)) + bytes(data)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1]) as f:
        image = build(f.read())
    with open(argv[2], 'wb') as f:
        f.write(image)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
