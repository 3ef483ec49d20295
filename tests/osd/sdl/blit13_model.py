#!/usr/bin/env python3
"""The straight conversion kernels of the SDL2 renderer, modelled from their
per-pixel operations: reads the source words, the palette and each kernel's
output written by blit13_test, recomputes every pixel and compares."""
import struct
import sys

WIDTH, HEIGHT = 256, 2


def clamp(total):
    return 0 if total < 0 else 255 if total >= 65536 else total >> 8


def yuv(y, u, v):
    r = clamp(298 * y + 409 * v - 56992)
    g = clamp(298 * y - 100 * u - 208 * v + 34784)
    b = clamp(298 * y + 516 * u - 70688)
    return 0xff000000 | r << 16 | g << 8 | b


def premultiply(s):
    a = s >> 24
    r, g, b = (s >> 16) & 0xff, (s >> 8) & 0xff, s & 0xff
    return 0xff000000 | (r * a // 255) << 16 | (g * a // 255) << 8 | (b * a // 255)


def five_to_eight(c):
    return (c << 3) | (c >> 2)


def pair_to_argb(w, luma):
    u, v = w & 0xff, (w >> 16) & 0xff
    return [yuv(luma((w >> 8) & 0xff), u, v), yuv(luma(w >> 24), u, v)]


# name: (source bits, pixels per source element, destination bits, operation giving a list of pixels)
def kernels(pal):
    M = 0xffffffff
    return {
        'texcopy_rgb32_argb32': (32, 1, 32, lambda s: [s | 0xff000000]),
        'texcopy_rgb32pal_argb32': (32, 1, 32, lambda s: [pal[0x200 + ((s >> 16) & 0xff)] | pal[0x100 + ((s >> 8) & 0xff)] | pal[s & 0xff] | 0xff000000]),
        'texcopy_pal16_argb32': (16, 1, 32, lambda s: [pal[s] | 0xff000000]),
        'texcopy_pal16a_argb32': (16, 1, 32, lambda s: [pal[s]]),
        'texcopy_rgb15_argb32': (16, 1, 32, lambda s: [0xff000000 | five_to_eight((s >> 10) & 0x1f) << 16 | five_to_eight((s >> 5) & 0x1f) << 8 | five_to_eight(s & 0x1f)]),
        'texcopy_rgb15pal_argb32': (16, 1, 32, lambda s: [pal[0x40 + ((s >> 10) & 0x1f)] | pal[0x20 + ((s >> 5) & 0x1f)] | pal[s & 0x1f] | 0xff000000]),
        'texcopy_pal16_argb1555': (16, 1, 16, lambda s: [0x8000 | ((pal[s] >> 9) & 0x7c00) | ((pal[s] >> 6) & 0x03e0) | ((pal[s] >> 3) & 0x1f)]),
        'texcopy_rgb15_argb1555': (16, 1, 16, lambda s: [s | 0x8000]),
        'texcopy_rgb15pal_argb1555': (16, 1, 16, lambda s: [0x8000 | ((pal[s >> 10] << 7) & 0x7c00) | ((pal[(s >> 5) & 0x1f] << 2) & 0x03e0) | ((pal[s & 0x1f] >> 3) & 0x1f)]),
        'texcopy_argb32_rgb32': (32, 1, 32, lambda s: [premultiply(s)]),
        'texcopy_pal16a_rgb32': (16, 1, 32, lambda s: [premultiply(pal[s])]),
        'texcopy_yuv16_argb32': (32, 2, 32, lambda w: pair_to_argb(w, lambda y: y)),
        'texcopy_yuv16pal_argb32': (32, 2, 32, lambda w: pair_to_argb(w, lambda y: pal[y] & 0xff)),
        'texcopy_yuv16pal_uyvy': (16, 1, 16, lambda s: [((pal[s >> 8] & 0xff) << 8) | (s & 0xff)]),
        # packed pairs by their bytes in memory
        'texcopy_yuv16_yuy2': (32, 2, 32, lambda w: [((w >> 8) & 0xff) | (w & 0xff) << 8 | (w >> 24) << 16 | ((w >> 16) & 0xff) << 24]),
        'texcopy_yuv16pal_yuy2': (32, 2, 32, lambda w: [((pal[w >> 24] << 16) | pal[(w >> 8) & 0xff] | ((w << 8) & 0xff00ff00)) & M]),
        'texcopy_yuv16_yvyu': (32, 2, 32, lambda w: [((w >> 8) & 0xff) | ((w >> 16) & 0xff) << 8 | (w >> 24) << 16 | (w & 0xff) << 24]),
        'texcopy_yuv16pal_yvyu': (32, 2, 32, lambda w: [(pal[(w >> 8) & 0xff] & 0xff) | ((w >> 16) & 0xff) << 8 | (pal[w >> 24] & 0xff) << 16 | (w & 0xff) << 24]),
    }


def main():
    folder = sys.argv[1]
    with open(f'{folder}/source.bin', 'rb') as f:
        source = f.read()
    with open(f'{folder}/palette.bin', 'rb') as f:
        data = f.read()
        pal = list(struct.unpack(f'<{len(data) // 4}I', data))
    failures = 0
    for name, (src_bits, per, dst_bits, op) in kernels(pal).items():
        count = WIDTH * HEIGHT // per
        elements = struct.unpack_from(f'<{count}{"H" if src_bits == 16 else "I"}', source)
        expected = []
        for element in elements:
            expected.extend(op(element))
        if per == 2 and dst_bits == 32 and len(expected) == count:
            expected_bytes = struct.pack(f'<{count}I', *expected)  # one packed word a pair
        else:
            expected_bytes = struct.pack(f'<{len(expected)}{"H" if dst_bits == 16 else "I"}', *expected)
        with open(f'{folder}/{name}.out', 'rb') as f:
            got = f.read()
        if got != expected_bytes:
            first = next(i for i in range(min(len(got), len(expected_bytes))) if got[i] != expected_bytes[i]) if len(got) == len(expected_bytes) else -1
            print(f'{name}: differs (sizes {len(got)} and {len(expected_bytes)}, first byte {first})')
            failures += 1
    print(f'{len(kernels(pal)) - failures} passed, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
