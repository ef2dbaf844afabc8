#!/usr/bin/env python3
"""The figures of one benchmark run, kept as JSON next to the summary a
script prints, so that the runs of two commits can be set side by side
(bench/compare.py).

    figures.py start FILE BENCH SOURCE_DIR
        a new file for the benchmark BENCH: the commit of SOURCE_DIR, the
        date, the machine (cores, processor, kernel)
    figures.py add FILE NAME VALUE UNIT [KEY=VALUE ...]
        one figure (a time, a size, a ratio), with more of its numbers
        (min=, max=, runs=, ...) where it has them
    figures.py hyperfine FILE HYPERFINE_JSON [PREFIX]
        every command of a hyperfine run (--export-json), in milliseconds:
        the median as its value, with mean, stddev, min, max and runs
    figures.py gbench FILE GBENCH_JSON [PREFIX]
        every benchmark of a Google Benchmark run (--benchmark_out): the
        median of its repetitions (or its one run), in its own time unit,
        with min, max and runs, and its throughput where it has one
    figures.py ratio FILE NAME NUMERATOR DENOMINATOR
        the ratio of the values of two figures already in FILE
    figures.py value FILE NAME
        prints a figure's value

The file: {"bench", "commit", "date", "machine": {...}, "figures": {NAME:
{"value", "unit", ...}}}.
"""
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys


def load(path):
    with open(path) as f:
        return json.load(f)


def save(path, data):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(data, f, indent=1, sort_keys=True)
        f.write("\n")
    os.replace(tmp, path)


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor()


def commit(source):
    try:
        return subprocess.run(["git", "-C", source, "describe", "--always", "--dirty"],
                              capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def start(path, bench, source):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    save(path, {
        "bench": bench,
        "commit": commit(source),
        "date": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
        "machine": {"cores": os.cpu_count(), "processor": processor(),
                    "kernel": platform.release()},
        "figures": {},
    })


def number(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def add(path, name, value, unit, **more):
    data = load(path)
    figure = {"value": value, "unit": unit}
    figure.update(more)
    data["figures"][name] = figure
    save(path, data)


def hyperfine(path, result, prefix=""):
    data = load(path)
    for r in load(result)["results"]:
        ms = [t * 1e3 for t in r["times"]]
        data["figures"][prefix + r["command"]] = {
            "value": statistics.median(ms), "unit": "ms", "mean": statistics.mean(ms),
            "stddev": statistics.stdev(ms) if len(ms) > 1 else 0.0,
            "min": min(ms), "max": max(ms), "runs": len(ms)}
    save(path, data)


def gbench(path, result, prefix=""):
    data = load(path)
    runs = {}
    units = {}
    throughput = {}
    for b in load(result)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        runs.setdefault(name, []).append(b["real_time"])
        units[name] = b["time_unit"]
        if "bytes_per_second" in b:
            throughput.setdefault(name, []).append(b["bytes_per_second"])
    for name, times in runs.items():
        figure = {"value": statistics.median(times), "unit": units[name], "min": min(times),
                  "max": max(times), "runs": len(times)}
        if name in throughput:
            figure["bytes_per_second"] = statistics.median(throughput[name])
        data["figures"][prefix + name] = figure
    save(path, data)


def ratio(path, name, numerator, denominator):
    data = load(path)
    f = data["figures"]
    data["figures"][name] = {"value": f[numerator]["value"] / f[denominator]["value"],
                             "unit": "ratio", "of": [numerator, denominator]}
    save(path, data)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, path, rest = argv[1], argv[2], argv[3:]
    if command == "start" and len(rest) == 2:
        start(path, *rest)
    elif command == "add" and len(rest) >= 3:
        more = dict(kv.split("=", 1) for kv in rest[3:])
        add(path, rest[0], number(rest[1]), rest[2], **{k: number(v) for k, v in more.items()})
    elif command == "hyperfine" and len(rest) in (1, 2):
        hyperfine(path, *rest)
    elif command == "gbench" and len(rest) in (1, 2):
        gbench(path, *rest)
    elif command == "ratio" and len(rest) == 3:
        ratio(path, *rest)
    elif command == "value" and len(rest) == 1:
        print(load(path)["figures"][rest[0]]["value"])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
