#!/usr/bin/env python3
"""The shared menu textures worked out from their formulas: prints the
highlight row, the main-menu highlight column and the arrow at each WxH given
on the command line, one line per texture of hexadecimal ARGB words."""
import math
import sys


def hilight():
    pixels = []
    for x in range(256):
        if x < 25:
            alpha = x * 255 // 25
        elif x >= 232:
            alpha = (255 - x) * 255 // 25
        else:
            alpha = 255
        pixels.append((alpha << 24) | 0xFFFFFF)
    return pixels


def hilight_main():
    pixels = []
    for y in range(128):
        green = 169 - math.ceil(130 * y / 128)
        blue = 255 - math.ceil(125 * y / 128)
        pixels.append(0xFF000000 | (green << 8) | blue)
    return pixels


def arrow(width, height):
    pixels = [0] * (width * height)
    half = width // 2
    for y in range(height):
        # all operands are non-negative for widths of 2 and more
        coverage = (height // 2 + y * (half - 1)) * 510 // height
        if height < 12:
            whole = (coverage + 254) // 255
            if whole % 2 == 0:
                whole += 1
            coverage = whole * 255
        row = y * width
        step = min(255, coverage)
        pixels[row + half] = (step << 24) | 0xFFFFFF
        coverage -= step
        k = 1
        while coverage > 0 and half - k >= 0 and half + k < width:
            step = min(510, coverage)
            pixels[row + half - k] = pixels[row + half + k] = ((step // 2) << 24) | 0xFFFFFF
            coverage -= step
            if step < 510:
                break
            k += 1
    return pixels


def show(pixels):
    print(' '.join('%08x' % p for p in pixels))


show(hilight())
show(hilight_main())
for size in sys.argv[1:]:
    w, h = (int(v) for v in size.split('x'))
    show(arrow(w, h))
