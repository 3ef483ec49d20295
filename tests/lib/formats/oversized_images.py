#!/usr/bin/env python3
# Small image files that claim more than a real disk or tape holds, or hold
# one track record many times over: the loaders must refuse them or load them
# within bounds, in memory and in time.
#   usage: oversized_images.py CASE OUT
# mfm_past_end   HxC MFM of 84 x 2 tracks whose data lies past the end (1,867 bytes)
# mfm_shared     HxC MFM whose 84 x 2 entries share one track of transitions only
# mfm_dense      HxC MFM of one track denser than a real disk's
# hfe_past_end   HFE of 84 cylinders whose track data lies past the end (1 KB)
# hfe_cut        the first 100 bytes of an HFE image
# hfe_shared     HFE at 500 kbit/s whose cylinders share one block of transitions
# ipf_long_gaps  IPF of 168 tracks, each one gap of 4,000,000 cells (26 KB)
# ipf_wide_gaps  the same with gaps of 200,000 cells, as many as a track takes
# ipf_shared     IPF of one track whose 1,024 blocks all name one data stream of
#                32,768 elements of no cells (64 KB)
# mfi_per_image  MFI whose 666 positions share one stream of 200,000 cells
# mfi_splice     MFI of one track whose write splice is 0x7fffffff
# mfi_tail       MFI of one track of 20,000 transitions in its first fifth and
#                none in the rest of the turn
# dfi_dense      DFI of 300 rpm at 25 MHz whose track 1 holds 210,000 transitions
#                (250 KB), more than a 3.5" track holds
# dfi_per_image  DFI of 167 tracks of 95,000 transitions each (16 MB), each
#                within a 3.5" track, together more than a disk holds
# td0_repeats    plain TD0 holding track 0 head 0 3,000 times, the last differing
# td0_once       that last record alone
# imd_repeats    IMD holding track 0 head 0 6,000 times, the last differing
# imd_once       that last record alone
# wav_1024       WAV of 1,024 channels and one frame (1,068 bytes)
# wav_8192       WAV of 8,192 channels and one frame
# wav_riff_0     mono WAV of 256 frames whose RIFF size is 0, as a writer that
#                did not know the length leaves it
# wav_riff_ones  the same with a RIFF size of 0xFFFFFFFF
# td0_short     plain TD0 holding track 0 head 0 3,000 times without sectors (12 KB)
# imd_short     IMD holding track 0 head 0 3,000 times with one sector (24 KB)
# A fuzz_ prefix (fuzz_td0_short...) writes the case as the sector formats'
# fuzz target takes it, behind the byte that picks the format.
import struct
import sys
import zlib


def le16(v): return struct.pack('<H', v)
def le32(v): return struct.pack('<I', v)
def be32(*w): return struct.pack('>%dI' % len(w), *w)


def mfm(tracks, sides, size, offset, data):
    head = b'HXCMFM\0' + le16(tracks) + bytes([sides]) + le16(0) + le16(250) + bytes([4]) + le32(19)
    table = b''.join(le16(t) + bytes([s]) + le32(size) + le32(offset) for t in range(tracks) for s in range(sides))
    return head + table + data


def hfe(cylinders, bit_rate, block, length, data=b''):
    head = b'HXCPICFE' + bytes([0, cylinders, 2, 0]) + le16(bit_rate) + le16(0) + bytes([7, 0]) + le16(1)
    head += bytes([0xff, 0xff, 0xff, 0xff, 0xff, 0xff])
    head += b'\xff' * (512 - len(head))
    table = b''.join(le16(block) + le16(length) for _ in range(cylinders))
    table += b'\xff' * (512 - len(table))
    return head + table + data


def ipf(gap):
    def rec(t, body):
        r = t + struct.pack('>I', 12 + len(body)) + bytes(4) + body
        return r[:8] + struct.pack('>I', zlib.crc32(r)) + r[12:]
    f = rec(b'CAPS', b'') + rec(b'INFO', be32(1, 0, 0, 0, 0, 0, 0, 83, 0, 1, *([0] * 11)))
    for key in range(168):
        cyl, head = key // 2, key % 2
        # one block: no data cells, a gap of the default byte 0x4E
        payload = be32(0, gap, 0, 0, 0, 0, 0x4e, 32) + b'\0'
        f += rec(b'IMGE', be32(cyl, head, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, key, 0, 0, 0))
        f += rec(b'DATA', be32(len(payload), 0, zlib.crc32(payload), key)) + payload
    return f


def ipf_shared(blocks, elements):
    def rec(t, body):
        r = t + struct.pack('>I', 12 + len(body)) + bytes(4) + body
        return r[:8] + struct.pack('>I', zlib.crc32(r)) + r[12:]
    f = rec(b'CAPS', b'') + rec(b'INFO', be32(1, 0, 0, 0, 0, 0, 0, 83, 0, 1, *([0] * 11)))
    stream = 32 * blocks
    # every block's data is the one stream; the last block's gap of 8 cells
    # gives the track its length
    payload = b''.join(be32(0, 8 if b == blocks - 1 else 0, 0, 0, 0, 0, 0x4e, stream) for b in range(blocks))
    payload += b'\x01' * elements + b'\0'
    f += rec(b'IMGE', be32(0, 0, 2, 0, 0, 0, 0, 0, 0, 1, blocks, 0, 0, 0, 0, 0, 0))
    f += rec(b'DATA', be32(len(payload), 0, zlib.crc32(payload), 0)) + payload
    return f


def mfi(cylinders, resolution, heads, cells, splice):
    stream = zlib.compress(b''.join(le32(c) for c in cells))
    positions = len(range(0, 4 * (cylinders - 1) + 1, 4 >> resolution))
    entries = (cylinders << resolution) * heads
    start = 32 + 16 * entries
    table = b''
    for i in range(entries):
        used = i < positions * heads
        table += (le32(start) + le32(len(stream)) + le32(4 * len(cells)) + le32(splice)) if used else bytes(16)
    head = b'ZARNFLOPPYIMAGE\0' + le32(cylinders | (resolution << 30)) + le32(heads) + le32(0x20203533) + le32(0x44485344)
    return head + table + stream


def dfi_block(track, head, data):
    return struct.pack('>HHHI', track, head, 0, len(data)) + data


def dfi(blocks):
    # track 0 head 0 one revolution of 4,900,000 ticks: 300 rpm at 25 MHz,
    # intervals above 60 ticks kept
    ticks = 4900000
    first = b'\x7f' * (ticks // 127) + bytes([(ticks % 127) | 0x80])
    return b'DFE2' + dfi_block(0, 0, first) + b''.join(dfi_block(t, h, bytes([61]) * n) for t, h, n in blocks)


def td0_track(pattern):
    # nine sectors of 512 bytes, each one repeated 2-byte pattern
    t = bytes([9, 0, 0, 0])
    for s in range(9):
        t += bytes([0, 0, s + 1, 2, 0, 0]) + le16(5) + bytes([1]) + le16(256) + pattern
    return t


def td0(records):
    head = b'TD' + bytes([0, 0, 0, 0, 1, 0, 0, 2]) + le16(0)
    return head + b''.join(records) + bytes([255, 0, 0, 0])


def imd_track(fill):
    # nine compressed sectors of 512 bytes
    return bytes([5, 0, 0, 9, 2]) + bytes(range(1, 10)) + bytes([2, fill]) * 9


def imd(records):
    return b'IMD 1.18: 01/01/2027 00:00:00\r\nrepeated tracks\x1a' + b''.join(records)


def wav(channels, riff_size=None):
    fmt = le16(1) + le16(channels) + le32(8000) + le32(8000 * channels) + le16(channels) + le16(8)
    frames = max(channels, 256)
    body = b'WAVE' + b'fmt ' + le32(16) + fmt + b'data' + le32(frames) + bytes(range(256)) * (frames // 256)
    return b'RIFF' + le32(len(body) if riff_size is None else riff_size) + body


def make(case):
    if case == 'mfm_past_end':
        return mfm(84, 2, 0x2000, 0x10000, b'')
    if case == 'mfm_shared':
        # the trailing 0 keeps the fuzz target's drive at 84 tracks of two heads
        return mfm(84, 2, 25000, 19 + 11 * 168, b'\xff' * 25000 + b'\0')
    if case == 'mfm_dense':
        return mfm(1, 1, 26000, 30, b'\xff' * 26000 + b'\0')
    if case == 'hfe_past_end':
        return hfe(84, 250, 2, 25024)
    if case == 'hfe_cut':
        return hfe(84, 250, 2, 25024)[:100]
    if case == 'hfe_shared':
        return hfe(84, 500, 2, 512, b'\xff' * 512 + b'\0')
    if case == 'ipf_long_gaps':
        return ipf(4000000)
    if case == 'ipf_wide_gaps':
        return ipf(200000)
    if case == 'ipf_shared':
        return ipf_shared(1024, 32768)
    if case == 'mfi_per_image':
        return mfi(84, 2, 2, [floppy_a_or_b(i) | 1000 for i in range(200000)], 0) + b'\0'
    if case == 'mfi_splice':
        return mfi(1, 0, 1, [1000, 200000000 - 1000], 0x7fffffff) + b'\0'
    if case == 'mfi_tail':
        cells = [floppy_a_or_b(i) | 2000 for i in range(20000)]
        cells.append(floppy_a_or_b(20000) | (200000000 - 2000 * 20000))
        return mfi(1, 0, 1, cells, 0) + b'\0'
    if case == 'dfi_dense':
        return dfi([(1, 0, 210000)])
    if case == 'dfi_per_image':
        return dfi([(t, h, 95000) for t in range(84) for h in range(2) if t or h])
    if case == 'td0_repeats':
        return td0([td0_track(b'\xe5\xe5')] * 2999 + [td0_track(b'\x12\x34')])
    if case == 'td0_once':
        return td0([td0_track(b'\x12\x34')])
    if case == 'imd_repeats':
        return imd([imd_track(0xe5)] * 5999 + [imd_track(0x6b)])
    if case == 'imd_once':
        return imd([imd_track(0x6b)])
    if case == 'td0_short':
        return td0([bytes([0, 0, 0, 0])] * 2999 + [td0_track(b'\x12\x34')])
    if case == 'imd_short':
        return imd([bytes([5, 0, 0, 1, 2, 1, 2, 0xe5])] * 2999 + [imd_track(0x6b)])
    if case == 'wav_1024':
        return wav(1024)
    if case == 'wav_8192':
        return wav(8192)
    if case == 'wav_riff_0':
        return wav(1, 0)
    if case == 'wav_riff_ones':
        return wav(1, 0xffffffff)
    raise SystemExit('unknown case ' + case)


def floppy_a_or_b(i):
    return (i & 1) << 28


def main():
    case, out = sys.argv[1], sys.argv[2]
    if case.startswith('fuzz_'):
        case = case[5:]
        data = bytes([3 if case.startswith('td0') else 0]) + make(case)
    else:
        data = make(case)
    with open(out, 'wb') as f:
        f.write(data)


main()
