# Raw colour layouts decoded independently. Each argument describes one
# layout: "NAME:BYTES:R:G:B[:I][:inv]", each channel a comma-separated list
# of inclusive bit ranges from its most significant part down ("11-8,14" is
# bits 11 to 8 followed by bit 14). For each layout one line: the name, then
# "raw=rrggbb" pairs for the probe values of its size, in hex.
import sys

def bits_of(spec):
    out = []
    for part in spec.split(','):
        hi, _, lo = part.partition('-')
        hi = int(hi)
        lo = int(lo) if lo else hi
        out.extend(range(hi, lo - 1, -1))
    return out

def field(raw, spec):
    positions = bits_of(spec)
    value = 0
    for pos in positions:
        value = (value << 1) | ((raw >> pos) & 1)
    return value, len(positions)

def expand(value, bits):
    # repeat the bits from the top until eight are filled
    pattern = format(value, '0%db' % bits)
    return int((pattern * 8)[:8], 2)

def probes(size):
    if size == 1:
        return list(range(256))
    mask = (1 << (8 * size)) - 1
    values = [0, mask, mask >> 1, 1 << (8 * size - 1)]
    x = 0x2545F491
    for _ in range(60):
        x = (x * 1103515245 + 12345) & 0xffffffff
        values.append((x ^ (x >> 13) * 0x9E3779B1) & mask)
    return values

for arg in sys.argv[1:]:
    parts = arg.split(':')
    name, size = parts[0], int(parts[1])
    r, g, b = parts[2:5]
    rest = parts[5:]
    inverted = 'inv' in rest
    intensity = [p for p in rest if p != 'inv']
    pairs = []
    for raw in probes(size):
        src = (~raw) & 0xffffffff if inverted else raw
        channels = [expand(*field(src, spec)) for spec in (r, g, b)]
        if intensity:
            i = expand(*field(src, intensity[0]))
            channels = [(i * c) >> 8 for c in channels]
        pairs.append('%x=%02x%02x%02x' % (raw, *channels))
    print(name, ' '.join(pairs))
