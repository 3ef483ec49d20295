"""Reads the test BIOS's scene: the words sent by GP0 writes, the commands
sent as DMA nodes, the rectangle the CPU reads back and loads again, and
where the 24-bit frame starts."""
from types import SimpleNamespace


def texture_pixel(x, y):
    """The test texture's 15-bit pixel at (x, y); every seventh is 0, which
    textured primitives leave transparent, and every fifth of the others
    has its mask bit, which semi-transparent ones blend."""
    if (x + 2 * y) % 7 == 0:
        return 0
    mask = 0x8000 if (x + y) % 5 == 0 else 0
    return mask | (x * 2 & 31) | (((y * 2) & 31) << 5) | (((x + y) & 31) << 10)


def index4_pixel(x, y):
    """four 4-bit CLUT indices per word: texel u = 4x + k"""
    return sum((((4 * x + k) ^ y) & 0xf) << (4 * k) for k in range(4))


def index8_pixel(x, y):
    """two 8-bit CLUT indices per word"""
    return sum((((2 * x + k) * 3 + y * 5) & 0xff) << (8 * k) for k in range(2))


def clut_pixel(x, y):
    """a palette: entry 0 transparent, entry 1 black with the mask bit, the
    rest a ramp, every third entry with the mask bit"""
    del y
    if x < 2:
        return x * 0x8000
    mask = 0x8000 if x % 3 == 0 else 0
    return mask | (31 - (x & 31)) | (((x >> 1) & 31) << 5) | (((x * 7) & 31) << 10)


def rgb24_pixel(x, y):
    """two bytes of a 24-bit image: pixel k's red, green and blue are bytes
    3k, 3k + 1 and 3k + 2 of the row"""
    def byte(n):
        k, c = divmod(n, 3)
        return ((k * 5) & 0xff, (y * 4) & 0xff, ((k + y) * 3) & 0xff)[c]
    return byte(2 * x) | (byte(2 * x + 1) << 8)


PIXELS = {'texture': texture_pixel, 'index4': index4_pixel, 'index8': index8_pixel, 'clut': clut_pixel,
          'rgb24': rgb24_pixel}


def image_command(x, y, w, h, kind='texture'):
    words = [0xa0000000, (y << 16) | x, (h << 16) | w]
    pixel = PIXELS[kind]
    pixels = [pixel(i, j) for j in range(h) for i in range(w)]
    if len(pixels) % 2:
        pixels.append(0)
    words += [pixels[i] | (pixels[i + 1] << 16) for i in range(0, len(pixels), 2)]
    return words


def parse(path):
    """.gp0 words, .dma commands as lists of words, .readback (source x, y,
    width, height, destination x, y) or None, .display24 (x, y)"""
    out = SimpleNamespace(gp0=[], dma=[], readback=None, display24=(0, 0))
    target = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if not line:
                continue
            if line[0] in ('gp0', 'dma'):
                target = line[0]
                continue
            if line[0] == 'readback':
                out.readback = tuple(int(v) for v in line[1:7])
                continue
            if line[0] == 'display24':
                out.display24 = tuple(int(v) for v in line[1:3])
                continue
            if line[0] == 'image':
                words = image_command(*(int(v) for v in line[1:5]), *line[5:6])
            else:
                words = [int(v, 16) for v in line]
            if target == 'gp0':
                out.gp0 += words
            elif target == 'dma':
                out.dma.append(words)
            else:
                raise ValueError('%s: a command before "gp0" or "dma"' % path)
    return out
