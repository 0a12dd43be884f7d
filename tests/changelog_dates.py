#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the dates of the Debian changelog's entries: each older than the
one above it, and the newest no later than the commit that last changed
the file, where the source is a git work tree. Packages take that date as
the time of every file in them, so a later one would stamp the files of a
build made at the release in the future.

    changelog_dates.py CHANGELOG

Exits with 77, skipped, where there is no git to ask, once the dates are
found in order.
"""

import shutil
import subprocess
import sys
from datetime import datetime, timezone
from email.utils import parsedate_to_datetime
from pathlib import Path

SKIPPED = 77
# last_change's answer where there is no git to ask.
NO_GIT = "no git"


def entry_dates(text):
    """Each entry's version and date, newest first, from its trailer line."""
    version = None
    for line in text.splitlines():
        if line and not line[0].isspace():
            version = line.split()[1].strip("()")
        elif line.startswith(" -- "):
            yield version, parsedate_to_datetime(line.rsplit("  ", 1)[1])


def last_change(path):
    """When the file was last committed; now while it has changes not yet
    committed; None where there is no git history, NO_GIT where no git."""
    def git(*arguments):
        return subprocess.run(["git", "-C", str(path.parent), *arguments],
                              capture_output=True, text=True)
    if shutil.which("git") is None:
        return NO_GIT
    if git("rev-parse", "--is-inside-work-tree").returncode != 0:
        return None
    if git("diff", "--quiet", "HEAD", "--", path.name).returncode != 0:
        return datetime.now(timezone.utc)
    committed = git("log", "-1", "--format=%ct", "--", path.name).stdout.strip()
    if not committed:
        return datetime.now(timezone.utc)
    return datetime.fromtimestamp(int(committed), timezone.utc)


def problems(path):
    dates = list(entry_dates(path.read_text()))
    if not dates:
        yield "has no entries"
        return
    for (newer, newer_date), (older, older_date) in zip(dates, dates[1:]):
        if older_date >= newer_date:
            yield f"dates {older} ({older_date}) no earlier than {newer} ({newer_date})"
    version, date = dates[0]
    changed = last_change(path.resolve())
    if changed is NO_GIT:
        return
    if changed is None:
        print(f"{path.name}: no git history, so no commit to compare {version}'s date with")
    elif date > changed:
        yield f"dates {version} {date}, after the commit that made it ({changed})"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = Path(sys.argv[1])
    found = list(problems(path))
    for problem in found:
        print(f"{path}: {problem}")
    if not found and last_change(path.resolve()) is NO_GIT:
        print(f"{path.name}: its dates are in order, but with no git on PATH no commit "
              "to compare the newest with: skipped")
        sys.exit(SKIPPED)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
