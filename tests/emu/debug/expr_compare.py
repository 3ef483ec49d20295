#!/usr/bin/env python3
"""Random expressions, written once for expr_eval and once as C over uint64_t
(every subexpression cast), compiled by cc: both must print the same values.

    usage: expr_compare.py EXPR_EVAL [COUNT] [SEED]
"""
import os
import random
import subprocess
import sys
import tempfile

# operator: (precedence in the expression language, smaller binds tighter)
BINARY = {
    '*': 3, '/': 3, '%': 3, '+': 4, '-': 4, '<<': 5, '>>': 5,
    '<': 6, '<=': 6, '>': 6, '>=': 6, '==': 7, '!=': 7,
    '&': 8, '^': 9, '|': 10, '&&': 11, '||': 12,
}
UNARY = ['-', '~', '!']
LEAF = 0


def number(rng):
    """A constant of some width, as (language text, C text, value)."""
    bits = rng.choice([1, 2, 4, 8, 16, 32, 64])
    value = rng.getrandbits(bits)
    return value


def build(rng, depth):
    """A tree: ('n', value) | ('u', op, child) | ('b', op, left, right)."""
    if depth == 0 or rng.random() < 0.2:
        return ('n', number(rng))
    if rng.random() < 0.15:
        child = build(rng, depth - 1)
        # never one unary operator directly on another
        while child[0] == 'u':
            child = build(rng, depth - 1)
        return ('u', rng.choice(UNARY), child)
    op = rng.choice(list(BINARY))
    left = build(rng, depth - 1)
    if op in ('/', '%'):
        right = ('n', rng.getrandbits(rng.choice([2, 8, 32, 64])) or 1)
    elif op in ('<<', '>>'):
        right = ('n', rng.randrange(64))
    else:
        right = build(rng, depth - 1)
    return ('b', op, left, right)


def precedence(node):
    if node[0] == 'n':
        return LEAF
    if node[0] == 'u':
        return 2
    return BINARY[node[1]]


def language(node, rng):
    """The expression language's text, with only the parentheses it needs
    (and now and then one more)."""
    kind = node[0]
    if kind == 'n':
        return '0x%x' % node[1]
    if kind == 'u':
        child = node[2]
        text = language(child, rng)
        if child[0] != 'n':
            text = '(' + text + ')'
        return node[1] + text
    op, left, right = node[1], node[2], node[3]
    mine = BINARY[op]
    ltext = language(left, rng)
    rtext = language(right, rng)
    if precedence(left) > mine or (left[0] != 'n' and rng.random() < 0.1):
        ltext = '(' + ltext + ')'
    if precedence(right) >= mine or (right[0] != 'n' and rng.random() < 0.1):
        rtext = '(' + rtext + ')'
    return '%s %s %s' % (ltext, op, rtext)


def c_text(node):
    kind = node[0]
    if kind == 'n':
        return '((uint64_t)0x%xULL)' % node[1]
    if kind == 'u':
        return '((uint64_t)(%s%s))' % (node[1], c_text(node[2]))
    return '((uint64_t)(%s %s %s))' % (c_text(node[2]), node[1], c_text(node[3]))


def main():
    tool = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 121)
    trees = [build(rng, rng.randint(1, 6)) for _ in range(count)]
    texts = [language(tree, rng) for tree in trees]

    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'values.c')
        with open(source, 'w') as out:
            out.write('#include <inttypes.h>\n#include <stdint.h>\n#include <stdio.h>\n')
            chunk = 500
            for start in range(0, count, chunk):
                out.write('static void part%d(void)\n{\n' % start)
                for tree in trees[start:start + chunk]:
                    out.write('\tprintf("%%" PRIx64 "\\n", %s);\n' % c_text(tree))
                out.write('}\n')
            out.write('int main(void)\n{\n')
            for start in range(0, count, chunk):
                out.write('\tpart%d();\n' % start)
            out.write('\treturn 0;\n}\n')
        program = os.path.join(work, 'values')
        subprocess.run(['cc', '-O0', '-w', '-o', program, source], check=True)
        expected = subprocess.run([program], check=True, capture_output=True, text=True).stdout.split('\n')
        got = subprocess.run([tool], input='\n'.join(texts) + '\n', check=True,
                             capture_output=True, text=True).stdout.split('\n')

    failures = 0
    for index, text in enumerate(texts):
        if index >= len(got) or got[index] != expected[index]:
            failures += 1
            if failures <= 10:
                print('mismatch: %s\n  expr_eval %s\n  C         %s' % (
                    text, got[index] if index < len(got) else '<none>', expected[index]))
    print('%d of %d values agree' % (count - failures, count))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
