#!/usr/bin/env python3
"""The selector's ranking, from its description alone.

Reads JSON from standard input: a list of cases, each {"key": text,
"entries": [text, ...]}. Prints one line for each case: the indices of the
entries listed, closest first, separated by spaces. Texts are compared in canonical decomposition
with case folding; the distance is Jaro-Winkler, 0 for equal texts and 1 for
texts with nothing in common, and only the 200 closest entries with a
distance below 1 are listed, equal distances in list order.

With the argument "forms" it prints, for each text of a JSON list, a line
of the normalised form's code points in decimal instead.
"""
import json
import sys
import unicodedata

LIMIT = 200


def form(text):
    return unicodedata.normalize('NFD', text).casefold()


def distance(lhs, rhs):
    longer, shorter = (lhs, rhs) if len(lhs) >= len(rhs) else (rhs, lhs)
    if not shorter:
        return 1.0
    window = 0 if len(longer) < 2 else len(longer) // 2 - 1
    longer_matched = [False] * len(longer)
    shorter_matched = [False] * len(shorter)
    matches = 0
    for i, c in enumerate(shorter):
        for k in range(max(0, i - window), min(len(longer) - 1, i + window) + 1):
            if not longer_matched[k] and longer[k] == c:
                longer_matched[k] = shorter_matched[i] = True
                matches += 1
                break
    if not matches:
        return 1.0
    a = [c for c, hit in zip(shorter, shorter_matched) if hit]
    b = [c for c, hit in zip(longer, longer_matched) if hit]
    transpositions = sum(1 for x, y in zip(a, b) if x != y)
    prefix = 0
    while prefix < min(4, len(shorter)) and lhs[prefix] == rhs[prefix]:
        prefix += 1
    m = float(matches)
    t = float(transpositions)
    jaro = ((m - 0.5 * t) / m + (m / float(len(lhs)) + m / float(len(rhs)))) / 3.0
    if jaro < 0.7:
        return 1.0 - jaro
    return 1.0 - (float(prefix) * 0.1 * (1.0 - jaro) + jaro)


def rank(key, entries):
    key = form(key)
    scored = [(distance(key, form(e)), i) for i, e in enumerate(entries)]
    listed = sorted((s for s in scored if s[0] < 1.0), key=lambda s: s[0])  # stable: list order among equals
    return [i for _, i in listed[:LIMIT]]


def main():
    data = json.load(sys.stdin)
    if len(sys.argv) > 1 and sys.argv[1] == 'forms':
        lines = [[ord(c) for c in form(t)] for t in data]
    else:
        lines = [rank(case['key'], case['entries']) for case in data]
    for line in lines:
        print(' '.join(str(n) for n in line))


if __name__ == '__main__':
    main()
