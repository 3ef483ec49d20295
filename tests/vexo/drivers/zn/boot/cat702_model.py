"""The answers of a CAT702 as this project defines its transform, written
from the header's description: the initial state, the byte mixing and the
key's matrices, clocked the way the first serial port clocks the chip."""


def rotl8(value, count):
    count &= 7
    return ((value << count) | (value >> (8 - count))) & 0xff


def mix(state):
    return state ^ rotl8(state, 1) ^ rotl8(state, 4)


def column(key, position, bit):
    return rotl8(key[(position + bit) & 7], position ^ bit) ^ (1 << bit)


def answers(key, sent, initial=0x5a):
    """the bytes read back while `sent` is clocked out, least significant bit first"""
    state, position, out = initial, 0, []
    for byte in sent:
        received = 0
        for i in range(8):
            # falling edge: a new byte of state at position 0, then one bit out
            if position == 0:
                state = mix(state)
            received |= ((state >> position) & 1) << i
            # rising edge: a data-in bit of 0 multiplies by the position's matrix
            if not (byte >> i) & 1:
                result = 0
                for b in range(8):
                    if (state >> b) & 1:
                        result ^= column(key, position, b)
                state = result
            position = (position + 1) & 7
        out.append(received)
    return out
