"""A model of the motion decoder as the test BIOS drives it: its tables as
loaded, each macroblock's run-length codes dequantised, transformed by the
full product of the cosine table with itself and converted to 15 bits, in
the decoder's own integer steps. The BIOS's tables and stream are the C
arrays that mkmdec wrote; where the frame goes, mdec.c's defines."""
import os
import re

MACROBLOCK_WORDS = 128
END = 0xfe00


def s32(v):
    v &= 0xffffffff
    return v - (1 << 32) if v & 0x80000000 else v


def s16(v):
    v &= 0xffff
    return v - 0x10000 if v & 0x8000 else v


def s10(v):
    v &= 0x3ff
    return v - 0x400 if v & 0x200 else v


def zigzag():
    """natural position of each scan index: the diagonals of the 8 x 8
    block in turn, alternating their direction"""
    order = []
    for d in range(15):
        cells = [(r, d - r) for r in range(8) if 0 <= d - r < 8]
        order += cells if d % 2 else cells[::-1]
    return [8 * r + c for r, c in order]


def trunc_div(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


def clamp8(v):
    return max(0, min(255, v + 128))


class Mdec:
    def __init__(self, quant_words, cos_words):
        table = [(w >> (8 * k)) & 0xff for w in quant_words[:32] for k in range(4)]
        self.quant_y, self.quant_uv = table[:64], table[64:128]
        cos = []
        for w in cos_words[:32]:
            cos += [s16(w), s16(w >> 16)]
        self.product = [(cos[8 * j + c] * cos[8 * i + r]) >> 9
                        for r in range(8) for c in range(8) for i in range(8) for j in range(8)]
        self.zigzag = zigzag()
        self.blocks = [[0] * 64 for _ in range(6)]

    def idct(self, coefficients):
        nonzero = [(k, v) for k, v in enumerate(coefficients) if v]
        return [s32(sum(v * self.product[64 * o + k] for k, v in nonzero)) >> 23 for o in range(64)]

    def unpack(self, halfwords, at):
        """one macroblock from halfword index at; the index after it"""
        for b in range(6):
            q = self.quant_uv if b < 2 else self.quant_y
            if halfwords[at] == END:
                return at + 1
            scale = halfwords[at] >> 10
            coefficients = [0] * 64
            coefficients[0] = s10(halfwords[at]) * q[0]
            at += 1
            index = 0
            while True:
                h = halfwords[at]
                at += 1
                if h == END:
                    break
                index += (h >> 10) + 1
                if index > 63:
                    break
                coefficients[self.zigzag[index]] = trunc_div(s10(h) * q[index] * scale, 8)
            self.blocks[b] = self.idct(coefficients)
        return at

    def rgb(self):
        """the macroblock's 16 x 16 pixels as (R, G, B) levels 0-255"""
        out = []
        for y in range(16):
            for x in range(16):
                luma = self.blocks[2 + (y // 8) * 2 + x // 8][(y % 8) * 8 + x % 8]
                cr = self.blocks[0][(y // 2) * 8 + x // 2]
                cb = self.blocks[1][(y // 2) * 8 + x // 2]
                out.append((clamp8(luma + ((cr * 1435) >> 10)),
                            clamp8(luma + ((cb * -351) >> 10) + ((cr * -731) >> 10)),
                            clamp8(luma + ((cb * 1814) >> 10))))
        return out

    def decode(self, stream_words, count):
        """count macroblocks, each its RGB levels, filler skipped between them"""
        halfwords = []
        for w in stream_words:
            halfwords += [w & 0xffff, w >> 16]
        at, out = 0, []
        for _ in range(count):
            at = self.unpack(halfwords, at)
            out.append(self.rgb())
            while at < len(halfwords) and halfwords[at] == END:
                at += 1
        return out


def words15(levels):
    """the 15-bit words the decoder delivers for one macroblock"""
    pixels = [(r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10) for r, g, b in levels]
    return [pixels[k] | (pixels[k + 1] << 16) for k in range(0, len(pixels), 2)]


def read_header(path):
    """the defines and arrays of mkmdec's C header"""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    defines = {name: int(value) for name, value in re.findall(r'#define (\w+) (\d+)u', text)}
    arrays = {name: [int(w, 16) for w in re.findall(r'0x[0-9a-f]+', body)]
              for name, body in re.findall(r'static const u32 (\w+)\[\] = \{(.*?)\};', text, re.S)}
    return defines, arrays


class Frame:
    """the frame as the BIOS decodes and places it: .width, .height,
    .x, .y, .macroblocks (each its RGB levels)"""

    def __init__(self, header, source):
        defines, arrays = read_header(header)
        self.width, self.height = defines['MDEC_WIDTH'], defines['MDEC_HEIGHT']
        with open(os.path.join(source, 'mdec.c'), encoding='utf-8') as f:
            place = dict(re.findall(r'#define FRAME_([XY]) (\d+)u', f.read()))
        self.x, self.y = int(place['X']), int(place['Y'])
        decoder = Mdec(arrays['mdec_quant'], arrays['mdec_cos'])
        self.macroblocks = decoder.decode(arrays['mdec_stream'], (self.width // 16) * (self.height // 16))

    def image_loads(self):
        """the GP0 words that load each macroblock in its place"""
        words = []
        columns = self.width // 16
        for m, levels in enumerate(self.macroblocks):
            words += [0xa0000000, ((self.y + 16 * (m // columns)) << 16) | (self.x + 16 * (m % columns)), (16 << 16) | 16]
            words += words15(levels)
        return words

    def levels(self):
        """the whole frame's (R, G, B) levels, rows from the top"""
        columns = self.width // 16
        return [self.macroblocks[(y // 16) * columns + x // 16][(y % 16) * 16 + x % 16]
                for y in range(self.height) for x in range(self.width)]
