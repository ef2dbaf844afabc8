#!/usr/bin/env bash
# `cuttool decode` to PNG against netpbm's `pnmtopng` (its defaults) on
# 2560 x 32767 pictures of three kinds (runs of 1 to 8 pixels, a
# photograph-like field, a nearly blank page; bench/tiff/make_picture.py):
# the time of each in one hyperfine run per picture, with every output
# deleted before each run, the size of each file and cuttool's peak memory.
# The goals: a file no larger than pnmtopng's, in at most 0.2 x its time,
# under 20 MB of memory.
#
#   bench/png/run.sh [BUILD_DIR]      (default: build)
#
# Prints a summary and writes it, with every figure as JSON, to
# bench/results/png-TIME-COMMIT.txt and .json (RESULTS_DIR to put them
# elsewhere), so two commits' figures can be compared by a script.
# RUNS sets hyperfine's runs (5), KINDS the pictures ("runs photo blank"),
# LEVELS further --level values of cuttool to time beside the default
# (none). Needs hyperfine, netpbm, GNU time and python3 (Debian packages of
# those names).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "hyperfine netpbm time python3" hyperfine pnmtopng python3 /usr/bin/time
width=2560
height=32767
runs=${RUNS:-5}
results=$(bench_results png)
echo "cores: $(nproc) ($(nproc --all) in the machine); results: $results.{txt,json}"

for kind in ${KINDS:-runs photo blank}; do
    bench_cut_picture "$kind" "$width" "$height"
    commands=(--command-name "cuttool decode" "$cuttool decode $kind.cut out.png")
    for level in ${LEVELS:-}; do
        commands+=(--command-name "cuttool decode --level $level"
            "$cuttool decode --level $level $kind.cut out-$level.png")
    done
    commands+=(--command-name "pnmtopng" "sh -c 'pnmtopng $kind.pgm > netpbm.png'")
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$kind.times.json" \
        --prepare "rm -f out.png out-*.png netpbm.png" "${commands[@]}"
    # The files themselves, and cuttool's peak memory, from one more run.
    rm -f out.png netpbm.png
    /usr/bin/time -o "$kind.rss" -f %M "$cuttool" decode "$kind.cut" out.png
    pnmtopng "$kind.pgm" >netpbm.png
    {
        echo "cuttool decode=$(stat -c %s out.png)"
        echo "pnmtopng=$(stat -c %s netpbm.png)"
        for level in ${LEVELS:-}; do
            echo "cuttool decode --level $level=$(stat -c %s "out-$level.png")"
        done
    } >"$kind.sizes"
    rm -f "$kind.pgm" "$kind.cut" out.png out-*.png netpbm.png
done

python3 - "$results" "$width" "$height" "$(nproc)" "$(git -C "$here" describe --always --dirty 2>/dev/null || echo unknown)" \
    "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)" ${KINDS:-runs photo blank} <<'PY'
import json, os, sys
results, width, height, cores, commit, cpu, *kinds = sys.argv[1:]
report = {"bench": "png", "commit": commit, "cores": int(cores), "cpu": cpu,
          "picture": {"width": int(width), "height": int(height)},
          "goals": {"time_ratio_max": 0.2, "size_ratio_max": 1.0, "peak_rss_kib_max": 20000},
          "kinds": {}}
lines = ["cuttool decode to PNG against pnmtopng, %s x %s, %s cores, commit %s"
         % (width, height, cores, commit)]
for kind in kinds:
    sizes = dict(line.rsplit("=", 1) for line in open(kind + ".sizes").read().splitlines())
    times = json.load(open(kind + ".times.json"))["results"]
    entry = {}
    for t in times:
        entry[t["command"]] = {"mean_s": t["mean"], "stddev_s": t["stddev"],
                               "median_s": t["median"], "min_s": t["min"], "max_s": t["max"],
                               "runs": len(t["times"]), "bytes": int(sizes[t["command"]])}
    ours, peer = entry["cuttool decode"], entry["pnmtopng"]
    rss = int(open(kind + ".rss").read().split()[-1])
    time_ratio = ours["mean_s"] / peer["mean_s"]
    size_ratio = ours["bytes"] / peer["bytes"]
    report["kinds"][kind] = {"commands": entry, "time_ratio": time_ratio,
                             "size_ratio": size_ratio, "peak_rss_kib": rss,
                             "goals_met": time_ratio <= 0.2 and size_ratio <= 1.0 and rss < 20000}
    lines.append("%-6s cuttool %.3f s +- %.3f, %d bytes, %d KiB peak; pnmtopng %.2f s +- %.2f, "
                 "%d bytes; time x %.3f (goal <= 0.2), size x %.3f (goal <= 1.0)"
                 % (kind, ours["mean_s"], ours["stddev_s"], ours["bytes"], rss, peer["mean_s"],
                    peer["stddev_s"], peer["bytes"], time_ratio, size_ratio))
    for name, t in entry.items():
        if name.startswith("cuttool decode --level"):
            lines.append("       %s: %.3f s +- %.3f, %d bytes"
                         % (name[len("cuttool decode "):], t["mean_s"], t["stddev_s"], t["bytes"]))
json.dump(report, open(results + ".json", "w"), indent=1)
open(results + ".txt", "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
PY
