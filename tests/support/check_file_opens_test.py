#!/usr/bin/env python3
"""The tree check of host file opens, run on a small tree of its own: each
direct open, listing, removal and rename outside the file layer is named by
file and line, and what only looks like one (a member, another namespace's
function, the remove algorithm, a comment or a string, the file layer
itself, an allowed use) is not.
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
    ('int fd = ::open(path, O_RDONLY);', '::open('),
    ('DIR *d = opendir(path);', 'opendir('),
    ('std::remove(path.c_str());', 'std::remove('),
    ('unlink(path);', 'unlink('),
    ('std::rename(from, to);', 'std::rename('),
    ('std::filesystem::remove(path, error);', 'std::filesystem::remove('),
    ('if (::rename(a, b) != 0) return;', '::rename('),
)
# lines that only look like one
PASSED = (
    '(void)osd_file::remove(path);',
    'list.remove(item);',
    'm_phr->remove();',
    'text.erase(std::remove(text.begin(), text.end(), c), text.end());',
    '// std::fopen(name, "r") is not used here',
    'const char *s = "int rename(const char *oldname, const char *newname)";',
    'void remove(void *object);',
    'bool open(const std::string &path);',
    'osd_file::error const err = util::core_file::open(path, OPEN_FLAG_READ, file);',
    'static error rename(const std::string &from, const std::string &to);',
)




def allowed(check):
    """the check's own list of the uses it allows"""
    spec = importlib.util.spec_from_file_location('check_file_opens', check)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return sorted(module.ALLOWED)


def run(check, root):
    proc = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


def main(argv):
    check = os.path.abspath(argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix='file_opens') as root:
        os.makedirs(os.path.join(root, 'src', 'emu'))
        os.makedirs(os.path.join(root, 'src', 'osd', 'modules', 'file'))
        with open(os.path.join(root, 'src', 'osd', 'modules', 'file', 'posixfile.cpp'), 'w') as f:
            f.write('int fd = ::open(path, O_RDONLY);\n')
        with open(os.path.join(root, 'src', 'emu', 'clean.cpp'), 'w') as f:
            f.write('\n'.join(PASSED) + '\n')
        # the allowed uses, each in its file, pass
        for path, call in allowed(check):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'a') as f:
                f.write('x = %s"/dev/null");\n' % call)
        status, output = run(check, root)
        if status != 0:
            failures.append('a tree of look-alikes and the file layer is refused: %s' % output)

        with open(os.path.join(root, 'src', 'emu', 'direct.cpp'), 'w') as f:
            f.write('\n'.join(line for line, _ in CAUGHT) + '\n')
        status, output = run(check, root)
        if status == 0:
            failures.append('direct uses pass: %s' % output)
        named = [line for line in output.splitlines() if line.startswith('src/')]
        expected = ['src/emu/direct.cpp:%d: %s' % (number, call) for number, (_, call) in enumerate(CAUGHT, 1)]
        if sorted(named) != sorted(expected):
            failures.append('named %s, not %s' % (named, expected))
    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('the check names each direct use and nothing else')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
