#!/usr/bin/env python3
"""A small model of the GPU for the primitives the test BIOS's scene uses:
the VRAM fill, image loads, flat, shaded and semi-transparent triangles,
flat rectangles, 16 x 16 raw sprites of 15-bit texels and flat lines, over
the drawing area, offset and texture page the scene sets.

Usage: gpu_model.py SCENE.txt OUTPUT.ppm
writes the 320 x 240 display area as the screen shows it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene  # noqa: E402

PREV3 = (2, 0, 1)
NEXT3 = (1, 2, 0)


def sext11(v):
    v &= 0x7ff
    return v - 0x800 if v & 0x400 else v


def s16(v):
    v &= 0xffff
    return v - 0x10000 if v & 0x8000 else v


def cdiv(a, b):
    """C's division, truncating toward zero"""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def colour15(r, g, b):
    return (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)


class Gpu:
    def __init__(self):
        self.vram = [[0] * 1024 for _ in range(512)]
        self.area = (0, 0, 0, 0)
        self.offset = (0, 0)
        self.tx = self.ty = self.abr = 0

    # the write rule, with semi-transparency mode abr when asked
    def plot(self, x, y, pixel, blend=False):
        if blend:
            dest = self.vram[y][x]
            out = 0
            for shift in (0, 5, 10):
                b = (dest >> shift) & 31
                f = (pixel >> shift) & 31
                out |= min(31, (b >> 1) + (f >> 1)) << shift
            pixel = out
        self.vram[y][x] = pixel

    def command(self, words):
        op = words[0] >> 24
        if op == 0xe1:
            self.tx = (words[0] & 0xf) * 64
            self.ty = ((words[0] >> 4) & 1) * 256
            self.abr = (words[0] >> 5) & 3
        elif op == 0xe3:
            self.area = (words[0] & 0x3ff, (words[0] >> 10) & 0x3ff, self.area[2], self.area[3])
        elif op == 0xe4:
            self.area = (self.area[0], self.area[1], words[0] & 0x3ff, (words[0] >> 10) & 0x3ff)
        elif op == 0xe5:
            self.offset = (sext11(words[0]), sext11(words[0] >> 11))
        elif op == 0xe6:
            pass
        elif op == 0x02:
            self.fill(words)
        elif op == 0xa0:
            self.image(words)
        elif op in (0x20, 0x22):
            self.triangle([words[1], words[2], words[3]], [words[0]] * 3, op & 2)
        elif op == 0x30:
            self.triangle([words[1], words[3], words[5]], [words[0], words[2], words[4]], False)
        elif op == 0x60:
            self.rectangle(words)
        elif op in (0x7d,):
            self.sprite16(words)
        elif op == 0x40:
            self.line(words)
        else:
            raise ValueError('the model has no command 0x%02x' % op)

    def fill(self, words):
        r, g, b = words[0] & 0xff, (words[0] >> 8) & 0xff, (words[0] >> 16) & 0xff
        x, y = words[1] & 0xffff, words[1] >> 16
        w, h = words[2] & 0xffff, words[2] >> 16
        for row in range(h):
            for col in range(w):
                self.vram[(y + row) & 0x1ff][(x + col) & 0x3ff] = colour15(r, g, b)

    def image(self, words):
        x, y = words[1] & 0xffff, words[1] >> 16
        w, h = words[2] & 0xffff, words[2] >> 16
        pixels = []
        for word in words[3:]:
            pixels += [word & 0xffff, word >> 16]
        for j in range(h):
            for i in range(w):
                self.vram[(y + j) & 0x1ff][(x + i) & 0x3ff] = pixels[j * w + i]

    def triangle(self, vertex_words, colour_words, blend):
        xs = [sext11(v) for v in vertex_words]
        ys = [sext11(v >> 16) for v in vertex_words]
        cols = [[(c >> s) & 0xff for s in (0, 8, 16)] for c in colour_words]
        for a, b in ((0, 1), (1, 2), (2, 0)):
            if abs(xs[a] - xs[b]) > 1023 or abs(ys[a] - ys[b]) > 1023:
                return
        top = min(range(3), key=lambda i: (ys[i], xs[i], i))
        x1, y1, x2, y2 = self.area
        ox, oy = self.offset

        class Walker:
            pass

        walkers = []
        for lst in (PREV3, NEXT3):
            w = Walker()
            w.list, w.c, w.t = lst, top, top
            w.x, w.dx = xs[top] << 16, 0
            w.a, w.da = [c << 16 for c in cols[top]], [0, 0, 0]
            walkers.append(w)
        y = ys[top]
        while True:
            for w, other in ((walkers[0], walkers[1]), (walkers[1], walkers[0])):
                if ys[w.t] != y:
                    continue
                c = w.t
                t = w.list[c]
                while ys[t] == y and t != other.t:
                    c = t
                    t = w.list[t]
                if ys[t] <= y:
                    return
                w.c, w.t = c, t
                w.x = xs[c] << 16
                w.dx = cdiv((xs[t] << 16) - (xs[c] << 16), ys[t] - y)
                w.a = [v << 16 for v in cols[c]]
                w.da = [cdiv((cols[t][k] << 16) - (cols[c][k] << 16), ys[t] - y) for k in range(3)]
            xp, xn = s16(walkers[0].x >> 16), s16(walkers[1].x >> 16)
            if xp != xn and y1 <= y + oy <= y2:
                left, right = (walkers[0], walkers[1]) if xp < xn else (walkers[1], walkers[0])
                start, width = min(xp, xn) + ox, abs(xp - xn)
                attrs = list(left.a)
                steps = [cdiv(right.a[k] - left.a[k], width) for k in range(3)]
                if start < x1:
                    width -= x1 - start
                    attrs = [attrs[k] + (x1 - start) * steps[k] for k in range(3)]
                    start = x1
                count = min(x2 - start + 1, width)
                for i in range(max(count, 0)):
                    r, g, b = (v >> 16 for v in attrs)
                    self.plot(start + i, y + oy, colour15(r, g, b), blend)
                    attrs = [attrs[k] + steps[k] for k in range(3)]
            for w in walkers:
                w.x += w.dx
                w.a = [w.a[k] + w.da[k] for k in range(3)]
            y += 1

    def rectangle(self, words):
        r, g, b = words[0] & 0xff, (words[0] >> 8) & 0xff, (words[0] >> 16) & 0xff
        x, y = sext11(words[1]), sext11(words[1] >> 16)
        w, h = words[2] & 0xffff, words[2] >> 16
        self.rows(x, y, w, h, lambda row, col: colour15(r, g, b))

    def sprite16(self, words):
        x, y = sext11(words[1]), sext11(words[1] >> 16)
        u0, v0 = words[2] & 0xff, (words[2] >> 8) & 0xff
        self.rows(x, y, 16, 16, lambda row, col: self.vram[self.ty + ((v0 + row) & 0xff)][self.tx + ((u0 + col) & 0xff)])

    # rows of a rectangle clipped to the drawing area; texel(row, column) is the pixel
    def rows(self, x, y, w, h, texel):
        x1, y1, x2, y2 = self.area
        ox, oy = self.offset
        for row in range(h):
            yy = s16(y + row) + oy
            if w == 0 or not y1 <= yy <= y2:
                continue
            start, width, skipped = x + ox, w, 0
            if start < x1:
                skipped = x1 - start
                width -= skipped
                start = x1
            for i in range(max(min(x2 - start + 1, width), 0)):
                pixel = texel(row, skipped + i)
                if pixel:
                    self.plot(start + i, yy, pixel)

    def line(self, words):
        r, g, b = words[0] & 0xff, (words[0] >> 8) & 0xff, (words[0] >> 16) & 0xff
        x0, y0 = sext11(words[1]), sext11(words[1] >> 16)
        x1_, y1_ = sext11(words[2]), sext11(words[2] >> 16)
        n = max(abs(x1_ - x0), abs(y1_ - y0)) or 1
        ix, iy = cdiv((x1_ - x0) << 16, n), cdiv((y1_ - y0) << 16, n)
        ax1, ay1, ax2, ay2 = self.area
        ox, oy = self.offset
        for k in range(n):
            x, y = (((x0 << 16) + k * ix) >> 16) + ox, (((y0 << 16) + k * iy) >> 16) + oy
            if ax1 <= x <= ax2 and ay1 <= y <= ay2:
                self.plot(x, y, colour15(r, g, b))


def widen(c):
    return (c << 3) | (c >> 2)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__ + '\n')
        return 2
    gp0, dma = scene.parse(argv[1])
    gpu = Gpu()
    # the GP0 words as the CPU writes them: split back into commands
    commands, i = [], 0
    while i < len(gp0):
        op = gp0[i] >> 24
        if op == 0xa0:
            w, h = gp0[i + 2] & 0xffff, gp0[i + 2] >> 16
            n = 3 + (w * h + 1) // 2
        else:
            n = {0x02: 3, 0x20: 4, 0x22: 4, 0x30: 6, 0x60: 3, 0x7d: 3, 0x40: 3}.get(op, 1)
        commands.append(gp0[i:i + n])
        i += n
    for command in commands + dma:
        gpu.command(command)
    with open(argv[2], 'wb') as f:
        f.write(b'P6\n320 240\n255\n')
        out = bytearray()
        for y in range(240):
            for x in range(320):
                p = gpu.vram[y][x]
                out += bytes((widen(p & 31), widen((p >> 5) & 31), widen((p >> 10) & 31)))
        f.write(bytes(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
