#!/usr/bin/env python3
"""A model of the GPU (type 2, 2 MB of VRAM) that the test BIOS's scene
drives: the GP0 parser with its polylines and image transfers, every
drawing primitive, textures of each depth through the CLUT and the window,
the four semi-transparency modes and the mask bit, the drawing offset and
area, the VRAM fill and copy; then the display in 15 or 24 bits.

Usage: gpu_model.py SCENE.txt OUTPUT.ppm OUTPUT24.ppm BIOS_BUILD [PORTS [FAMILY]]
writes the 640 x 240 display area as the screen shows it in 15 bits (the
scene in its left half, the modules' drawing in its right half), and the
24-bit frame the BIOS shows instead when its Service Mode is on. BIOS_BUILD
is the folder of the BIOS image, where the build wrote the MDEC frame.
PORTS, the four players' port values in hex joined by commas, light the
panel of pressed controls (nothing pressed without it); FAMILY is the
board family's name the module draws in the box right of the mesh (an
empty box without it).

One rule is this GPU's own choice, not the chip's: a texel or CLUT read
past row 1023 takes the row modulo 1024, and a column past the end of its
line reads on into the next line, the last line going on with the first
(the VRAM buffer's order, wrapped at its end)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font  # noqa: E402
import mdec_model  # noqa: E402
import mesh  # noqa: E402
import pressed  # noqa: E402
import scene  # noqa: E402

VRAM_WORDS = 1024 * 1024
WIDTH, HEIGHT = 640, 240

PREV3, NEXT3 = (2, 0, 1), (1, 2, 0)
PREV4, NEXT4 = (2, 0, 3, 1), (1, 3, 0, 2)
PREV4B, NEXT4B = (0, 2, 3, 1), (0, 3, 1, 2)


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


def channels(word):
    return [word & 0xff, (word >> 8) & 0xff, (word >> 16) & 0xff]


def terminator(word):
    return (word & 0xf000f000) == 0x50005000


# words of each command that runs once its packet is complete
LENGTHS = {}
for first, last, n in ((0x20, 0x23, 4), (0x24, 0x27, 7), (0x28, 0x2b, 5), (0x2c, 0x2f, 9), (0x30, 0x33, 6),
                       (0x34, 0x37, 9), (0x38, 0x3b, 8), (0x3c, 0x3f, 12), (0x40, 0x43, 3), (0x50, 0x53, 4),
                       (0x60, 0x63, 3), (0x64, 0x67, 4), (0x68, 0x6b, 2), (0x6c, 0x6f, 3), (0x70, 0x73, 2),
                       (0x74, 0x77, 3), (0x78, 0x7b, 2), (0x7c, 0x7f, 3)):
    for op in range(first, last + 1):
        LENGTHS[op] = n
LENGTHS.update({0x02: 3, 0x80: 4})


class Walker:
    def __init__(self, order, top, v):
        self.order, self.c, self.t = order, top, top
        self.x, self.dx = v[top][0] << 16, 0
        self.a, self.da = [a << 16 for a in v[top][2]], [0] * len(v[top][2])


class Gpu:
    def __init__(self):
        self.vram = [0] * VRAM_WORDS
        self.packet = [0] * 16
        self.offset = 0
        self.vramx = self.vramy = 0
        self.storing = False
        self.area = [0, 0, 1023, 1023]
        self.draw_offset = (0, 0)
        self.tx = self.ty = self.abr = self.tp = self.ix = self.iy = 0
        self.twx = self.twy = 0
        self.tww = self.twh = 0xff
        self.draw_stp = self.check_stp = False
        self.log = []

    # ---- VRAM by row and column, rows modulo 1024 ----
    def get(self, x, y):
        return self.vram[((y & 1023) << 10) | (x & 1023)]

    def set(self, x, y, value):
        self.vram[((y & 1023) << 10) | (x & 1023)] = value

    def read_on(self, row, column):
        """a texture or CLUT read: the row's line, then on in buffer order"""
        return self.vram[(((row & 1023) << 10) + column) % VRAM_WORDS]

    # ---- the GP0 port ----
    def write(self, word):
        p = self.packet
        p[self.offset] = word
        op = p[0] >> 24
        if p[0] > 0xe6ffffff:
            self.log.append(p[0])
            return
        if (op & 0xf9) == 0x48:
            return self.polyline(word)
        if (op & 0xf9) == 0x58:
            return self.shaded_polyline(word)
        if op == 0xa0:
            return self.image_load()
        if op == 0xc0:
            if self.offset == 2:
                self.storing = True
            else:
                self.offset += 1
            return
        if op in (0x00, 0x01):
            return
        if op in (0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6):
            return self.environment(op, word)
        n = LENGTHS.get(op)
        if n is None:
            self.log.append(p[0])
            return
        if self.offset < n - 1:
            self.offset += 1
            return
        self.offset = 0
        self.run(op)

    def polyline(self, word):
        p = self.packet
        if self.offset < 3:
            self.offset += 1
            return
        self.line(p[0], p[1], p[0], p[2], False)
        if terminator(word):
            self.offset = 0
        else:
            p[1], p[2] = p[2], p[3]

    def shaded_polyline(self, word):
        p = self.packet
        if self.offset < 4:
            self.offset += 1
            return
        if self.offset == 4:
            if terminator(word):
                self.line(p[0], p[1], p[2], p[3], True)
                self.offset = 0
            else:
                self.offset = 5
            return
        self.line(p[0], p[1], p[2], p[3], True)
        p[0] = (p[0] & 0xff000000) | (p[2] & 0xffffff)
        p[1], p[2], p[3] = p[3], p[4], p[5]
        self.offset = 4

    def transfer_step(self):
        """advances the image position; True when the transfer ended"""
        w = (self.packet[2] & 0xffff) or 1
        h = (self.packet[2] >> 16) or 1
        self.vramx += 1
        if self.vramx >= w:
            self.vramx = 0
            self.vramy += 1
            if self.vramy >= h:
                self.vramx = self.vramy = 0
                self.offset = 0
                return True
        return False

    def image_load(self):
        if self.offset < 3:
            self.offset += 1
            return
        x, y = self.packet[1] & 0xffff, self.packet[1] >> 16
        word = self.packet[3]
        for pixel in (word & 0xffff, word >> 16):
            px, py = x + self.vramx, y + self.vramy
            if not (self.check_stp and self.get(px, py) & 0x8000):
                self.set(px, py, pixel | (0x8000 if self.draw_stp else 0))
            if self.transfer_step():
                return

    def read(self):
        """one data-port word of a pending image store"""
        if not self.storing:
            return 0
        x, y = self.packet[1] & 0xffff, self.packet[1] >> 16
        halves = []
        for _ in range(2):
            halves.append(self.get(x + self.vramx, y + self.vramy))
            if self.transfer_step():
                self.storing = False
                break
        halves.append(0)
        return halves[0] | (halves[1] << 16)

    def environment(self, op, w):
        if op == 0xe1:
            self.decode_tpage(w & 0xffffff)
        elif op == 0xe2:
            self.twy, self.twx = (w >> 12) & 0xf8, (w >> 7) & 0xf8
            self.twh, self.tww = 255 - 8 * ((w >> 5) & 31), 255 - 8 * (w & 31)
        elif op == 0xe3:
            self.area[0:2] = [w & 0x3ff, (w >> 10) & 0x3ff]
        elif op == 0xe4:
            self.area[2:4] = [w & 0x3ff, (w >> 10) & 0x3ff]
        elif op == 0xe5:
            self.draw_offset = (sext11(w), sext11(w >> 11))
        else:
            self.draw_stp, self.check_stp = bool(w & 1), bool(w & 2)

    def decode_tpage(self, w):
        self.tx = (w & 0xf) * 64
        self.ty = ((w >> 4) & 1) * 256 + ((w >> 11) & 1) * 512
        self.abr, self.tp = (w >> 5) & 3, (w >> 7) & 3
        self.ix, self.iy = (w >> 12) & 1, (w >> 13) & 1

    # ---- dispatch of complete packets ----
    def run(self, op):
        p = self.packet
        semi, raw = bool(op & 2), bool(op & 1)
        if op == 0x02:
            return self.fill()
        if op == 0x80:
            return self.move_image()
        kind = op & 0xe0
        if kind == 0x20:
            n = 4 if op & 8 else 3
            textured, shaded = bool(op & 4), bool(op & 0x10)
            stride = (1 if shaded else 0) + (2 if textured else 1)
            vertices = []
            for k in range(n):
                base = 1 + stride * k
                colour = channels(p[base - 1] if shaded else p[0])
                if textured and raw:
                    colour = [128] * 3
                xy = p[base]
                uv = [p[base + 1] & 0xff, (p[base + 1] >> 8) & 0xff] if textured else [0, 0]
                vertices.append((sext11(xy), sext11(xy >> 16), colour + uv))
            clut = None
            if textured:
                clut = p[2] >> 16
                self.decode_tpage(p[5 if shaded else 4] >> 16)
            return self.polygon(vertices, textured, semi, clut)
        if kind == 0x40:
            return self.line(p[0], p[1], p[0], p[2], False) if op < 0x48 else \
                self.line(p[0], p[1], p[2], p[3], True)
        size = (op >> 3) & 3
        textured = bool(op & 4)
        w, h = [(p[3 if textured else 2] & 0xffff, p[3 if textured else 2] >> 16), (1, 1), (8, 8), (16, 16)][size]
        if textured and size == 0:
            w = s16(w)
        colour = [128] * 3 if textured and raw else channels(p[0])
        uv = (p[2] & 0xff, (p[2] >> 8) & 0xff) if textured else (0, 0)
        self.rectangle(sext11(p[1]), sext11(p[1] >> 16), w, h, colour, uv, textured, semi,
                       p[2] >> 16 if textured else None, dot=(size == 1))

    # ---- the per-pixel rules ----
    def texture(self, clut):
        """(fetch(u, v) -> texel) for the current page, or None for depth 3"""
        if self.tp == 3:
            return None
        depth = self.tp
        bx = self.tx + [self.twx // 4, self.twx // 2, self.twx][depth]
        by = self.ty + self.twy
        crow, ccol = (clut >> 6) & 1023, (clut & 0x3f) * 16
        tww, twh = self.tww, self.twh

        def fetch(u, v):
            u, v = u & tww, v & twh
            if depth == 0:
                index = (self.read_on(by + v, bx + (u >> 2)) >> ((u & 3) * 4)) & 0xf
            elif depth == 1:
                index = (self.read_on(by + v, bx + (u >> 1)) >> ((u & 1) * 8)) & 0xff
            else:
                return self.read_on(by + v, bx + u)
            return self.read_on(crow, ccol + index)
        return fetch

    def put(self, x, y, levels, shades, semi, textured_mask=None):
        """writes one pixel: levels are 5-bit components (16 untextured),
        shades 8-bit channels; textured_mask is the texel's bit 15"""
        dest = self.get(x, y)
        if self.check_stp and dest & 0x8000:
            return
        products = [levels[k] * shades[k] for k in range(3)]
        textured = textured_mask is not None
        if semi and (not textured or textured_mask):
            value = 0
            for k, shift in enumerate((0, 5, 10)):
                b = (dest >> shift) & 31
                if self.abr == 0:
                    c = min((b >> 1) + (products[k] >> 8), 31)
                elif self.abr == 1:
                    c = min(b + min(products[k] >> 7, 31), 31)
                elif self.abr == 2:
                    c = max(b - min(products[k] >> 7, 31), 0)
                else:
                    c = min(b + (products[k] >> 9), 31)
                value |= c << shift
            mask = 0x8000 if textured or self.draw_stp else 0
        else:
            value = sum(min(products[k] >> 7, 31) << (5 * k) for k in range(3))
            mask = 0x8000 if self.draw_stp or textured_mask else 0
        self.set(x, y, value | mask)

    def shade(self, x, y, attrs, semi, fetch):
        """a pixel of colour attrs[0:3], textured at attrs[3:5] when fetch is given"""
        if fetch is None:
            return self.put(x, y, [16] * 3, attrs[0:3], semi)
        t = fetch(attrs[3] & 0xff, attrs[4] & 0xff)
        if t == 0:
            return
        self.put(x, y, [t & 31, (t >> 5) & 31, (t >> 10) & 31], attrs[0:3], semi, t & 0x8000)

    def inside(self, x, y):
        return self.area[0] <= x <= self.area[2] and self.area[1] <= y <= self.area[3]

    # ---- primitives ----
    def polygon(self, vertices, textured, semi, clut):
        fetch = None
        if textured:
            fetch = self.texture(clut)
            if fetch is None:
                return

        def valid(a, b):
            return abs(vertices[a][0] - vertices[b][0]) <= 1023 and abs(vertices[a][1] - vertices[b][1]) <= 1023

        if len(vertices) == 3:
            if not (valid(0, 1) and valid(1, 2) and valid(2, 0)):
                return
            prev, nxt, scan = PREV3, NEXT3, (0, 1, 2)
        else:
            first = valid(0, 1) and valid(1, 2) and valid(2, 0)
            second = valid(1, 2) and valid(2, 3) and valid(3, 1)
            if first and second:
                prev, nxt, scan = PREV4, NEXT4, (0, 1, 2, 3)
            elif first:
                prev, nxt, scan = PREV3, NEXT3, (0, 1, 2)
            elif second:
                prev, nxt, scan = PREV4B, NEXT4B, (1, 2, 3)
            else:
                return
        v = vertices
        top = min(scan, key=lambda i: (v[i][1], v[i][0], i))
        walkers = [Walker(prev, top, v), Walker(nxt, top, v)]
        x1, y1, x2, y2 = self.area
        ox, oy = self.draw_offset
        y = v[top][1]
        while True:
            for w, other in ((walkers[0], walkers[1]), (walkers[1], walkers[0])):
                if v[w.t][1] != y:
                    continue
                c = w.t
                t = w.order[c]
                while v[t][1] == y and t != other.t:
                    c = t
                    t = w.order[t]
                if v[t][1] <= y:
                    return
                w.c, w.t = c, t
                dy = v[t][1] - y
                w.x = v[c][0] << 16
                w.dx = cdiv((v[t][0] << 16) - (v[c][0] << 16), dy)
                w.a = [a << 16 for a in v[c][2]]
                w.da = [cdiv((v[t][2][k] << 16) - (v[c][2][k] << 16), dy) for k in range(5)]
            xp, xn = s16(walkers[0].x >> 16), s16(walkers[1].x >> 16)
            if xp != xn and y1 <= y + oy <= y2:
                left, right = (walkers[0], walkers[1]) if xp < xn else (walkers[1], walkers[0])
                start, width = min(xp, xn) + ox, abs(xp - xn)
                attrs = list(left.a)
                steps = [cdiv(right.a[k] - left.a[k], width) for k in range(5)]
                if start < x1:
                    width -= x1 - start
                    attrs = [attrs[k] + (x1 - start) * steps[k] for k in range(5)]
                    start = x1
                for i in range(max(min(x2 - start + 1, width), 0)):
                    self.shade(start + i, y + oy, [a >> 16 for a in attrs], semi, fetch)
                    attrs = [attrs[k] + steps[k] for k in range(5)]
            for w in walkers:
                w.x += w.dx
                w.a = [w.a[k] + w.da[k] for k in range(5)]
            y += 1

    def line(self, colour0, start, colour1, end, shaded):
        semi = bool((self.packet[0] >> 24) & 2)
        x0, y0, xe, ye = sext11(start), sext11(start >> 16), sext11(end), sext11(end >> 16)
        c0 = channels(colour0)
        c1 = channels(colour1) if shaded else c0
        n = max(abs(xe - x0), abs(ye - y0)) or 1
        ix, iy = cdiv((xe - x0) << 16, n), cdiv((ye - y0) << 16, n)
        ic = [cdiv((c1[k] - c0[k]) << 16, n) for k in range(3)]
        ox, oy = self.draw_offset
        for k in range(n):
            x = (((x0 << 16) + k * ix) >> 16) + ox
            y = (((y0 << 16) + k * iy) >> 16) + oy
            if self.inside(x, y):
                self.put(x, y, [16] * 3, [((c0[j] << 16) + k * ic[j]) >> 16 for j in range(3)], semi)

    def rectangle(self, x, y, w, h, colour, uv, textured, semi, clut, dot):
        fetch = None
        if textured:
            fetch = self.texture(clut)
            if fetch is None:
                return
        x1, y1, x2, y2 = self.area
        ox, oy = self.draw_offset
        if dot:
            if self.inside(x + ox, y + oy):
                self.shade(x + ox, y + oy, colour + list(uv), semi, fetch)
            return
        du = -1 if textured and self.ix else 1
        dv = -1 if textured and self.iy else 1
        v = uv[1]
        for r in range(h):
            row = s16(y + r) + oy
            if w > 0 and y1 <= row <= y2:
                u = uv[0]
                start, width = x + ox, w
                if start < x1:
                    width -= x1 - start
                    u = (u + (x1 - start) * du) & 0xff
                    start = x1
                for i in range(max(s16(min(x2 - start + 1, width)), 0)):
                    self.shade(start + i, row, colour + [u, v], semi, fetch)
                    u = (u + du) & 0xff
            v = (v + dv) & 0xff

    def fill(self):
        p = self.packet
        r, g, b = channels(p[0])
        colour = (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)
        x, y, w, h = p[1] & 0xffff, p[1] >> 16, p[2] & 0xffff, p[2] >> 16
        for row in range(h):
            for col in range(w):
                self.set(x + col, y + row, colour)

    def move_image(self):
        p = self.packet
        sx, sy, dx, dy = p[1] & 0xffff, p[1] >> 16, p[2] & 0xffff, p[2] >> 16
        w, h = s16(p[3]), s16(p[3] >> 16)
        for k in range(max(h, 0)):
            for j in range(max(w, 0)):
                if self.check_stp and self.get(dx + j, dy + k) & 0x8000:
                    continue
                self.set(dx + j, dy + k, self.get(sx + j, sy + k) | (0x8000 if self.draw_stp else 0))

    # ---- the display ----
    def frame15(self, sx, sy):
        out = bytearray()
        for y in range(HEIGHT):
            for x in range(WIDTH):
                p = self.get(sx + x, sy + y)
                out += bytes(widen((p >> s) & 31) for s in (0, 5, 10))
        return out

    def frame24(self, sx, sy):
        out = bytearray()
        for y in range(HEIGHT):
            data = []
            for k in range(WIDTH * 3 // 2):
                word = self.read_on(sy + y, sx + k)
                data += [word & 0xff, word >> 8]
            out += bytes(data[:WIDTH * 3])
        return out


def widen(c):
    return (c << 3) | (c >> 2)


def write_ppm(path, pixels):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (WIDTH, HEIGHT))
        f.write(bytes(pixels))


def play(parsed):
    """the GPU after the scene as the BIOS sends it"""
    gpu = Gpu()
    for word in parsed.gp0:
        gpu.write(word)
    for command in parsed.dma:
        for word in command:
            gpu.write(word)
    if parsed.readback:
        sx, sy, w, h, dx, dy = parsed.readback
        for word in (0xc0000000, (sy << 16) | sx, (h << 16) | w):
            gpu.write(word)
        words = [gpu.read() for _ in range((w * h + 1) // 2)]
        for word in [0xa0000000, (dy << 16) | dx, (h << 16) | w] + words:
            gpu.write(word)
    return gpu


def main(argv):
    if len(argv) not in (5, 6, 7):
        sys.stderr.write(__doc__ + '\n')
        return 2
    parsed = scene.parse(argv[1])
    gpu = play(parsed)
    mesh.draw(gpu)
    for word in mdec_model.Frame(os.path.join(argv[4], 'mdec.h'), os.path.dirname(os.path.abspath(__file__))).image_loads():
        gpu.write(word)
    pressed.draw(gpu, [int(v, 16) for v in argv[5].split(',')] if len(argv) >= 6 else pressed.port_values(()))
    font.draw(gpu, argv[6] if len(argv) == 7 else '')
    write_ppm(argv[2], gpu.frame15(0, 0))
    write_ppm(argv[3], gpu.frame24(*parsed.display24))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
