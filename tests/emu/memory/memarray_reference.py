# Memory as entries land in it, computed with struct: for each argument
# "ENTRY,BITS,ENDIAN" (bytes per entry, word width, le or be) the 16 bytes of
# host-order memory after entries 0, 1, ... are given the values the test
# uses (0x01 + 0x11 * i, sized to the entry), as hex on one line.
import struct, sys
ENTRY = {1: 'B', 2: 'H', 4: 'I'}
WORD = {8: 'B', 16: 'H', 32: 'I', 64: 'Q'}
SIZE = 16
for arg in sys.argv[1:]:
    entry, bits, endian = arg.split(',')
    entry, bits = int(entry), int(bits)
    order = '>' if endian == 'be' else '<'
    count = SIZE // entry
    values = [(0x0102030405060708 * (i + 1)) & ((1 << (8 * entry)) - 1) for i in range(count)]
    bus = struct.pack(order + ENTRY[entry] * count, *values)
    words = SIZE // (bits // 8)
    host = struct.pack('<' + WORD[bits] * words, *struct.unpack(order + WORD[bits] * words, bus))
    print(host.hex())
