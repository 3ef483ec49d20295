"""Reads the test BIOS's scene: the words sent by GP0 writes and the
commands sent as DMA nodes."""


def texture_pixel(x, y):
    """The test texture's 15-bit pixel at (x, y); every seventh is 0, which
    textured primitives leave transparent."""
    if (x + 2 * y) % 7 == 0:
        return 0
    return (x * 2) | ((y * 2) << 5) | (((x + y) & 31) << 10)


def image_command(x, y, w, h):
    words = [0xa0000000, (y << 16) | x, (h << 16) | w]
    pixels = [texture_pixel(i, j) for j in range(h) for i in range(w)]
    if len(pixels) % 2:
        pixels.append(0)
    words += [pixels[i] | (pixels[i + 1] << 16) for i in range(0, len(pixels), 2)]
    return words


def parse(path):
    """(the GP0 words, the DMA commands as lists of words)"""
    gp0, dma = [], []
    target = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if not line:
                continue
            if line[0] in ('gp0', 'dma'):
                target = line[0]
                continue
            if line[0] == 'image':
                words = image_command(*(int(v) for v in line[1:5]))
            else:
                words = [int(v, 16) for v in line]
            if target == 'gp0':
                gp0 += words
            elif target == 'dma':
                dma.append(words)
            else:
                raise ValueError('%s: a command before "gp0" or "dma"' % path)
    return gp0, dma
