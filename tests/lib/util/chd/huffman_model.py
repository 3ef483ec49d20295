#!/usr/bin/env python3
"""A model of the 8-bit Huffman coder, written from its coding rules alone:
the byte histogram, the length-limited tree, canonical codes, the
Huffman-coded length table and the byte codes, most significant bit first.

usage: huffman_model.py SOURCE OUTPUT
Writes the coded form of SOURCE's bytes to OUTPUT and prints the longest code.
"""
import sys

NUM_CODES = 256
MAX_BITS = 16
SMALL_CODES = 24
SMALL_MAX_BITS = 6


class BitWriter:
    def __init__(self):
        self.bits = []

    def write(self, value, count):
        for shift in range(count - 1, -1, -1):
            self.bits.append((value >> shift) & 1)

    def to_bytes(self):
        out = bytearray()
        for start in range(0, len(self.bits), 8):
            chunk = self.bits[start:start + 8]
            chunk += [0] * (8 - len(chunk))
            byte = 0
            for bit in chunk:
                byte = (byte << 1) | bit
            out.append(byte)
        return bytes(out)


class Node:
    def __init__(self, weight, symbol=None):
        self.weight = weight
        self.symbol = symbol
        self.parent = None


def build_tree(histogram, total_data, total_weight):
    """Code lengths for one scaling of the counts, and the longest."""
    leaves = []
    for symbol, count in enumerate(histogram):
        if count:
            leaves.append(Node(max(count * total_weight // total_data, 1), symbol))
    nodes = sorted(leaves, key=lambda node: (-node.weight, node.symbol))
    while len(nodes) > 1:
        smallest = nodes.pop()
        next_smallest = nodes.pop()
        joined = Node(smallest.weight + next_smallest.weight)
        smallest.parent = joined
        next_smallest.parent = joined
        # before the first strictly lighter entry, so after equal weights
        place = next((i for i, node in enumerate(nodes) if node.weight < joined.weight), len(nodes))
        nodes.insert(place, joined)
    lengths = [0] * len(histogram)
    for leaf in leaves:
        depth = 0
        node = leaf
        while node.parent:
            depth += 1
            node = node.parent
        lengths[leaf.symbol] = max(depth, 1)
    return lengths, max(lengths, default=0)


def limited_lengths(histogram, max_bits):
    """The counts rescaled by a search on the total weight until the code fits."""
    total = sum(histogram)
    lower, upper = 0, 2 * total
    while True:
        current = (lower + upper) // 2
        lengths, longest = build_tree(histogram, total, current)
        if longest <= max_bits:
            best = lengths
            lower = current
            if current == total or upper - lower <= 1:
                return best
        else:
            upper = current


def canonical_codes(lengths):
    count = [0] * 33
    for length in lengths:
        count[length] += 1
    first_code = [0] * 33
    start = 0
    for length in range(32, 0, -1):
        first_code[length] = start
        following = start + count[length]
        assert following % 2 == 0 if length > 1 else following <= 2, "no canonical code"
        start = following // 2
    codes = [0] * len(lengths)
    for symbol, length in enumerate(lengths):
        if length:
            codes[symbol] = first_code[length]
            first_code[length] += 1
    return codes


def length_runs(lengths):
    """The small symbols of the length table: a literal is the length + 1, a
    single repeat a literal again, longer repeats the run token 0 with a value."""
    items = []
    previous, repeats = None, 0

    def flush():
        if repeats == 1:
            items.append((previous + 1, None))
        elif repeats >= 2:
            items.append((0, repeats - 2))

    for length in lengths:
        if length == previous:
            repeats += 1
            continue
        flush()
        items.append((length + 1, None))
        previous, repeats = length, 0
    flush()
    return items


def encode(source):
    histogram = [0] * NUM_CODES
    for byte in source:
        histogram[byte] += 1
    lengths = limited_lengths(histogram, MAX_BITS)
    codes = canonical_codes(lengths)

    items = length_runs(lengths)
    small_histogram = [0] * SMALL_CODES
    for symbol, _ in items:
        small_histogram[symbol] += 1
    small_lengths = limited_lengths(small_histogram, SMALL_MAX_BITS)
    small_codes = canonical_codes(small_lengths)

    out = BitWriter()
    used = [symbol for symbol in range(1, SMALL_CODES) if small_lengths[symbol]]
    first = min(min(used, default=31), 8)
    last = max(used, default=0)
    out.write(small_lengths[0], 3)
    out.write(first - 1, 3)
    for symbol in range(first, last + 1):
        out.write(small_lengths[symbol], 3)
    out.write(7, 3)

    run_bits = (NUM_CODES - 9).bit_length()
    for symbol, value in items:
        out.write(small_codes[symbol], small_lengths[symbol])
        if symbol == 0:
            if value < 7:
                out.write(value, 3)
            else:
                out.write(7, 3)
                out.write(value - 7, run_bits)

    for byte in source:
        out.write(codes[byte], lengths[byte])
    return out.to_bytes(), max(lengths, default=0)


def main():
    with open(sys.argv[1], 'rb') as f:
        source = f.read()
    coded, longest = encode(source)
    with open(sys.argv[2], 'wb') as f:
        f.write(coded)
    print(longest)


if __name__ == '__main__':
    main()
