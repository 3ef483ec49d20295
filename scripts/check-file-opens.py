#!/usr/bin/env python3
"""Fails on a host file opened, listed, removed or renamed in src/ other than
through the program's file layer (osd_file, util::core_file, emu_file and
replacing_file), which never waits on a FIFO, refuses what is no regular
file and removes only what it made. Third-party code and the stand-in for
the renderer's library are not looked at; each use left elsewhere is in
ALLOWED with the reason it stays.
  check-file-opens.py [SOURCE_DIR]"""
import os
import re
import sys

# the file layer itself, and code that is not the program's own
EXEMPT = (
    'src/osd/modules/file/',
    'src/lib/util/corefile.',
    'src/emu/machine/fileio.',
    'src/emu/machine/replacefile.',
    'src/lib/luamodules/',
    'src/osd/modules/render/bgfxgl/',
)

# (file, text of the call) -> why it stays
ALLOWED = {
    ('src/frontend/main.cpp', '::open('): 'holds a closed standard stream open on /dev/null before anything else runs',
    ('src/frontend/luaengine_file.cpp', '::open('): 'probes the descriptor reserve on /dev/null; no name of a user',
    ('src/frontend/luaengine_file.cpp', '::opendir('): 'counts the descriptors held in /proc/self/fd; no name of a user',
    ('src/frontend/luaengine_file.cpp', '::unlink('): 'io.tmpfile without unnamed files: the name of the file it just made, removed at once',
    ('src/osd/modules/netdev/taptun.cpp', '::open('): 'the TAP clone device, a fixed system node opened for its ioctl',
    ('src/emu/http/http.cpp', '::open('): 'the HTTP root as an O_PATH folder; files below it open by openat, confined to it',
}

STREAMS = re.compile(r'\bstd::(?:i|o)?fstream\b')
CALL = re.compile(r'\b(fopen|open|openat|opendir|fdopendir|unlink|unlinkat|remove|remove_all|rename|renameat|renameat2)\s*\(')
QUALIFIER = re.compile(r'((?:\w*::)*)$')
# a call of the host's function, not a member or another namespace's
HOST_QUALIFIERS = ('', '::', 'std::', 'std::filesystem::')
# words after which a name and '(' are a call, not a declaration
CALL_WORDS = {'return', 'co_return', 'throw', 'else', 'do', 'case', 'not', 'and', 'or'}


def strip(text):
    """The text with comments, string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def one_argument(text, start):
    """Whether the call whose '(' is at start has a single argument."""
    depth = 0
    for c in text[start:]:
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                return True
        elif c == ',' and depth == 1:
            return False
    return True


def host_call(text, line_start, match):
    """The name of the host call the match is, or None for a member, another
    namespace's function, a declaration or the remove algorithm."""
    name = match.group(1)
    before = text[line_start:match.start()]
    qualifier = QUALIFIER.search(before).group(1)
    rest = before[:len(before) - len(qualifier)].rstrip()
    if rest.endswith(('.', '->')) or qualifier not in HOST_QUALIFIERS:
        return None
    # unqualified, these are as often a class's own members
    if name in ('open', 'remove', 'rename') and not qualifier:
        return None
    if not qualifier:
        last = re.search(r'(\w+)\s*[*&]*$', rest)
        if last and last.group(1) not in CALL_WORDS:
            return None
    if name == 'remove' and qualifier != 'std::filesystem::' and not one_argument(text, match.end() - 1):
        return None
    return qualifier + name + '('


def uses(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = strip(f.read())
    found = []
    line_start = 0
    for number, line in enumerate(text.split('\n'), 1):
        for match in STREAMS.finditer(line):
            found.append((number, match.group(0)))
        for match in CALL.finditer(text, line_start, line_start + len(line)):
            call = host_call(text, line_start, match)
            if call:
                found.append((number, call))
        line_start += len(line) + 1
    return found


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    problems = []
    seen = set()
    for folder, _, names in os.walk(os.path.join(root, 'src')):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h', '.hpp', '.c', '.ipp')):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            if path.startswith(EXEMPT):
                continue
            for number, call in uses(os.path.join(root, path)):
                if (path, call) in ALLOWED:
                    seen.add((path, call))
                    continue
                problems.append('%s:%d: %s' % (path, number, call))
    for key in sorted(set(ALLOWED) - seen):
        problems.append('%s: %s is allowed but no longer used; take it off the list' % key)
    for problem in problems:
        print(problem)
    if problems:
        print('open, list, remove and rename host files through the file layer (osd_file, util::core_file, '
              'emu_file, replacing_file), which never waits on a FIFO and refuses what is no regular file')
        return 1
    print('no host file is opened around the file layer')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
