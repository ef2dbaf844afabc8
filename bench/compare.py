#!/usr/bin/env python3
"""Two runs of a benchmark side by side: every figure of either JSON file
(written by a bench/*/run.sh, see bench/figures.py; a file of another shape
is read as the numbers it holds, each named by its path) with its value in
each and the second's over the first's.

    bench/compare.py BEFORE.json AFTER.json [SUBSTRING ...]

With substrings, only the figures whose names hold one of them. A ratio
below 1 is a smaller figure in AFTER: faster, for a time.
"""
import json
import sys


def load(path):
    with open(path) as f:
        return json.load(f)


def flatten(data, prefix=""):
    """The numbers of a result kept in another shape (a script's own JSON),
    as figures named by their path."""
    out = {}
    if isinstance(data, dict):
        for key, value in data.items():
            out.update(flatten(value, prefix + str(key) + "/"))
    elif isinstance(data, list):
        for i, value in enumerate(data):
            out.update(flatten(value, prefix + str(i) + "/"))
    elif isinstance(data, (int, float)) and not isinstance(data, bool):
        out[prefix.rstrip("/")] = {"value": data, "unit": ""}
    return out


def figures_of(run):
    if "figures" in run:
        return run["figures"]
    return flatten({k: v for k, v in run.items() if k not in ("bench", "commit", "date")})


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
            label, run.get("bench"), run.get("commit"), run.get("date"),
            m.get("cores", run.get("cores")), m.get("processor", run.get("cpu"))))
    if a.get("bench") != b.get("bench"):
        print("note: the files are of different benchmarks")
    fa, fb = figures_of(a), figures_of(b)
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
