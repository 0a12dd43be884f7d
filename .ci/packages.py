#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's list of what each command needs and what each optional tool
adds, as Debian's packages: the same list as the one that .ci/run installs.

    packages.py            fails, naming them, where the two lists differ
    packages.py --needed   prints the packages that the README's commands
                           need, one a line
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEADER = "| tool | Debian's packages | needed by | what it adds |"


def readme_rows():
    """Each row of the README's table: its packages, and which of the
    commands need it (empty where none does)."""
    lines = (ROOT / "README.md").read_text().splitlines()
    if HEADER not in lines:
        sys.exit(f"README.md: no table whose header is {HEADER}")
    rows = []
    for line in lines[lines.index(HEADER) + 2:]:
        if not line.startswith("|"):
            break
        _, packages, needed_by, _ = (cell.strip() for cell in line.strip("|").split("|"))
        rows.append((re.findall(r"`([^`]+)`", packages), needed_by))
    return rows


def ci_packages():
    """The packages in .ci/run's `packages=(...)`."""
    found = re.search(r"^packages=\(([^)]*)\)", (ROOT / ".ci" / "run").read_text(), re.MULTILINE)
    if not found:
        sys.exit(".ci/run: no packages=(...)")
    return found.group(1).split()


def main():
    rows = readme_rows()
    if sys.argv[1:] == ["--needed"]:
        for packages, needed_by in rows:
            if needed_by:
                print("\n".join(packages))
        return
    if sys.argv[1:]:
        sys.exit(__doc__)
    readme = [package for packages, _ in rows for package in packages]
    ci = ci_packages()
    problems = [f"{package}: in the README's list twice"
                for package in sorted(set(readme)) if readme.count(package) > 1]
    problems += [f"{package}: in the README's list, not installed by .ci/run"
                 for package in sorted(set(readme) - set(ci))]
    problems += [f"{package}: installed by .ci/run, not in the README's list"
                 for package in sorted(set(ci) - set(readme))]
    if problems:
        sys.exit("\n".join(problems))
    print(f"the README's list and .ci/run's agree: {len(ci)} packages")


if __name__ == "__main__":
    main()
