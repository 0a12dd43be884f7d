#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the steps that DOCUMENT gives for building and installing the
Python wheel (the first sh block of its Python section) as written, with
bash, in a copy of SOURCE_DIR made in BUILD_DIR as a git work tree of its
own, and then, in the folder where they leave the reader, `import
extremes` with the environment's Python; checks that the module is the
installed one, with its library, and that nothing the steps wrote is left
for git to track.

    python_wheel_steps.py DOCUMENT SOURCE_DIR BUILD_DIR

Run by the Python that builds the wheel: skipped where it lacks the build
front end, setuptools, wheel or venv's pip.
"""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77
NEEDS = {"build": "python3-build", "setuptools": "python3-setuptools",
         "wheel": "python3-wheel", "ensurepip": "python3-venv"}
# What the reader then types, where the steps leave them.
IMPORT = ("import extremes; "
          "print(extremes.minimum(4, -7, 12), extremes.maximum(4, -7, 12), extremes.__file__)")


def steps(document):
    """The first sh block of DOCUMENT's section ## Python."""
    section = document.read_text().split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    return re.search(r"```sh\n(.*?)```", section, re.DOTALL)[1]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    document, source, build = map(Path, sys.argv[1:])
    missing = [f"{module} ({package})" for module, package in NEEDS.items()
               if importlib.util.find_spec(module) is None]
    if shutil.which("git") is None:
        missing.append("git, to copy the tree with")
    if missing:
        print(f"skipped: {sys.executable} has no {', '.join(missing)}")
        sys.exit(SKIPPED)
    script = steps(document)
    # Every tracked file, as the work tree has it, in a repository of its
    # own; every file but the build's where the source is no work tree (an
    # unpacked source archive).
    shutil.rmtree(build, ignore_errors=True)
    tree = build / "tree"
    tracked = subprocess.run(["git", "-C", source, "ls-files", "-z"],
                             capture_output=True, text=True)
    if tracked.returncode != 0:
        shutil.copytree(source, tree, symlinks=True, ignore=lambda folder, names: [
            name for name in names if Path(folder) == source and name in ("build", ".git")])
    for name in filter(None, tracked.stdout.split("\0")):
        if (source / name).exists():
            (tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source / name, tree / name)
    environment = dict(os.environ, GIT_AUTHOR_NAME="a", GIT_AUTHOR_EMAIL="a@example.org",
                       GIT_COMMITTER_NAME="a", GIT_COMMITTER_EMAIL="a@example.org",
                       GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_NOSYSTEM="1")
    for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "copy"]):
        subprocess.run(["git", "-C", tree, *command], check=True, env=environment)
    # The steps, then the import, in the folder that they end in; python3
    # is this Python, as the reader's is the one with the front end.
    bin_folder = build / "bin"
    bin_folder.mkdir()
    (bin_folder / "python3").symlink_to(sys.executable)
    environment["PATH"] = f"{bin_folder}{os.pathsep}{environment['PATH']}"
    print(script, flush=True)
    result = subprocess.run(["bash", "-e", "-c", f"{script}\nenv/bin/python -c '{IMPORT}'"],
                            cwd=tree, env=environment, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"the documented steps failed:\n{result.stdout[-3000:]}{result.stderr[-3000:]}")
    answer = result.stdout.strip().splitlines()[-1]
    least, greatest, module = answer.split(" ", 2)
    if (least, greatest) != ("-7", "12") or "/env/lib/" not in module:
        sys.exit(f"import extremes after the steps: {answer}")
    print(f"import extremes after the steps: -7 12, from {module}")
    # The build folders, the wheel, the environment: all ignored.
    left = subprocess.run(["git", "-C", tree, "status", "--porcelain"], check=True,
                          capture_output=True, text=True).stdout
    if left:
        sys.exit(f"the steps left files that git would track:\n{left}")
    print("nothing that the steps wrote is left for git to track")


if __name__ == "__main__":
    main()
