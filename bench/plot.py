#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws bench/sweep.svg from the figures that bench/sweep.py keeps in
bench/sweep.csv: cpu time and peak memory against the input's size, from a
file and through a pipe, for each program. The same figures and the same
matplotlib give the same bytes.

    python3 bench/plot.py [--figures CSV] [--output SVG]
    python3 bench/plot.py --check

--check draws the committed figures twice and compares the two, and with
the committed picture where this matplotlib is the one that drew it; it
exits with 77, saying why, where matplotlib is missing.
"""

import argparse
import csv
import io
import re
import sys
from collections import defaultdict
from pathlib import Path

BENCH = Path(__file__).resolve().parent
FIGURES = BENCH / "sweep.csv"
PICTURE = BENCH / "sweep.svg"
SKIP = 77
# Each program as the picture names it, with its colour and marker.
PROGRAMS = {
    "extremes": ("extremes", "#1f77b4", "o"),
    "reference": ("printf/scanf reference", "#d62728", "s"),
    "read_floor": ("read floor", "#7f7f7f", "^"),
}
WAYS = {"file": "from a file", "pipe": "through a pipe"}
MIB = 1 << 20


def read_figures(path):
    """Per input, way and program, the size in MiB and the best run's cpu
    time in ms, and the largest peak memory in MiB, by size."""
    best = defaultdict(dict)
    peak = defaultdict(dict)
    with open(path, newline="") as source:
        for row in csv.DictReader(source):
            key = (row["input"], row["way"], row["program"])
            size = int(row["bytes"]) / MIB
            cpu = int(row["cpu_microseconds"]) / 1000
            kib = int(row["peak_kib"]) / 1024
            best[key][size] = min(best[key].get(size, cpu), cpu)
            peak[key][size] = max(peak[key].get(size, kib), kib)
    return best, peak


def draw(figures_path):
    """The picture's SVG, as bytes."""
    import matplotlib
    matplotlib.use("svg")
    from matplotlib import pyplot
    from matplotlib.ticker import FixedLocator, FormatStrFormatter, NullFormatter, NullLocator

    # Element ids from this salt rather than from a random one.
    matplotlib.rcParams["svg.hashsalt"] = "extremes"
    best, peak = read_figures(figures_path)
    inputs = sorted({key[0] for key in best}, reverse=True)  # white space, then digits
    columns = [(kind, way) for kind in inputs for way in WAYS]
    figure, axes = pyplot.subplots(2, len(columns), figsize=(4 * len(columns), 7),
                                   sharex=True, sharey="row", squeeze=False)
    sizes = [1, 4, 16, 64, 256, 1024]
    for column, (kind, way) in enumerate(columns):
        for row, (values, unit) in enumerate(((best, "cpu time, ms"),
                                              (peak, "peak memory, MiB"))):
            plot = axes[row][column]
            for program, (label, colour, marker) in PROGRAMS.items():
                points = sorted(values.get((kind, way, program), {}).items())
                if points:
                    plot.plot([x for x, _ in points], [y for _, y in points], label=label,
                              color=colour, marker=marker, markersize=4, linewidth=1.5)
            plot.set_xscale("log", base=2)
            plot.set_yscale("log")
            plot.xaxis.set_major_locator(FixedLocator(sizes))
            plot.xaxis.set_minor_locator(NullLocator())
            plot.set_xticklabels([f"{size} MiB" if size < 1024 else "1 GiB" for size in sizes])
            plot.yaxis.set_major_formatter(FormatStrFormatter("%g"))
            plot.yaxis.set_minor_formatter(NullFormatter())
            plot.grid(True, which="major", linewidth=0.5, alpha=0.5)
            if row == 0:
                plot.set_title(f"{kind}, {WAYS[way]}")
            else:
                plot.set_xlabel("input")
            if column == 0:
                plot.set_ylabel(unit)
    axes[0][0].legend(loc="upper left")
    figure.tight_layout()
    out = io.BytesIO()
    # No date, so that the same figures give the same bytes.
    figure.savefig(out, format="svg", metadata={"Date": None})
    pyplot.close(figure)
    return out.getvalue()


def drawn_with(svg):
    """The matplotlib version that the SVG says drew it."""
    found = re.search(rb"Matplotlib v([0-9][^ ,<]*)", svg)
    return found.group(1).decode() if found else None


def check(figures_path, picture_path):
    try:
        import matplotlib
    except ImportError:
        print("skipped: no matplotlib (python3-matplotlib) to draw the benchmark's picture")
        return SKIP
    first, second = draw(figures_path), draw(figures_path)
    if first != second:
        print(f"{figures_path}: two drawings differ")
        return 1
    committed = picture_path.read_bytes()
    version = drawn_with(committed)
    if version != matplotlib.__version__:
        print(f"{picture_path}: drawn with matplotlib {version}, not with this one, "
              f"{matplotlib.__version__}: two drawings agree, not compared with it")
        return 0
    if first != committed:
        print(f"{picture_path} is not what {figures_path} draws: python3 bench/plot.py")
        return 1
    print(f"{picture_path}: what {figures_path} draws, byte for byte")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--figures", type=Path, default=FIGURES)
    parser.add_argument("--output", type=Path, default=PICTURE)
    parser.add_argument("--check", action="store_true",
                        help="compare drawings, and the committed picture")
    options = parser.parse_args()
    if options.check:
        return check(options.figures, options.output)
    options.output.write_bytes(draw(options.figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
