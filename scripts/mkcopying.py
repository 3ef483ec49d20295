#!/usr/bin/env python3
"""Writes the about menu's notice lines: the product's own notice, then, for
each Debian package that holds a shared library the program links, the text
of the package's copyright file.

usage: mkcopying.py OUTPUT.cpp NOTICE.txt PROBE

PROBE is a program linked with the same libraries as the real one; its shared
libraries are read with ldd and their packages found with dpkg -S. A library
that no package holds, a package without a readable copyright file, or a
missing ldd or dpkg leaves that library out with a note, never an error.
"""

import os
import subprocess
import sys


def note(text):
    print("mkcopying: " + text, file=sys.stderr)


def linked_libraries(probe):
    """The paths ldd resolves for the program, in its order."""
    try:
        out = subprocess.run(["ldd", probe], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as err:
        note("ldd failed on %s (%s); no library notices" % (probe, err))
        return []
    paths = []
    for line in out.splitlines():
        line = line.strip()
        # "libz.so.1 => /lib/x86_64-linux-gnu/libz.so.1 (0x...)" or "/lib64/ld-linux-x86-64.so.2 (0x...)"
        if "=>" in line:
            line = line.split("=>", 1)[1].strip()
        path = line.split(" (", 1)[0].strip()
        if path.startswith("/") and path not in paths:
            paths.append(path)
    return paths


def candidates(path):
    """The names dpkg may know a file by: as given, resolved, and across the
    merged /usr."""
    seen = []
    for p in (path, os.path.realpath(path)):
        for q in (p, p[4:] if p.startswith("/usr/") else "/usr" + p):
            if q not in seen:
                seen.append(q)
    return seen


def packages_of(paths):
    """The package holding each path, by one dpkg -S over every name a path
    may be known by; None where no package holds it."""
    names = {path: candidates(path) for path in paths}
    queried = sorted({name for forms in names.values() for name in forms})
    if not queried:
        return {}
    try:
        # an exit status of 1 only says that some names are not known
        out = subprocess.run(["dpkg", "-S"] + queried, capture_output=True, text=True).stdout
    except OSError as err:
        note("dpkg not available (%s)" % err)
        return {path: None for path in paths}
    owner = {}
    for line in out.splitlines():
        # "libz1:amd64: /lib/x86_64-linux-gnu/libz.so.1"; diversions read otherwise
        if ": " not in line or line.startswith("diversion "):
            continue
        packages, _, name = line.rpartition(": ")
        owner.setdefault(name.strip(), packages.split(",")[0].strip().split(":", 1)[0])
    return {path: next((owner[name] for name in forms if name in owner), None) for path, forms in names.items()}


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def c_string(line):
    out = ['"']
    for byte in line.encode("utf-8"):
        ch = chr(byte)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif byte < 0x20 or byte == 0x7F:
            # three octal digits, so that no following digit joins the escape
            out.append("\\%03o" % byte)
        elif ch == "?":
            # keeps "??" sequences from reading as trigraphs in older modes
            out.append("\\?")
        else:
            out.append(ch if byte < 0x80 else "\\%03o" % byte)
    out.append('"')
    return "".join(out)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    output, notice, probe = argv[1:]

    lines = read_lines(notice)
    while lines and lines[-1] == "":
        lines.pop()

    packages = []
    libraries = linked_libraries(probe)
    owners = packages_of(libraries)
    for path in libraries:
        package = owners[path]
        if package is None:
            note("no package holds %s; left out" % path)
        elif package not in packages:
            packages.append(package)

    # packages sharing one copyright file (a documentation folder linked to
    # another's) show it once, under all their names
    notices = {}
    for package in packages:
        copyright_file = "/usr/share/doc/%s/copyright" % package
        try:
            text = read_lines(copyright_file)
        except OSError as err:
            note("%s: %s; left out" % (copyright_file, err.strerror))
            continue
        key = os.path.realpath(copyright_file)
        if key in notices:
            notices[key][0].append(package)
        else:
            notices[key] = ([package], text)
    for names, text in notices.values():
        while text and text[-1] == "":
            text.pop()
        lines += ["", "", ", ".join(names), ""] + text

    body = "".join("\t%s,\n" % c_string(line) for line in lines)
    source = ("// Made by scripts/mkcopying.py from the product's notice and the copyright\n"
              "// files of the packages whose libraries the program links.\n"
              "namespace ui {\n\n"
              "extern const char *const copying_text[];\n"
              "const char *const copying_text[] = {\n"
              "%s\tnullptr\n"
              "};\n\n"
              "} // namespace ui\n") % body

    # rewritten only when it changes, so that a relink does not recompile it
    try:
        with open(output, "r", encoding="utf-8") as f:
            if f.read() == source:
                return 0
    except OSError:
        pass
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
