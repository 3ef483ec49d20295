#!/usr/bin/env python3
"""The UI font list a user should be offered, from fc-list's own listing.

Reads the lines of `fc-list ':fontformat=TrueType' family style` on stdin
("family1,family2:style=style1,style2", values escaped with backslashes)
and prints one font a line as "name<TAB>shown": the line's first family
joined to its first style with "|" (the family alone without a style), shown
as the family, a space and the style. Each name is printed once, ordered by
the shown name ignoring ASCII case, then by the name ignoring case.
"""
import sys


def split_unescaped(text, separator):
    """Splits at separators not preceded by a backslash, dropping the escapes."""
    parts, current, escaped = [], [], False
    for ch in text:
        if escaped:
            current.append(ch)
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch == separator:
            parts.append("".join(current))
            current = []
        else:
            current.append(ch)
    parts.append("".join(current))
    return parts


def first_value(text):
    return split_unescaped(text, ",")[0]


def fonts(lines):
    found = {}
    for line in lines:
        line = line.rstrip("\n")
        if not line:
            continue
        # the family list ends at the first unescaped colon
        fields = []
        current, escaped = [], False
        for ch in line:
            if escaped:
                current.append("\\" + ch)
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == ":" and not fields:
                fields.append("".join(current))
                current = []
            else:
                current.append(ch)
        fields.append("".join(current))
        family = first_value(fields[0])
        style = ""
        if len(fields) > 1 and fields[1].startswith("style="):
            style = first_value(fields[1][len("style="):])
        if style:
            found[family + "|" + style] = family + " " + style
        else:
            found[family] = family
    # bytes.lower() folds ASCII letters only, as the program does
    return sorted(found.items(), key=lambda f: (f[1].encode().lower(), f[0].encode().lower()))


if __name__ == "__main__":
    for name, shown in fonts(sys.stdin):
        print(name + "\t" + shown)
