#!/usr/bin/env python3
"""Fails on a host file-system call in src/ other than through the program's
file layer (osd_file, util::core_file, emu_file and replacing_file), which
never waits on a FIFO, refuses what is no regular file and removes only what
it made. A call is found through any spelling: qualified or not, through a
namespace alias or a using-directive, taken as a pointer or named in a
macro. Third-party code and the stand-in for the renderer's library are not
looked at; each call site left elsewhere is in ALLOWED, by its file and its
line's text, with the reason it stays.
  check-file-opens.py [SOURCE_DIR]"""
import collections
import os
import re
import sys

# the file layer itself, and code that is not the program's own
EXEMPT = (
    'src/osd/modules/file/',
    'src/lib/util/corefile.',
    'src/emu/machine/fileio.',
    'src/emu/machine/replacefile.',
    'src/osd/modules/render/bgfxgl/',
)

# (file, the call's line as written, blanks at its ends dropped) -> why it
# stays; a line twice in a file is two sites, allowed once each
ALLOWED = {
    ('src/frontend/main.cpp', 'const int held = ::open("/dev/null", O_RDONLY);'):
        'holds a closed standard stream open on /dev/null before anything else runs',
    ('src/frontend/luaengine_file.cpp', 'const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);'):
        'probes the descriptor reserve on /dev/null where /proc/self/fd cannot be listed; no name of a user',
    ('src/frontend/luaengine_file.cpp', 'DIR *const listing = ::opendir("/proc/self/fd");'):
        'counts the descriptors held in /proc/self/fd; no name of a user',
    ('src/frontend/luaengine_file.cpp', 'const int made = ::mkstemp(name.data());'):
        'os.tmpname: a new file of its own name (O_EXCL, never through a link) in TMPDIR',
    ('src/frontend/luaengine_file.cpp', 'made = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);'):
        'io.tmpfile: a file of no name in TMPDIR, which nothing else can reach',
    ('src/frontend/luaengine_file.cpp', 'made = ::mkostemp(name.data(), O_CLOEXEC);'):
        'io.tmpfile without unnamed files: a new file of its own name in TMPDIR',
    ('src/frontend/luaengine_file.cpp', '::unlink(name.c_str());'):
        'io.tmpfile without unnamed files: the name of the file it just made, removed at once',
    ('src/frontend/luaengine_file.cpp', 'if (s_moved.exchange(false) && !s_start_folder.empty() && (::chdir(s_start_folder.c_str()) != 0))'):
        'goes back to the folder the program started in, which a script moved away from',
    ('src/frontend/luatextchunks.cpp', 'if ((name ? lua_load_text_file(L, name) : luaL_loadfilex(L, nullptr, "t")) != LUA_OK)'):
        'dofile() of the standard input, no file name; named files go through the file layer',
    ('src/lib/luamodules/luasqlite3.cpp', 'const int code = sqlite3_open_v2(path, &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, checked_vfs());'):
        'opens through the checked file system, which refuses what is no regular file before SQLite opens it',
    ('src/lib/luamodules/luasqlite3.cpp', '::unlink(path);'):
        'the empty regular file the failed open just made, and nothing that was there before',
    ('src/osd/modules/netdev/taptun.cpp', 'm_fd = ::open("/dev/net/tun", O_RDWR);'):
        'the TAP clone device, a fixed system node opened for its ioctl',
    ('src/emu/http/http.cpp', 'm_root_fd.reset(::open(m_canonical_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));'):
        'the HTTP root as an O_PATH folder; files below it open by openat, confined to it',
    ('src/emu/http/http.cpp', 'util::unique_fd file(::open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));'):
        'a file below the HTTP root, resolved inside it first, opened without waiting and checked as a regular file',
    ('src/osd/modules/lib/osdlib.cpp', 'void *const module = dlopen(library.c_str(), RTLD_LAZY);'):
        'a shared library the OS layer loads by its system name',
    ('src/emu/media/romload.cpp', 'if (!std::filesystem::remove(folder, err) || (folder == made.folder))'):
        'a folder missing before this run, made for a difference file it then removed; remove() takes only an empty folder',
}

# the host's calls that open, list, make, link, copy, change, remove or
# rename files and folders, move the working folder, or open a database or
# a script by its name
HOST_CALLS = {
    'fopen', 'freopen', 'fdopendir', 'open', 'openat', 'open64', 'creat', 'popen', 'opendir', 'scandir', 'dlopen',
    'unlink', 'unlinkat', 'remove', 'remove_all', 'rmdir', 'rename', 'renameat', 'renameat2',
    'mkdir', 'mkdirat', 'mkfifo', 'mknod', 'symlink', 'symlinkat', 'link', 'linkat', 'truncate', 'resize_file', 'chdir',
    'mkstemp', 'mkostemp', 'mkstemps', 'mkdtemp', 'tmpfile', 'tmpnam', 'tempnam',
    'copy', 'copy_file', 'copy_symlink', 'create_directory', 'create_directories', 'create_symlink',
    'create_directory_symlink', 'create_hard_link', 'directory_iterator', 'recursive_directory_iterator',
    'sqlite3_open', 'sqlite3_open_v2', 'sqlite3_open16', 'luaL_loadfile', 'luaL_loadfilex', 'luaL_dofile',
}
CALL = re.compile(r'\b(' + '|'.join(sorted(HOST_CALLS, key=len, reverse=True)) + r')\b')
STREAMS = re.compile(r'(?<![\w:])((?:std::)?(?:basic_)?w?(?:i|o)?fstream|(?:std::)?(?:basic_)?w?filebuf)\b')
QUALIFIER = re.compile(r'((?:\w*::)*)$')
FILESYSTEM = 'std::filesystem::'
# std::copy is the algorithm (std::remove is one too, with more than one argument)
ALGORITHMS = {'copy'}
# unqualified, these are as often a class's own members: the host's only
# with as many arguments as the host's takes
MEMBER_WORDS = {'open': None, 'remove': None, 'rename': None, 'copy': None, 'link': None, 'truncate': 2}
# words after which a name and '(' are a call, not a declaration
CALL_WORDS = {'return', 'co_return', 'throw', 'else', 'do', 'case', 'not', 'and', 'or'}
ALIAS = re.compile(r'\bnamespace\s+(\w+)\s*=\s*(?:::)?std::filesystem\s*;')
USING_FILESYSTEM = re.compile(r'\busing\s+namespace\s+(?:::)?std::filesystem\s*;')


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


def argument_count(text, start):
    """The number of arguments of the call whose '(' is at start."""
    depth, count, empty = 0, 1, True
    for c in text[start:]:
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif c == ',' and depth == 1:
            count += 1
        elif depth >= 1 and not c.isspace():
            empty = False
    return count


def host_use(text, line_start, match, scope, in_macro):
    """The spelling of the host's function the match is, or None for a
    member, another namespace's function, a declaration or an algorithm."""
    name = match.group(1)
    before = text[line_start:match.start()]
    qualifier = QUALIFIER.search(before).group(1)
    rest = before[:len(before) - len(qualifier)].rstrip()
    if rest.endswith(('.', '->')) or qualifier not in scope.qualifiers:
        return None
    if qualifier == 'std::' and name in ALGORITHMS:
        return None
    after = text[match.end():]
    paren = match.end() + len(after) - len(after.lstrip(' \t'))
    called = text.startswith('(', paren)
    if qualifier:
        # a qualified name is the host's, called or taken (a pointer, a macro)
        if called and name == 'remove' and qualifier not in scope.filesystem and argument_count(text, paren) != 1:
            return None
        return qualifier + name + ('(' if called else '')
    if not called:
        # named in a macro, or taken as a pointer
        if in_macro or (rest.endswith('&') and name not in MEMBER_WORDS):
            return name
        return None
    if name in MEMBER_WORDS and not (scope.using_filesystem and name in ('remove', 'rename', 'copy')):
        wanted = MEMBER_WORDS[name]
        if wanted is None or argument_count(text, paren) != wanted:
            return None
    last = re.search(r'(\w+)\s*[*&]*$', rest)
    if last and last.group(1) not in CALL_WORDS and not rest.lstrip().startswith('#'):
        return None
    return name + '('


class Scope:
    """The qualifiers under which a file reaches the host's functions."""
    def __init__(self, text):
        aliases = {alias + '::' for alias in ALIAS.findall(text)}
        self.filesystem = {FILESYSTEM, '::' + FILESYSTEM} | aliases
        self.qualifiers = {'', '::', 'std::'} | self.filesystem
        self.using_filesystem = bool(USING_FILESYSTEM.search(text))


def uses(path):
    """(line number, line as written, spellings found) for each line that
    reaches the host"""
    with open(path, encoding='utf-8', errors='replace') as f:
        written = f.read()
    # most files name none of them, not even in a comment
    if not CALL.search(written) and not STREAMS.search(written):
        return []
    text = strip(written)
    scope = Scope(text)
    lines = written.split('\n')
    found = []
    line_start = 0
    in_macro = False
    for number, line in enumerate(text.split('\n'), 1):
        in_macro = in_macro or line.lstrip().startswith('#define')
        spellings = [] if line.lstrip().startswith('#include') else [match.group(1) for match in STREAMS.finditer(line)]
        for match in CALL.finditer(text, line_start, line_start + len(line)):
            use = host_use(text, line_start, match, scope, in_macro)
            if use:
                spellings.append(use)
        if spellings:
            found.append((number, lines[number - 1].strip(), spellings))
        in_macro = in_macro and line.rstrip().endswith('\\')
        line_start += len(line) + 1
    return found


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    problems = []
    left = collections.Counter(ALLOWED.keys())
    for folder, _, names in os.walk(os.path.join(root, 'src')):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h', '.hpp', '.c', '.ipp')):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            if path.startswith(EXEMPT):
                continue
            for number, line, spellings in uses(os.path.join(root, path)):
                if left[(path, line)] > 0:
                    left[(path, line)] -= 1
                    continue
                problems.extend('%s:%d: %s' % (path, number, use) for use in spellings)
    for key in sorted(key for key, count in left.items() if count > 0):
        problems.append('%s: %r is allowed but no longer found; take it off the list' % key)
    for problem in problems:
        print(problem)
    if problems:
        print('open, list, make, remove and rename host files through the file layer (osd_file, util::core_file, '
              'emu_file, replacing_file), which never waits on a FIFO and refuses what is no regular file; a call '
              'that must stay goes into ALLOWED by its line, with its reason')
        return 1
    print('no host file is opened around the file layer')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
