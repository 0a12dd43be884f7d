#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the check that a released version is made only from its released
tree (cmake/cpack/released_tree.cmake) on small git histories, each a row
of what was committed and what it should say; 77 in a row is "skipped".

    released_tree_test.py CMAKE
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "cmake" / "cpack" / "released_tree.cmake"
SKIPPED = 77
CHANGELOG = "cmake/debian/changelog"


def entry(version, distribution):
    return (f"extremes ({version}) {distribution}; urgency=medium\n\n  * A change.\n\n"
            f" -- the extremes authors <extremes@example.org>  Sat, 26 Dec 2026 09:00:00 +0000\n")


RELEASED = entry("1.1.0", "unstable") + "\n" + entry("1.0.0", "unstable")
DEVELOPMENT = entry("1.2.0~dev", "UNRELEASED") + "\n" + RELEASED
# Each step commits its files (None: leaves them in the work tree), or is
# "clone --depth 1", "copy without git" or "no git on PATH", where the check
# then runs; what the check must say follows its exit status.
CASES = [
    ("an UNRELEASED top entry, whatever changes",
     [{CHANGELOG: DEVELOPMENT}, {"src/a.c": "1"}, {"src/a.c": "2", None: True}], 0,
     "no release to keep"),
    ("a release, nothing since", [{CHANGELOG: RELEASED, "src/a.c": "1"}], 0, "the tree that"),
    ("a release, in the work tree alone",
     [{CHANGELOG: DEVELOPMENT}, {CHANGELOG: RELEASED, None: True}], 1, "no commit releases it"),
    ("a release, its entry UNRELEASED before",
     [{CHANGELOG: entry("1.1.0", "UNRELEASED") + "\n" + entry("1.0.0", "unstable")},
      {"src/a.c": "1"}, {CHANGELOG: RELEASED}], 0),
    ("a release, a file committed since", [{CHANGELOG: RELEASED}, {"src/a.c": "1"}], 1,
     "src/a.c"),
    ("a release, a file changed in the work tree",
     [{CHANGELOG: RELEASED, "src/a.c": "1"}, {"src/a.c": "2", None: True}], 1),
    ("a release, its entry reworded since",
     [{CHANGELOG: RELEASED}, {CHANGELOG: RELEASED.replace("A change", "Another")}], 1),
    ("a release, then the next version opened and a file changed",
     [{CHANGELOG: RELEASED}, {CHANGELOG: DEVELOPMENT}, {"src/a.c": "1"}], 0),
    ("a release, its first line changed since",
     [{CHANGELOG: RELEASED}, {CHANGELOG: RELEASED.replace("urgency=medium", "urgency=high", 1)}],
     1),
    ("a binary rebuild's version, released",
     [{CHANGELOG: entry("1.1.0+b1", "unstable") + "\n" + RELEASED, "src/a.c": "1"}], 0),
    ("a release to a security suite",
     [{CHANGELOG: entry("1.1.1", "bookworm-security") + "\n" + RELEASED}], 0),
    ("a release after a newer one was withdrawn, its line changed",
     [{CHANGELOG: entry("1.2.0", "unstable") + "\n" + RELEASED},
      {CHANGELOG: RELEASED.replace("urgency=medium", "urgency=high", 1)}], 0),
    ("a first line that is no entry's",
     [{CHANGELOG: "garbage " + DEVELOPMENT}], 1, "no entry's"),
    ("a release, in a copy without git", [{CHANGELOG: RELEASED}, "copy without git"], 77),
    ("a release, with no git on PATH", [{CHANGELOG: RELEASED}, "no git on PATH"], 77),
    ("a release, in a shallow clone", [{CHANGELOG: RELEASED}, "clone --depth 1"], 1),
]


def run_case(cmake, folder, steps):
    repository = folder / "repository"
    repository.mkdir()
    environment = dict(os.environ, GIT_AUTHOR_NAME="a", GIT_AUTHOR_EMAIL="a@example.org",
                       GIT_COMMITTER_NAME="a", GIT_COMMITTER_EMAIL="a@example.org",
                       GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_NOSYSTEM="1")

    def git(*arguments, where=repository):
        subprocess.run(["git", "-C", str(where), *arguments], check=True,
                       capture_output=True, env=environment)
    git("init", "-q")
    checked = repository
    path = os.environ["PATH"]
    for number, step in enumerate(steps):
        if step == "no git on PATH":
            path = str(folder / "empty")
            continue
        if step == "copy without git":
            checked = folder / "copy"
            shutil.copytree(repository, checked, ignore=shutil.ignore_patterns(".git"))
            continue
        if step == "clone --depth 1":
            checked = folder / "clone"
            git("clone", "-q", "--depth", "1", f"file://{repository}", str(checked),
                where=folder)
            continue
        for name, text in step.items():
            if name is not None:
                (repository / name).parent.mkdir(parents=True, exist_ok=True)
                (repository / name).write_text(text)
        if None not in step:
            git("add", "-A")
            git("commit", "-q", "-m", f"step {number}")
    result = subprocess.run([cmake, f"-DTREE={checked}", "-P", str(CHECK)],
                            capture_output=True, text=True, env=dict(os.environ, PATH=path))
    output = result.stdout + result.stderr
    if result.returncode == 0 and "-- skipped: " in output:
        return SKIPPED, output
    return result.returncode, output


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    cmake = shutil.which(sys.argv[1])
    if shutil.which("git") is None:
        print("git is not installed: nothing to run the check on")
        sys.exit(77)
    failed = False
    for name, steps, expected, *said in CASES:
        with tempfile.TemporaryDirectory() as folder:
            status, output = run_case(cmake, Path(folder), steps)
        if status != expected or not all(words in output for words in said):
            failed = True
            print(f"FAIL {name}: exit {status}, not {expected}"
                  f"{''.join(f', saying {words!r}' for words in said)}\n{output}")
        else:
            print(f"ok   {name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
