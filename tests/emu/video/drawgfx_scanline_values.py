# Writes a 256 x 256 frame of little-endian 16-bit pixels holding every value
# once, in ascending order: the source of the scanline test's pen table.
import struct
import sys

with open(sys.argv[1], 'wb') as out:
    out.write(struct.pack('<65536H', *range(65536)))
