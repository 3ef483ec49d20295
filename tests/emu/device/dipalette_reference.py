# The shadow tables of the palette interface, computed independently: one
# table of 32,768 pens (8 hex digits a line) per argument, in order.
#   shadow, hilight       factor tables for 0.6 and 1 / 0.6, in single precision
#   delta,DR,DG,DB,NOCLIP delta tables, deltas clamped to -255..255
import struct, sys
def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]
def widen(c):
    c &= 31
    return (c << 3) | (c >> 2)
def clamp(v, lo, hi):
    return max(lo, min(hi, v))
def factor_table(factor):
    k = int(f32(factor * 256.0))
    return lambda c, which: clamp((widen(c) * k) >> 8, 0, 255)
def delta_table(spec):
    deltas = [clamp(int(a), -255, 255) for a in spec[1:4]]
    if spec[4] == '1':
        return lambda c, which: (widen(c) + deltas[which]) & 0xff
    return lambda c, which: clamp(widen(c) + deltas[which], 0, 255)
out = []
for arg in sys.argv[1:]:
    if arg == 'shadow':
        comp = factor_table(f32(0.6))
    elif arg == 'hilight':
        comp = factor_table(f32(1.0 / f32(0.6)))
    else:
        comp = delta_table(arg.split(','))
    for i in range(32768):
        r, g, b = comp(i >> 10, 0), comp(i >> 5, 1), comp(i, 2)
        out.append('%08x' % (0xff000000 | (r << 16) | (g << 8) | b))
print('\n'.join(out))
