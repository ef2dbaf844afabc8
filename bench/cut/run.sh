#!/usr/bin/env bash
# The clipboard utility on a 2560 x 32767 CUT file: its load into the
# picture buffer (ReadCutFile, without painting) and its save (WriteCutFile)
# next to `cuttool tiff` on the same file, and the first paint of that
# picture in the 640 x 480 window next to the paint of a 640 x 480 picture,
# all in one run of cut_bench with memcpy and memset of the picture buffer's
# size; then the ratios, and the peak memory of a load and save at two
# heights against the picture buffer's size.
#
#   bench/cut/run.sh [BUILD_DIR] [benchmark flags]    (default: build)
#
# Measure on a Release build (-DCMAKE_BUILD_TYPE=Release). Needs python3 and
# GNU time (Debian packages python3, time). The figures go to
# bench/results/cut-TIME-COMMIT.json too, beside the summary as .txt
# (RESULTS_DIR names another folder, BENCH_JSON another file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "python3 time" python3 /usr/bin/time
shift || true
bench_figures cut
bench=$build/bench/cut/cut_bench
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }

echo "making the pictures in $work"
python3 "$here/../tiff/make_picture.py" 2560 32767 large.pgm
python3 "$here/../tiff/make_picture.py" 2560 1024 short.pgm
python3 "$here/../tiff/make_picture.py" 640 480 small.pgm
"$cuttool" encode large.pgm LARGE.CUT
"$cuttool" encode short.pgm SHORT.CUT
"$cuttool" encode small.pgm SMALL.CUT
rm -f ./*.pgm
ls -l LARGE.CUT SHORT.CUT SMALL.CUT

"$bench" --benchmark_out=result.json --benchmark_out_format=json "$@" LARGE.CUT SMALL.CUT "$cuttool"

figure gbench result.json
python3 - result.json "$figures" "$bench_dir" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[3])
import figures
# Milliseconds per benchmark: the median of its repetitions (--benchmark_repetitions).
times, medians = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = b.get("run_name", b["name"]).split("/")[0]
    ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    if b.get("run_type", "iteration") == "iteration":
        times.setdefault(name, []).append(ms)
    elif b.get("aggregate_name") == "median":
        medians[name] = ms
runs = {name: sorted(t)[len(t) // 2] for name, t in times.items()}
runs.update(medians)
load, save = runs["BM_ReadCutFile"], runs["BM_WriteCutFile"]
tiff, start = runs["BM_CuttoolTiff"], runs["BM_CuttoolStart"]
large, small = runs["BM_PaintLarge"], runs["BM_PaintSmall"]
print()
print("goals (ms; the conversion counted with and without cuttool's process start of %.1f ms):" % start)
print("  load  %8.1f = %.2f x cuttool tiff %.1f (%.2f x %.1f without the start); goal 1.5" %
      (load, load / tiff, tiff, load / (tiff - start), tiff - start))
print("  save  %8.1f = %.2f x cuttool tiff %.1f (%.2f x %.1f without the start); goal 2" %
      (save, save / tiff, tiff, save / (tiff - start), tiff - start))
print("  paint %8.3f = %.2f x the paint of a 640 x 480 picture %.3f; goal 1.5" %
      (large, large / small, small))
for name, value in (("load / cuttool tiff", load / tiff), ("save / cuttool tiff", save / tiff),
                    ("load / cuttool tiff without its start", load / (tiff - start)),
                    ("save / cuttool tiff without its start", save / (tiff - start)),
                    ("paint of the large picture / of the small", large / small)):
    figures.add(sys.argv[2], name, value, "ratio")
PY

echo
echo "peak memory of a load and a save (maximum resident set size):"
for cut in SHORT.CUT LARGE.CUT; do
    out=$(/usr/bin/time -f %M "$bench" --memory "$cut" 2>mem.err) || { cat mem.err >&2; exit 1; }
    kb=$(tail -1 mem.err)
    rows=$("$cuttool" info "$cut" | awk '/height/ {print $2}')
    echo "  $cut ($rows rows): $kb KiB; the picture buffer $((out / 1024)) KiB;" \
        "the rest $((kb - out / 1024)) KiB"
    figure add "peak memory of a load and a save, $rows rows" "$kb" KiB \
        "picture_buffer_kib=$((out / 1024))"
done
