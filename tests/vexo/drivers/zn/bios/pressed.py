#!/usr/bin/env python3
"""The test BIOS's panel of pressed controls: for each of the four players'
ports, eight rectangles in a row below the right half's drawing, lit where
the port's bit reads 0. The ports are active low, every bit of a player's
port an ordinary control, so a set of pressed masks gives the port values."""

PLAYER_PORTS = (':P1', ':P2', ':P3', ':P4')
PANEL = (320, 200, 320, 40)  # x, y, width, height
BIT_WIDTH, ROW_HEIGHT, INSET_X, INSET_Y = 40, 10, 8, 2
PRESSED, IDLE = 0xffffff, 0x400000  # 0xBBGGRR


def port_values(presses):
    """the players' ports as the board reads them with (port tag, mask) held"""
    values = {tag: 0xff for tag in PLAYER_PORTS}
    for tag, mask in presses:
        values[tag] &= ~mask
    return [values[tag] for tag in PLAYER_PORTS]


def commands(values):
    """the GP0 words the BIOS sends for these port values"""
    x, y, w, h = PANEL
    words = [0xe3000000 | (y << 10) | x, 0xe4000000 | ((y + h - 1) << 10) | (x + w - 1), 0xe5000000, 0xe6000000,
             0x02000000, (y << 16) | x, (h << 16) | w]
    for player, value in enumerate(values):
        for bit in range(8):
            colour = IDLE if value >> bit & 1 else PRESSED
            words += [0x60000000 | colour,
                      ((y + ROW_HEIGHT * player + INSET_Y) << 16) | (x + BIT_WIDTH * bit + INSET_X),
                      ((ROW_HEIGHT - 2 * INSET_Y) << 16) | (BIT_WIDTH - 2 * INSET_X)]
    return words


def draw(gpu, values):
    for word in commands(values):
        gpu.write(word)
