#!/usr/bin/env python3
# Turns a plain "TD" image into an advanced-compression "td" one (the header's
# check redone over the new signature), the body behind the header coded with LZSS over a 4,096-byte ring and an
# adaptive Huffman tree of 314 symbols. Runs of one byte become matches
# against the byte before them; everything else is literal.
#   usage: td0_pack.py IN OUT
import sys

N_CHAR = 256 - 2 + 60
T = 2 * N_CHAR - 1
R = T - 1
MAX_FREQ = 0x8000

freq = [0] * (T + 1)
prnt = [0] * (T + N_CHAR)
son = [0] * T


def start():
    for i in range(N_CHAR):
        freq[i] = 1
        son[i] = i + T
        prnt[i + T] = i
    i, j = 0, N_CHAR
    while j <= R:
        freq[j] = freq[i] + freq[i + 1]
        son[j] = i
        prnt[i] = prnt[i + 1] = j
        i, j = i + 2, j + 1
    freq[T] = 0xffff
    prnt[R] = 0


def rebuild():
    j = 0
    for i in range(T):
        if son[i] >= T:
            freq[j] = (freq[i] + 1) // 2
            son[j] = son[i]
            j += 1
    i, j = 0, N_CHAR
    while j < T:
        f = freq[i] + freq[i + 1]
        k = j - 1
        while f < freq[k]:
            k -= 1
        k += 1
        freq[k + 1:j + 1] = freq[k:j]
        freq[k] = f
        son[k + 1:j + 1] = son[k:j]
        son[k] = i
        i, j = i + 2, j + 1
    for i in range(T):
        k = son[i]
        if k >= T:
            prnt[k] = i
        else:
            prnt[k] = prnt[k + 1] = i


def bump(c):
    if freq[R] == MAX_FREQ:
        rebuild()
    c = prnt[c + T]
    while True:
        freq[c] += 1
        k = freq[c]
        l = c + 1
        if k > freq[l]:
            while k > freq[l]:
                l += 1
            l -= 1
            freq[c], freq[l] = freq[l], k
            i = son[c]
            prnt[i] = l
            if i < T:
                prnt[i + 1] = l
            j = son[l]
            son[l] = i
            prnt[j] = c
            if j < T:
                prnt[j + 1] = c
            son[c] = j
            c = l
        c = prnt[c]
        if c == 0:
            break


bits = []


def symbol(c):
    path = []
    k = prnt[c + T]
    while True:
        path.append(k & 1)
        k = prnt[k]
        if k == R:
            break
    bits.extend(reversed(path))
    bump(c)


data = open(sys.argv[1], 'rb').read()
assert data[:2] == b'TD'
body = data[12:]
start()
i = 0
while i < len(body):
    run = 1
    while i + run < len(body) and body[i + run] == body[i] and run < 61:
        run += 1
    if i > 0 and run > 3:
        # the run after its first byte, copied from the byte just written
        symbol(body[i])
        length = run - 1
        symbol(253 + length)
        bits.extend([0] * 9)
        i += run
    else:
        symbol(body[i])
        i += 1
bits.extend([0] * 16)
out = bytearray(b'td' + data[2:10])
crc = 0
for byte in out:
    crc ^= byte << 8
    for _ in range(8):
        crc = ((crc << 1) ^ 0xa097) & 0xffff if crc & 0x8000 else (crc << 1) & 0xffff
out += bytes([crc & 0xff, crc >> 8])
for b in range(0, len(bits) - 7, 8):
    out.append(int(''.join(map(str, bits[b:b + 8])), 2))
open(sys.argv[2], 'wb').write(bytes(out))
