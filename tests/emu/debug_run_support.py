"""What the debugger's runs on the ZN test set share: the set coh1002m made
once in a folder of the test's own, the program run headless on it with
"-debug" and a command script, and the end that says every failure.

    main(__doc__, "name", body)

runs body(vexo, work, extra) with the arguments PROGRAM PYTHON MKSET BIOS_DIR
[EXTRA...] taken, the set in work/roms; body returns the failures."""
import os
import shutil
import subprocess
import sys
import tempfile


def headless_env():
    """the environment of a run with no display, window or sound card"""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


# headless and unthrottled, the user's settings neither read nor written
OPTIONS = ["-debug", "-video", "none", "-sound", "none", "-rompath", "roms", "-nothrottle", "-noreadconfig",
           "-skip_gameinfo", "-cfg_directory", "cfg", "-nvram_directory", "nvram"]


def run_coh1002m(vexo, folder, options, timeout=600):
    """the program on coh1002m in folder with the options above and these:
    its status and its output"""
    result = subprocess.run([vexo, "coh1002m"] + OPTIONS + list(options), cwd=folder, env=headless_env(),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return result.returncode, result.stdout.decode(errors="replace")


def main(doc, name, body, most_extra=0):
    args = sys.argv[1:]
    if not 4 <= len(args) <= 4 + most_extra:
        print(doc)
        return 2
    vexo, python, mkset, bios = args[:4]
    vexo = os.path.realpath(vexo)
    work = tempfile.mkdtemp(prefix=name.replace(" ", "_") + "_")
    try:
        made = subprocess.run([python, mkset, vexo, bios, os.path.join(work, "roms"), "coh1002m"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if made.returncode != 0:
            print("FAIL: the set was not made:\n" + made.stdout.decode(errors="replace"))
            return 1
        failures = body(vexo, work, args[4:])
        for failure in failures:
            print("FAIL: " + failure)
        if failures:
            return 1
        print(name + ": ok")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
