#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that nothing the packages ship has changed under a released
version: while the changelog's top entry is released (not UNRELEASED), the
tree, committed and in the work tree, is the tree of the commit that
released it, the oldest whose top entry says that version released. The
source archive holds every tracked file, so every file counts. A change
opens the next version first: a new top entry, <version>~dev, UNRELEASED.

    released_tree.py SOURCE_TREE

Exits with 77, skipped, where the source is no git work tree (an unpacked
source archive, say); fails in a shallow clone, whose history may not reach
the release.
"""

import re
import subprocess
import sys
from pathlib import Path

CHANGELOG = "cmake/debian/changelog"
SKIPPED = 77


def top_entry(text):
    """The version and distribution of the changelog's first line."""
    match = re.match(r"extremes \(([^ ()]+)\) ([A-Za-z-]+);", text)
    if not match:
        sys.exit(f"{CHANGELOG}: its first line is no entry's: {text.splitlines()[0]}")
    return match.groups()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tree = Path(sys.argv[1])

    def git(*arguments, check=True):
        result = subprocess.run(["git", "-C", str(tree), *arguments],
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            sys.exit(f"git {' '.join(arguments)}: {result.stderr.strip()}")
        return result

    version, distribution = top_entry((tree / CHANGELOG).read_text())
    if distribution == "UNRELEASED":
        print(f"{version} is UNRELEASED: no release to keep unchanged")
        return
    try:
        inside = git("rev-parse", "--is-inside-work-tree", check=False).returncode == 0
    except FileNotFoundError:
        inside = False
    if not inside:
        print(f"{version} is released, but {tree} is no git work tree to compare: skipped")
        sys.exit(SKIPPED)
    if git("rev-parse", "--is-shallow-repository").stdout.strip() == "true":
        sys.exit(f"{version} is released, but this clone is shallow and may not reach "
                 "its release: git fetch --unshallow")
    # The commits that added or removed a line of this version's entry,
    # oldest first; the release is the first of them whose top entry is
    # this version, released.
    line = r"^extremes \(" + re.sub(r"([.+])", r"\\\1", version) + r"\) "
    candidates = git("log", "--reverse", "--format=%H", "-G", line,
                     "--", CHANGELOG).stdout.split()

    def releases(commit):
        said, said_distribution = top_entry(git("show", f"{commit}:{CHANGELOG}").stdout)
        return said == version and said_distribution != "UNRELEASED"
    release = next(filter(releases, candidates), None)
    if release is None:
        sys.exit(f"{version} is released, but no commit releases it: commit the entry")
    changed = git("diff", "--name-only", release, "--").stdout.split()
    if changed:
        print(f"{version} was released by {release[:12]}, and these have changed since:")
        print("\n".join(f"  {name}" for name in changed))
        sys.exit(f"a change under a released version: open the next one first, a new top "
                 f"entry in {CHANGELOG}, <version>~dev, UNRELEASED (doc/packaging.md)")
    print(f"{version}: the tree that {release[:12]} released")


if __name__ == "__main__":
    main()
