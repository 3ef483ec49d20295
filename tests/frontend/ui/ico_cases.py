#!/usr/bin/env python3
"""Writes hand-built icon files for the loader's edge cases into OUT.

Each case NAME gives NAME.ico, NAME.expect and NAME.msg. NAME.expect holds
the loader to call ("index N", "first" or "highest"), then "invalid" or the
width and height, then one row of ARGB words per line in hex; NAME.msg holds
the verbose text the call must print, exactly.
"""
import os
import struct
import sys

out = sys.argv[1]


def directory(kind, entries, data_offset=None):
    """entries: (width, height, bpp, image bytes[, forced offset]) in order."""
    head = struct.pack('<HHH', 0, kind, len(entries))
    offset = 6 + 16 * len(entries) if data_offset is None else data_offset
    table = b''
    body = b''
    for e in entries:
        w, h, bpp, data = e[:4]
        where = e[4] if len(e) > 4 else offset + len(body)
        table += struct.pack('<BBBBHHII', w, h, 0, 0, 1, bpp, len(data), where)
        if len(e) <= 4:
            body += data
    return head + table + body


def info_header(w, h, bpp, compression=0, used=0, size=40, masks=None):
    b = struct.pack('<IiiHHIIiiII', size, w, h, 1, bpp, compression, 0, 0, 0, used, 0)
    if size >= 52:
        m = list(masks or (0, 0, 0, 0)) + [0] * 4
        b += struct.pack('<III', *m[:3])
        if size >= 56:
            b += struct.pack('<I', m[3])
    return b + b'\0' * (size - len(b))


def row_bytes(bpp, w):
    return (bpp * w + 31) // 32 * 4


def pack_row(values, bpp, w):
    """values: pixel values of one row, packed as the file stores them."""
    if bpp >= 16:
        raw = b''.join(v.to_bytes(bpp // 8, 'little') for v in values)
    else:
        bits = ''.join(format(v, '0%db' % bpp) for v in values)
        bits += '0' * (-len(bits) % 8)
        raw = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return raw + b'\0' * (row_bytes(bpp, w) - len(raw))


def mask_rows(mask):
    return b''.join(pack_row(r, 1, len(r)) for r in mask)


def rows(pixels, bpp, bottom_up=True):
    w = len(pixels[0])
    order = reversed(pixels) if bottom_up else pixels
    return b''.join(pack_row(r, bpp, w) for r in order)


def palette(colours, entry=4):
    out = b''
    for c in colours:
        out += bytes([c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff]) + (b'\0' if entry == 4 else b'')
    return out


def case(name, data, loader, expect, msg=''):
    with open(os.path.join(out, name + '.ico'), 'wb') as f:
        f.write(data)
    with open(os.path.join(out, name + '.expect'), 'w') as f:
        f.write(loader + '\n')
        if expect is None:
            f.write('invalid\n')
        else:
            f.write('%d %d\n' % (len(expect[0]), len(expect)))
            for r in expect:
                f.write(' '.join('%08x' % p for p in r) + '\n')
    with open(os.path.join(out, name + '.msg'), 'w') as f:
        f.write(msg)


def solid(w, h, argb):
    return [[argb] * w for _ in range(h)]


def dib24(w, h, colour, extra=b''):
    """A 24-bit DIB with an AND mask that clears nothing."""
    pix = [[colour] * w for _ in range(h)]
    return info_header(w, 2 * h, 24) + rows(pix, 24) + mask_rows([[0] * w] * h) + extra


def opaque(c):
    return 0xff000000 | c


# the directory alone
case('empty', directory(1, []), 'index 0', None, 'Requested image 0 from ICO file containing 0 images\n')
case('empty_first', directory(1, []), 'first', None)
case('empty_highest', directory(1, []), 'highest', None)
case('index_beyond', directory(1, [(2, 2, 24, dib24(2, 2, 0x123456))]), 'index 3', None,
     'Requested image 3 from ICO file containing 1 images\n')
case('cursor', directory(2, [(2, 2, 24, dib24(2, 2, 0x123456))]), 'index 0', solid(2, 2, opaque(0x123456)))
case('type3', directory(3, [(2, 2, 24, dib24(2, 2, 0x123456))]), 'first', None)
case('reserved', b'\1' + directory(1, [(2, 2, 24, dib24(2, 2, 0x123456))])[1:], 'first', None)
case('short_header', b'\0\0\1\0', 'highest', None)
case('short_directory', directory(1, [(2, 2, 24, dib24(2, 2, 0x123456))])[:15], 'highest', None)

# ranking: 0 counts as 256, then the depth field, then directory order
big = info_header(256, 256, 1) + palette([0x0000ff, 0x00ff00]) + rows([[1] * 256] * 256, 1)
case('rank_256', directory(1, [(48, 48, 32, dib24(48, 48, 0xff0000)), (0, 0, 1, big)]), 'highest',
     solid(256, 256, opaque(0x00ff00)))
case('rank_depth', directory(1, [(2, 2, 8, dib24(2, 2, 0x111111)), (2, 2, 32, dib24(2, 2, 0x222222))]), 'highest',
     solid(2, 2, opaque(0x222222)))
case('rank_tie', directory(1, [(2, 2, 24, dib24(2, 2, 0x333333)), (2, 2, 24, dib24(2, 2, 0x444444))]), 'highest',
     solid(2, 2, opaque(0x333333)))
case('rank_skips_bad', directory(1, [(4, 4, 32, b'\0' * 12), (2, 2, 24, dib24(2, 2, 0x555555))]), 'highest',
     solid(2, 2, opaque(0x555555)))
case('first_skips_bad', directory(1, [(4, 4, 32, b'\0' * 12), (2, 2, 24, dib24(2, 2, 0x555555))]), 'first',
     solid(2, 2, opaque(0x555555)))
case('index_bad', directory(1, [(4, 4, 32, b'\0' * 12), (2, 2, 24, dib24(2, 2, 0x555555))]), 'index 0', None)

# an entry pointing into the directory: a count of 3 over two entries makes
# the directory end 16 bytes past entry 0's data (the third entry read there
# fails to decode); only the highest-detail loader tries entry 0
into = bytearray(directory(1, [(2, 2, 24, dib24(2, 2, 0x666666)), (1, 1, 24, dib24(1, 1, 0x777777))]))
struct.pack_into('<H', into, 4, 3)
case('into_directory_index', bytes(into), 'index 0', None)
case('into_directory_first', bytes(into), 'first', solid(1, 1, opaque(0x777777)))
case('into_directory_highest', bytes(into), 'highest', solid(2, 2, opaque(0x666666)))

# masks and heights
pix = [[0x0000ff, 0x00ff00], [0xff0000, 0xffffff]]
andm = [[1, 0], [0, 1]]
case('and_mask', directory(1, [(2, 2, 24, info_header(2, 4, 24) + rows(pix, 24) + mask_rows(list(reversed(andm))))]),
     'index 0', [[0x0000ff, opaque(0x00ff00)], [opaque(0xff0000), 0xffffff]])
case('no_mask', directory(1, [(2, 2, 24, info_header(2, 2, 24) + rows(pix, 24))]), 'index 0',
     [[opaque(c) for c in r] for r in pix])
case('top_down', directory(1, [(2, 2, 24, info_header(2, -2, 24) + rows(pix, 24, bottom_up=False))]), 'index 0',
     [[opaque(c) for c in r] for r in pix])
case('height_mismatch', directory(1, [(2, 2, 24, info_header(2, 3, 24) + rows(pix + pix[:1], 24))]), 'index 0', None,
     "ICO file DIB image data at 22 height 3 doesn't match directory height 2 with or without AND mask\n")
case('height_zero_dir', directory(1, [(1, 0, 24, info_header(1, 512, 24) + rows([[0xabcdef]] * 256, 24)
                                           + mask_rows([[0]] * 256))]), 'index 0', solid(1, 256, opaque(0xabcdef)))

# indexed images
one = info_header(3, 2, 1, used=5) + palette([0x102030, 0x405060]) + rows([[0, 1, 0], [1, 1, 0]], 1)
case('oversized_palette', directory(1, [(3, 2, 1, one)]), 'index 0',
     [[opaque(0x102030), opaque(0x405060), opaque(0x102030)], [opaque(0x405060), opaque(0x405060), opaque(0x102030)]],
     'ICO file DIB image data at 22 has oversized palette with 5 entries for 1 bits per pixel\n')
eight = info_header(2, 2, 8, used=16) + palette(range(0x010101, 0x010101 * 17, 0x010101)) + rows([[20, 3], [15, 20]], 8)
case('out_of_range', directory(1, [(2, 2, 8, eight)]), 'index 0', [[0, opaque(0x040404)], [opaque(0x101010), 0]],
     'ICO file DIB image data at 22 has out-of-range color 20 at (1, 1) with 16 palette entries\n'
     'ICO file DIB image data at 22 has out-of-range color 20 at (0, 0) with 16 palette entries\n')
four = info_header(4, 1, 4) + palette([i * 0x111111 for i in range(16)]) + rows([[0xf, 0x1, 0x8, 0x0]], 4)
case('four_bit', directory(1, [(4, 1, 4, four)]), 'index 0', [[opaque(0xffffff), opaque(0x111111), opaque(0x888888), opaque(0)]])
two = info_header(4, 1, 2) + palette([0x000001, 0x000002, 0x000003, 0x000004]) + rows([[3, 2, 1, 0]], 2)
case('two_bit', directory(1, [(4, 1, 2, two)]), 'index 0', [[opaque(4), opaque(3), opaque(2), opaque(1)]])
core = struct.pack('<IhhHH', 12, 2, 1, 1, 1) + palette([0xaa0000, 0x00bb00], entry=3) + rows([[1, 0]], 1) + b'\0' * 28
case('core_header', directory(1, [(2, 1, 1, core)]), 'index 0', [[opaque(0x00bb00), opaque(0xaa0000)]])
case('core_header_counted_as_40', directory(1, [(2, 1, 1, core[:-1])]), 'index 0', None)

# direct colours
alpha32 = info_header(2, 1, 32) + rows([[0x80123456, 0x00abcdef]], 32)
case('plain32_opaque', directory(1, [(2, 1, 32, alpha32)]), 'index 0', [[opaque(0x123456), opaque(0xabcdef)]])
case('bitfields_too_small', directory(1, [(2, 1, 32, info_header(2, 1, 32, compression=3) + rows([[0, 0]], 32))]),
     'index 0', None, 'ICO file DIB image data at 22 specifies bit masks but is too small (size 40)\n')
fields = info_header(2, 1, 32, compression=3, size=56, masks=(0xff0000, 0xff00, 0xff, 0xff000000)) + rows([[0x80123456, 0x00abcdef]], 32)
case('bitfields_alpha', directory(1, [(2, 1, 32, fields)]), 'index 0', [[0x80123456, 0x00abcdef]])
bad16 = info_header(1, 1, 16, compression=3, size=52, masks=(0xff0000, 0x3e0, 0x1f)) + rows([[0]], 16)
case('bitfields_beyond_depth', directory(1, [(1, 1, 16, bad16)]), 'index 0', None)
rgb555 = info_header(2, 1, 16) + rows([[0x4210, 0x7fff]], 16)
case('plain16', directory(1, [(2, 1, 16, rgb555)]), 'index 0', [[opaque(0x848484), opaque(0xffffff)]])
# red 6 bits at 10, green 3 bits at 4, blue 1 bit at 0, alpha empty
odd = info_header(1, 1, 16, compression=3, size=52, masks=(0xfc00, 0x70, 0x1)) + rows([[(0x20 << 10) | (5 << 4) | 1]], 16)
case('bitfield_widths', directory(1, [(1, 1, 16, odd)]), 'index 0', [[opaque(0x82b6ff)]])
wide = info_header(1, 1, 32, compression=3, size=56, masks=(0xfff00000, 0xff, 0, 0)) + rows([[0xabc00042]], 32)
case('bitfield_wide_channel', directory(1, [(1, 1, 32, wide)]), 'index 0', [[opaque(0xab4200)]])
gap = info_header(1, 1, 32, compression=3, size=56, masks=(0xff0000, 0xf0f0, 0xff, 0xff000000)) + rows([[0x7f123456]], 32)
case('noncontiguous', directory(1, [(1, 1, 32, gap)]), 'index 0', [[0xff123300]],
     'ICO file DIB image data at 22 specifies non-contiguous channel masks 0xff0000 | 0xf0f0 | 0xff | 0xff000000\n')

# rejected headers and sizes
for name, header in [('header16', struct.pack('<I', 16) + b'\0' * 12), ('header64', struct.pack('<I', 64) + b'\0' * 60)]:
    case(name, directory(1, [(1, 1, 24, header + b'\0' * 8)]), 'index 0', None)
case('header124plus', directory(1, [(1, 1, 24, info_header(1, 1, 24, size=130) + rows([[0x010203]], 24))]), 'index 0',
     [[opaque(0x010203)]])
case('planes2', directory(1, [(1, 1, 24, info_header(1, 1, 24).replace(b'\1\0\x18\0', b'\2\0\x18\0') + b'\0' * 4)]), 'index 0', None)
case('depth3', directory(1, [(1, 1, 3, info_header(1, 1, 3) + b'\0' * 64)]), 'index 0', None)
case('compression2', directory(1, [(1, 1, 8, info_header(1, 1, 8, compression=2) + b'\0' * 1100)]), 'index 0', None)
case('truncated_rows', directory(1, [(2, 2, 24, dib24(2, 2, 0x123456)[:-9])]), 'index 0', None)
# declared sizes that would need gigabytes in a file of a few bytes
huge = struct.pack('<IiiHHIIiiII', 40, 0x7fffffff, 2, 1, 32, 0, 0, 0, 0, 0, 0)
case('huge_width', directory(1, [(1, 1, 32, huge + b'\0' * 60)]), 'index 0', None)
huge_dir = bytearray(directory(1, [(1, 1, 32, huge + b'\0' * 60)]))
struct.pack_into('<I', huge_dir, 6 + 8, 0xffffffff)
case('huge_width_large_entry', bytes(huge_dir), 'highest', None)
pal = struct.pack('<IiiHHIIiiII', 40, 1, 1, 1, 8, 0, 0, 0, 0, 0xffffffff, 0)
pal_dir = bytearray(directory(1, [(1, 1, 8, pal + b'\0' * 8)]))
struct.pack_into('<I', pal_dir, 6 + 8, 0xffffffff)
case('huge_palette', bytes(pal_dir), 'first', None,
     'ICO file DIB image data at 22 has oversized palette with 4294967295 entries for 8 bits per pixel\n')
far = bytearray(directory(1, [(1, 1, 24, b'', 1 << 31)]))
struct.pack_into('<I', far, 6 + 8, 100)
case('offset_beyond_file', bytes(far), 'first', None)
