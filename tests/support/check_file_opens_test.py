#!/usr/bin/env python3
"""The tree check of host file-system calls, run on a small tree of its own:
each call outside the file layer is named by file and line whatever its
spelling (qualified or not, through a namespace alias or a using-directive,
taken as a pointer, named in a macro), in the Lua modules too and at a
second site of a file with an allowed one; and what only looks like one (a
member, another namespace's function, the algorithms, a declaration, a
comment or a string, the file layer itself, an allowed site) is not.
  check_file_opens_test.py CHECK_SCRIPT"""
import importlib.util
import os
import subprocess
import sys
import tempfile

# each line that must be named, with what is named
CAUGHT = (
    ('std::FILE *f = std::fopen(name, "r");', 'std::fopen('),
    ('FILE *g = fopen(name, "w");', 'fopen('),
    ('std::ifstream in(path);', 'std::ifstream'),
    ('std::ofstream out(path);', 'std::ofstream'),
    ('using std::ifstream;', 'std::ifstream'),
    ('ifstream plain(path);', 'ifstream'),
    ('int fd = ::open(path, O_RDONLY);', '::open('),
    ('DIR *d = opendir(path);', 'opendir('),
    ('std::remove(path.c_str());', 'std::remove('),
    ('unlink(path);', 'unlink('),
    ('std::rename(from, to);', 'std::rename('),
    ('std::filesystem::remove(path, error);', 'std::filesystem::remove('),
    ('if (::rename(a, b) != 0) return;', '::rename('),
    ('fs::remove(path);', 'fs::remove('),
    ('fs::copy_file(from, to);', 'fs::copy_file('),
    ('std::filesystem::create_directories(path);', 'std::filesystem::create_directories('),
    ('for (auto &e : fs::directory_iterator(path)) { }', 'fs::directory_iterator('),
    ('freopen(name, "r", stdin);', 'freopen('),
    ('FILE *p = popen(command, "r");', 'popen('),
    ('int c = creat(path, 0644);', 'creat('),
    ('truncate(path, 0);', 'truncate('),
    ('::rmdir(path);', '::rmdir('),
    ('symlink(target, path);', 'symlink('),
    ('int t = mkstemp(name);', 'mkstemp('),
    ('FILE *s = std::tmpfile();', 'std::tmpfile('),
    ('sqlite3_open(path, &db);', 'sqlite3_open('),
    ('if (luaL_loadfile(L, path) != 0) return;', 'luaL_loadfile('),
    ('#define HOST_OPEN fopen', 'fopen'),
    ('auto opener = &::open;', '::open'),
    ('auto reader = &fopen;', 'fopen'),
)
# what the file holds besides, naming nothing
CAUGHT_SETTING = 'namespace fs = std::filesystem;'
# lines that only look like one
PASSED = (
    '(void)osd_file::remove(path);',
    'list.remove(item);',
    'm_phr->remove();',
    'remove(item);',
    'text.erase(std::remove(text.begin(), text.end(), c), text.end());',
    'std::copy(a.begin(), a.end(), b.begin());',
    'copy(a, b);',
    'm_file.truncate(offset);',
    'truncate(offset);',
    'link(a, b);',
    '// std::fopen(name, "r") is not used here',
    'const char *s = "int rename(const char *oldname, const char *newname)";',
    'void remove(void *object);',
    'bool open(const std::string &path);',
    'osd_file::error const err = util::core_file::open(path, OPEN_FLAG_READ, file);',
    'static error rename(const std::string &from, const std::string &to);',
    'util::ifstream_like reader(path);',
    '#include <fstream>',
    'bool linked = is_link(path);',
)
# a site of a file that has allowed ones, and a Lua module's, both named
SECOND_SITE = ('src/frontend/main.cpp', 'const int fd = ::open(name, O_RDONLY);', '::open(')
MODULE_SITE = ('src/lib/luamodules/luaexample.cpp', 'FILE *m = fopen(name, "r");', 'fopen(')


def allowed(check):
    """the check's own list of the sites it allows"""
    spec = importlib.util.spec_from_file_location('check_file_opens', check)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return sorted(module.ALLOWED)


def run(check, root):
    proc = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


def write(root, path, lines, mode='w'):
    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(root, path), mode) as f:
        f.write('\n'.join(lines) + '\n')


def main(argv):
    check = os.path.abspath(argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix='file_opens') as root:
        write(root, 'src/osd/modules/file/posixfile.cpp', ['int fd = ::open(path, O_RDONLY);'])
        write(root, 'src/emu/clean.cpp', PASSED)
        # the allowed sites, each in its file, pass; an allowed site gone is said
        sites = allowed(check)
        for path, line in sites:
            write(root, path, ['\t' + line], 'a')
        status, output = run(check, root)
        if status != 0:
            failures.append('a tree of look-alikes, the file layer and the allowed sites is refused: %s' % output)
        kept = os.path.join(root, sites[0][0])
        text = open(kept).read()
        write(root, sites[0][0], [line for line in text.splitlines() if line.strip() != sites[0][1]])
        status, output = run(check, root)
        if status == 0 or 'is allowed but no longer found' not in output:
            failures.append('an allowed site gone passes: %s' % output)
        write(root, sites[0][0], text.splitlines())

        write(root, 'src/emu/direct.cpp', [CAUGHT_SETTING] + [line for line, _ in CAUGHT])
        for path, line, _ in (SECOND_SITE, MODULE_SITE):
            write(root, path, [line], 'a')
        status, output = run(check, root)
        if status == 0:
            failures.append('direct uses pass: %s' % output)
        named = [line for line in output.splitlines() if line.startswith('src/')]
        expected = ['src/emu/direct.cpp:%d: %s' % (number, call) for number, (_, call) in enumerate(CAUGHT, 2)]
        for path, line, call in (SECOND_SITE, MODULE_SITE):
            number = open(os.path.join(root, path)).read().splitlines().index(line) + 1
            expected.append('%s:%d: %s' % (path, number, call))
        if sorted(named) != sorted(expected):
            failures.append('named %s, not %s' % (sorted(set(named) - set(expected)) or named,
                                                  sorted(set(expected) - set(named)) or expected))
    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('the check names each direct use and nothing else')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
