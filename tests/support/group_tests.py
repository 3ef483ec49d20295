#!/usr/bin/env python3
# Lists a test program's tests and writes the CTest commands that run them in
# groups, one process a group: under the sanitizers a program takes a quarter
# of a second to start and to scan for leaks at exit, more than most of its
# tests take, so a process a test spent a third of the run starting up.
#
#   group_tests.py PROGRAM OUTPUT COSTS WORKDIR [ENV...]
#
# COSTS holds "Suite.name seconds" lines (the seconds a test takes in the
# sanitizer build; a name this program does not have is passed over). A test
# of GROUP_ALONE seconds or more runs alone, under its own name;
# the others fill groups in listing order up to GROUP_SECONDS, counting the
# tests not named at UNNAMED_SECONDS each, under the name PROGRAM:N. Each
# group carries its seconds as its cost, so that `ctest -j` starts the
# longest first. ENV entries are NAME=VALUE (set) or NAME=set:VALUE (set for
# the run, CTest's environment modification).
import os
import subprocess
import sys

GROUP_SECONDS = 6.0
GROUP_ALONE = 5.0
UNNAMED_SECONDS = 0.1
GROUP_MOST = 64


def listed_tests(program):
    out = subprocess.run([program, '--gtest_list_tests'], capture_output=True, text=True, check=True).stdout
    tests = []
    suite = None
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(' '):
            # a suite's line ends with its dot; the framework's own lines do not
            head = line.split('#')[0].strip()
            suite = head if head.endswith('.') else None
            continue
        if suite is None:
            continue
        name = line.split('#')[0].strip()
        # tests the framework would not run unasked stay out, as before
        if suite.startswith('DISABLED_') or name.startswith('DISABLED_') or '/DISABLED_' in suite:
            continue
        tests.append(suite + name)
    return tests


def read_costs(path):
    costs = {}
    with open(path) as f:
        for line in f:
            fields = line.split('#')[0].split()
            if len(fields) == 2:
                costs[fields[0]] = float(fields[1])
    return costs


def bracket(text):
    return '[==[' + text + ']==]'


def main():
    program, output, costs_path, workdir = sys.argv[1:5]
    env = []
    modification = []
    for entry in sys.argv[5:]:
        name, value = entry.split('=', 1)
        if value.startswith('set:'):
            modification.append(entry)
        else:
            env.append(entry)
    costs = read_costs(costs_path)
    stem = program.rsplit('/', 1)[-1]

    groups = []     # (ctest name, [tests], seconds)
    current = []
    seconds = 0.0
    for test in listed_tests(program):
        cost = costs.get(test, UNNAMED_SECONDS)
        if cost >= GROUP_ALONE:
            groups.append((test, [test], cost))
            continue
        if current and (seconds + cost > GROUP_SECONDS or len(current) == GROUP_MOST):
            groups.append((None, current, seconds))
            current, seconds = [], 0.0
        current.append(test)
        seconds += cost
    if current:
        groups.append((None, current, seconds))

    lines = []
    number = 0
    for name, tests, cost in groups:
        if name is None:
            number += 1
            name = f'{stem}:{number}'
        lines.append(f'add_test({bracket(name)} {bracket(program)} {bracket("--gtest_filter=" + ":".join(tests))})')
        properties = [f'WORKING_DIRECTORY {bracket(workdir)}', f'COST {cost:.1f}']
        if env:
            properties.append('ENVIRONMENT ' + bracket(';'.join(env)))
        if modification:
            properties.append('ENVIRONMENT_MODIFICATION ' + bracket(';'.join(modification)))
        if len(tests) == 1:
            properties.append('SKIP_REGULAR_EXPRESSION ' + bracket(r'\[  SKIPPED \]'))
        lines.append(f'set_tests_properties({bracket(name)} PROPERTIES {" ".join(properties)})')
    with open(output + '.new', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    # replaced whole, so that a CTest run started meanwhile reads one list or the other
    os.replace(output + '.new', output)


if __name__ == '__main__':
    main()
