#!/usr/bin/env bash
# The line codec's throughput on 2560-pixel rows of four kinds, next to
# memcpy of the same size in the same run: codec_bench with REPS repetitions
# (10), the median of each, and each operation's throughput as a share of
# memcpy's (the encoder's goal on the photo-like row: 0.05 or more). The
# figures go to bench/results/codec-TIME-COMMIT.json too, beside the summary
# as .txt (RESULTS_DIR names another folder, BENCH_JSON another file).
#
#   bench/codec/run.sh [BUILD_DIR] [benchmark flags]    (default: build)
#
# Measure on a Release build. Needs python3.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "python3" python3
shift || true
bench_figures codec
bench=$build/bench/codec/codec_bench
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }

"$bench" --benchmark_repetitions="${REPS:-10}" --benchmark_display_aggregates_only=true \
    --benchmark_out=result.json --benchmark_out_format=json "$@"
figure gbench result.json

python3 - result.json "$figures" "$bench_dir" <<'PY'
import json, statistics, sys
sys.path.insert(0, sys.argv[3])
import figures

kinds = {"0": "distinct neighbours", "1": "one long run", "2": "photo-like", "3": "runs of 1 to 8"}
rates = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") == "iteration" and "bytes_per_second" in b:
        rates.setdefault(b.get("run_name", b["name"]), []).append(b["bytes_per_second"])
rate = {name: statistics.median(r) for name, r in rates.items()}
memcpy = rate["Memcpy"]
print()
print("throughput as a share of memcpy's (%.1f GB/s):" % (memcpy / 1e9))
for name in sorted(rate):
    if name in ("Memcpy", "Memset"):
        continue
    operation, _, row = name.partition("/")
    row = row.replace("row:", "")
    share = rate[name] / memcpy
    goal = "  (goal at least 0.05)" if name == "Encode/row:2" else ""
    print("  %-10s %-20s %.3f%s" % (operation, kinds.get(row, row), share, goal))
    figures.add(sys.argv[2], "%s / memcpy, %s" % (operation, kinds.get(row, row)), share,
                "ratio")
PY
