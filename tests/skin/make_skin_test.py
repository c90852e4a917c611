#!/usr/bin/python3
"""Regenerates the artwork with resources/make_skin.py into a temporary folder
and checks that it gives the committed files, byte for byte: resources/art/
(compiled into the plug-in) and resources/preview/, with no file missing or
extra on either side.

  make_skin_test.py SOURCE_DIR
Exit 0 when everything matches, 77 when Pillow is not installed, 1 otherwise.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    resources = os.path.join(os.path.abspath(source), "resources")
    try:
        import PIL  # noqa: F401  (make_skin.py needs it)
    except ImportError:
        print("make_skin_test: Pillow is not installed (Debian package python3-pil): skipped")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="make_skin_test_") as out:
        run = subprocess.run([sys.executable, os.path.join(resources, "make_skin.py"), "--out", out],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            failures.append("make_skin.py exited with %d:\n%s" % (run.returncode, run.stdout))
        for folder in ("art", "preview"):
            committed = os.path.join(resources, folder)
            made = os.path.join(out, folder)
            names = sorted(set(os.listdir(committed)) | set(os.listdir(made) if os.path.isdir(made) else []))
            for name in names:
                a, b = os.path.join(committed, name), os.path.join(made, name)
                if not os.path.exists(b):
                    failures.append("%s/%s: in resources/, but make_skin.py does not write it" % (folder, name))
                elif not os.path.exists(a):
                    failures.append("%s/%s: written by make_skin.py, but missing from resources/" % (folder, name))
                elif not filecmp.cmp(a, b, shallow=False):
                    failures.append("%s/%s: differs from what make_skin.py writes" % (folder, name))
    for f in failures:
        print("make_skin_test: " + f)
    if failures:
        print("make_skin_test: run /usr/bin/python3 resources/make_skin.py and commit what it writes, "
              "or mend the script")
        return 1
    print("make_skin_test: %s/art and preview match make_skin.py" % resources)
    return 0


if __name__ == "__main__":
    sys.exit(main())
