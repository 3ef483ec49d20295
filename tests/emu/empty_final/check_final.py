"""The empty system's final snapshot: the run exits 0 and leaves
___empty/final.png, a 640 x 480 PNG that pngcheck accepts, with the texts
that name the program and the system."""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    program, version = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="empty_final") as snapdir:
        run = subprocess.run([program, snapdir, "0", "5"], capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            failures.append("exit code %d: %s" % (run.returncode, run.stderr))
        final = os.path.join(snapdir, "___empty", "final.png")
        if not os.path.exists(final):
            failures.append("no ___empty/final.png")
        else:
            with open(final, "rb") as f:
                header = f.read(24)
            size = (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big"))
            if size != (640, 480):
                failures.append("size %r" % (size,))
            if shutil.which("pngcheck"):
                check = subprocess.run(["pngcheck", "-t", final], capture_output=True, text=True)
                if check.returncode != 0:
                    failures.append("pngcheck: " + check.stdout)
                for text in ("Software:\n    VEXO " + version + "\n", "System:\n    Vexo No Driver Loaded\n"):
                    if text not in check.stdout:
                        failures.append("pngcheck shows no %r in %r" % (text, check.stdout))
    for failure in failures:
        print("empty system final snapshot:", failure)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
