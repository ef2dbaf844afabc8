#!/usr/bin/env bash
# `cuttool tiff --compression g4` on 2560 x 32767 CUT files of three kinds of
# picture (runs of 1 to 8 pixels, a photograph-like field, a nearly blank
# page; make_picture.py) against libtiff's `tiffcp -c g4` compressing the
# bilevel TIFF that `cuttool tiff` writes for the same file. The two run in
# interleaved rounds (each round runs both, the order turned every round),
# with both outputs deleted before every run. The goal: at most 1.0 x the
# time of tiffcp on each kind.
#
#   bench/tiff/g4.sh [BUILD_DIR]      (default: build)
#
# Prints the median time of each, the spread (lowest and highest run, and
# the quartiles), the ratio of the medians and the sizes of both files, and
# writes them to bench/results/g4-TIME-COMMIT.txt and .json (RESULTS_DIR to
# put them elsewhere). ROUNDS sets the rounds (15), KINDS the pictures
# ("runs photo blank"). Needs libtiff-tools and python3.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "libtiff-tools python3" tiffcp python3
width=2560
height=32767
rounds=${ROUNDS:-15}
results=$(bench_results g4)
echo "cores: $(nproc) ($(nproc --all) in the machine); results: $results.{txt,json}"

for kind in ${KINDS:-runs photo blank}; do
    bench_cut_picture "$kind" "$width" "$height"
    "$cuttool" tiff "$kind.cut" "$kind.tif"
    rm -f "$kind.pgm"
done

python3 - "$results" "$cuttool" "$rounds" "$width" "$height" "$(nproc)" \
    "$(git -C "$here" describe --always --dirty 2>/dev/null || echo unknown)" \
    "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)" ${KINDS:-runs photo blank} <<'PY'
import json, os, statistics, subprocess, sys, time
results, cuttool, rounds, width, height, cores, commit, cpu, *kinds = sys.argv[1:]
rounds = int(rounds)

def quartiles(times):
    q = statistics.quantiles(times, n=4) if len(times) > 1 else [times[0]] * 3
    return q[0], q[2]

report = {"bench": "g4", "commit": commit, "cores": int(cores), "cpu": cpu,
          "picture": {"width": int(width), "height": int(height)}, "rounds": rounds,
          "goals": {"time_ratio_max": 1.0}, "kinds": {}}
lines = ["cuttool tiff --compression g4 against tiffcp -c g4, %s x %s, %s cores, "
         "%d interleaved rounds, commit %s" % (width, height, cores, rounds, commit)]
for kind in kinds:
    commands = {
        "cuttool tiff --compression g4": ([cuttool, "tiff", "--compression", "g4",
                                           kind + ".cut", "ours.tif"], "ours.tif"),
        "tiffcp -c g4": (["tiffcp", "-c", "g4", kind + ".tif", "peer.tif"], "peer.tif"),
    }
    times = {name: [] for name in commands}
    names = list(commands)
    for r in range(rounds + 1):  # the first round warms the caches, uncounted
        for name in (names if r % 2 == 0 else names[::-1]):
            argv, out = commands[name]
            for _, o in commands.values():
                if os.path.exists(o):
                    os.remove(o)
            start = time.perf_counter()
            subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            if r > 0:
                times[name].append(elapsed)
    sizes = {}
    for name, (argv, out) in commands.items():
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sizes[name] = os.path.getsize(out)
    entry = {}
    for name, t in times.items():
        q1, q3 = quartiles(t)
        entry[name] = {"median_s": statistics.median(t), "min_s": min(t), "max_s": max(t),
                       "q1_s": q1, "q3_s": q3, "runs": len(t), "times_s": t,
                       "bytes": sizes[name]}
    ours, peer = entry["cuttool tiff --compression g4"], entry["tiffcp -c g4"]
    ratio = ours["median_s"] / peer["median_s"]
    report["kinds"][kind] = {"commands": entry, "time_ratio": ratio,
                             "size_ratio": ours["bytes"] / peer["bytes"],
                             "goals_met": ratio <= 1.0}
    lines.append("%-6s cuttool %.1f ms (%.1f-%.1f, quartiles %.1f-%.1f), %d bytes; "
                 "tiffcp %.1f ms (%.1f-%.1f, quartiles %.1f-%.1f), %d bytes; "
                 "time x %.2f (goal <= 1.0)"
                 % (kind, ours["median_s"] * 1e3, ours["min_s"] * 1e3, ours["max_s"] * 1e3,
                    ours["q1_s"] * 1e3, ours["q3_s"] * 1e3, ours["bytes"],
                    peer["median_s"] * 1e3, peer["min_s"] * 1e3, peer["max_s"] * 1e3,
                    peer["q1_s"] * 1e3, peer["q3_s"] * 1e3, peer["bytes"], ratio))
json.dump(report, open(results + ".json", "w"), indent=1)
open(results + ".txt", "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
PY
