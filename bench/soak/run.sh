#!/usr/bin/env bash
# Builds the soak programs (Release) and runs both: 10 000 conversions in
# one process of the converter, 2 000 load/paint/copy/paste/save cycles in
# one run of cut. Each prints its memory and handles at the start, after a
# warm-up and at the end, and exits 1 when they did not stay flat. The
# figures go to bench/results/soak-TIME-COMMIT.json too, beside the summary
# as .txt (RESULTS_DIR names another folder, BENCH_JSON another file).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build-soak"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENDRY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target soak_tiff soak_cut
source "$ROOT/bench/common.sh"  # bench_results
figures=${BENCH_JSON:-$(bench_results soak).json}
python3 "$ROOT/bench/figures.py" start "$figures" soak "$ROOT"
exec > >(tee "${figures%.json}.txt") 2>&1
echo "figures of this run (JSON): $figures"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# What a soak program printed, as figures: the resident size at each point
# it measured, and what grew from after the warm-up to the end.
record() {
    python3 - "$1" "$log" "$figures" "$ROOT/bench" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[4])
import figures
name, text, out = sys.argv[1], open(sys.argv[2]).read(), sys.argv[3]
for when, rss in re.findall(r"^(before the first|after \d+):\s+RSS\s+(\d+) KiB", text, re.M):
    figures.add(out, "%s/resident size %s" % (name, when), int(rss), "KiB")
m = re.search(r"^(flat|NOT FLAT): RSS ([+-]\d+) KiB \(allowed (\d+)\), fds ([+-]\d+), "
              r"files ([+-]\d+), global blocks ([+-]\d+), local bytes ([+-]\d+), "
              r"gdi objects ([+-]\d+)", text, re.M)
if m:
    figures.add(out, name + "/flat", 1 if m.group(1) == "flat" else 0, "yes=1")
    for i, (what, unit) in enumerate((("resident size", "KiB"), ("allowed growth", "KiB"),
                                      ("descriptors", "count"), ("open files", "count"),
                                      ("global blocks", "count"), ("local bytes", "bytes"),
                                      ("gdi objects", "count"))):
        figures.add(out, "%s/growth of %s" % (name, what) if i != 1 else name + "/allowed growth",
                    int(m.group(i + 2)), unit)
PY
}
"$BUILD/bench/soak/soak_tiff" "${1:-10000}" | tee "$log" || status=1
record soak_tiff
"$BUILD/bench/soak/soak_cut" "${2:-2000}" | tee "$log" || status=1
record soak_cut
exit $status
