"""Input recordings for the tests, made and read with struct and zlib.

inp_tool.py write FILE SPEC  -- SPEC is JSON: "frames" [[sec, atto, speed,
    [[defvalue, digital, [[accum, previous, sensitivity, reverse], ...]], ...]], ...]
    and optionally "magic", "basetime", "major", "minor", "name", "app"
    (in these two a lone surrogate U+DC80-U+DCFF stands for the raw byte),
    "cut" (body bytes kept), "body" (hex of a raw body in place of zlib),
    "length" (file bytes kept).
inp_tool.py read FILE LAYOUT  -- LAYOUT is JSON: analog fields per port, in
    port order. Prints the header, then one line per frame record.
"""
import json
import struct
import sys
import zlib


def write(path, spec):
    header = spec.get('magic', 'VEXOINP').encode('latin-1').ljust(8, b'\0')[:8]
    header += struct.pack('<qBBH', spec.get('basetime', 1700000000), spec.get('major', 3), spec.get('minor', 0), 0)
    header += spec.get('name', 'testsys').encode('utf-8', 'surrogateescape')[:12].ljust(12, b'\0')
    header += spec.get('app', 'PYTHON INP').encode('utf-8', 'surrogateescape')[:32].ljust(32, b'\0')
    body = b''
    for seconds, attoseconds, speed, ports in spec.get('frames', []):
        body += struct.pack('<iqI', seconds, attoseconds, speed)
        for defvalue, digital, analogs in ports:
            body += struct.pack('<II', defvalue, digital)
            for accum, previous, sensitivity, reverse in analogs:
                body += struct.pack('<iiiB', accum, previous, sensitivity, reverse)
    if 'cut' in spec:
        body = body[:spec['cut']]
    data = header + (bytes.fromhex(spec['body']) if 'body' in spec else zlib.compress(body, 6))
    if 'length' in spec:
        data = data[:spec['length']]
    with open(path, 'wb') as out:
        out.write(data)


def read(path, layout):
    data = open(path, 'rb').read()
    magic, basetime, major, minor, reserved = struct.unpack('<8sqBBH', data[:20])
    print('magic %s base %d version %d.%d reserved %d' % (magic.hex(), basetime, major, minor, reserved))
    print('name %s' % data[20:32].hex())
    print('app %s' % data[32:64].hex())
    body = zlib.decompress(data[64:])
    pos = 0
    while pos < len(body):
        seconds, attoseconds, speed = struct.unpack_from('<iqI', body, pos)
        pos += 16
        line = 'frame %d %d %d' % (seconds, attoseconds, speed)
        for analogs in layout:
            defvalue, digital = struct.unpack_from('<II', body, pos)
            pos += 8
            line += ' | %08x %08x' % (defvalue, digital)
            for _ in range(analogs):
                line += ' [%d %d %d %d]' % struct.unpack_from('<iiiB', body, pos)
                pos += 13
        print(line)
    if pos != len(body):
        print('left over %d' % (len(body) - pos))


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        read(sys.argv[2], json.loads(sys.argv[3]))
