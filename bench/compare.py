#!/usr/bin/env python3
"""Two runs of a benchmark side by side: every figure of either JSON file
(written by a bench/*/run.sh, see bench/figures.py) with its value in each
and the second's over the first's.

    bench/compare.py BEFORE.json AFTER.json [SUBSTRING ...]

With substrings, only the figures whose names hold one of them. A ratio
below 1 is a smaller figure in AFTER: faster, for a time.
"""
import json
import sys


def load(path):
    with open(path) as f:
        return json.load(f)


def show(value):
    if isinstance(value, float):
        return "%.4g" % value
    return str(value)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    a, b = load(argv[1]), load(argv[2])
    wanted = argv[3:]
    for label, run in (("before", a), ("after", b)):
        m = run.get("machine", {})
        print("%-6s %s, commit %s, %s, %s cores, %s" % (
            label, run.get("bench"), run.get("commit"), run.get("date"), m.get("cores"),
            m.get("processor")))
    if a.get("bench") != b.get("bench"):
        print("note: the files are of different benchmarks")
    fa, fb = a.get("figures", {}), b.get("figures", {})
    names = sorted(set(fa) | set(fb))
    if wanted:
        names = [n for n in names if any(w in n for w in wanted)]
    width = max([len(n) for n in names] + [6])
    print()
    print("%-*s %12s %12s %8s  %s" % (width, "figure", "before", "after", "ratio", "unit"))
    for n in names:
        x, y = fa.get(n), fb.get(n)
        unit = (x or y).get("unit", "")
        if x and y and x.get("unit") != y.get("unit"):
            unit = "%s / %s" % (x.get("unit"), y.get("unit"))
        xv = x["value"] if x else None
        yv = y["value"] if y else None
        r = "%.3f" % (yv / xv) if isinstance(xv, (int, float)) and isinstance(
            yv, (int, float)) and xv and unit == x.get("unit") else "-"
        print("%-*s %12s %12s %8s  %s" % (width, n, show(xv) if x else "-", show(yv) if y else "-",
                                          r, unit))


if __name__ == "__main__":
    main(sys.argv)
