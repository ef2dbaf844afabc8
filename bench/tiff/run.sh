#!/usr/bin/env bash
# Times `cuttool tiff` on 2560 x 32767 CUT files of three kinds of picture
# (runs of 1 to 8 pixels, a photograph-like field, a nearly blank page), on
# every CPU and on one (taskset -c 0: its rows read row by row), against
# libtiff's `tiffcp -c none` rewriting the bilevel TIFF that `cuttool tiff`
# writes (one strip a row), netpbm's `pamtotiff -none` making it from a
# PBM, and the floor: the larger of reading the CUT file (`cat` to
# /dev/null) and writing the TIFF's bytes (`dd` from /dev/zero), in one
# hyperfine run per picture; `cuttool decode --format pgm` likewise against
# the floor of its output. BASELINE names another cuttool (an earlier
# build's, "today") timed in the same runs, on every CPU and on one. Then
# the peak memory of `cuttool tiff` and `decode` at two heights, to show
# that it does not grow with the picture.
#
#   bench/tiff/run.sh [BUILD_DIR]      (default: build)
#
# Needs hyperfine, libtiff-tools, netpbm, GNU time, util-linux (taskset)
# and python3 (Debian packages of those names). RUNS sets hyperfine's runs
# (20), KINDS the pictures ("runs photo blank"). Every output is deleted
# before each run, so no tool appends to or replaces what an earlier run
# left. The figures go to bench/results/tiff-TIME-COMMIT.json too, beside
# the summary as .txt (RESULTS_DIR names another folder, BENCH_JSON another
# file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "hyperfine libtiff-tools netpbm time python3" \
    hyperfine tiffcp pamtotiff python3 /usr/bin/time taskset
bench_figures tiff
width=2560
height=32767
runs=${RUNS:-20}
outputs="out.tif out.pgm tiffcp.tif netpbm.tif zero.tif zero.pgm"

for kind in ${KINDS:-runs photo blank}; do
    echo "== $kind: a ${width} x ${height} picture in $work"
    KIND=$kind python3 "$here/make_picture.py" "$width" "$height" pic.pgm pic.pbm
    KIND=$kind python3 "$here/make_picture.py" "$width" 1024 small.pgm
    "$cuttool" encode pic.pgm PIC.CUT
    "$cuttool" encode small.pgm SMALL.CUT
    "$cuttool" tiff PIC.CUT bilevel.tif
    ls -l PIC.CUT bilevel.tif

    tiff_size=$(stat -c %s bilevel.tif)
    "$cuttool" decode --format pgm PIC.CUT grey.pgm
    pgm_size=$(stat -c %s grey.pgm)
    rm -f grey.pgm
    baseline=()
    if [ -n "${BASELINE:-}" ]; then
        baseline=(--command-name "today: cuttool tiff" "$BASELINE tiff PIC.CUT out.tif"
            --command-name "today: cuttool tiff, 1 CPU" "taskset -c 0 $BASELINE tiff PIC.CUT out.tif"
            --command-name "today: decode to PGM" "$BASELINE decode --format pgm PIC.CUT out.pgm"
            --command-name "today: decode to PGM, 1 CPU" "taskset -c 0 $BASELINE decode --format pgm PIC.CUT out.pgm")
    fi
    hyperfine -N --warmup 3 --runs "$runs" --export-json "$kind.json" \
        --prepare "rm -f $outputs" \
        --command-name "cuttool tiff" "$cuttool tiff PIC.CUT out.tif" \
        --command-name "cuttool tiff, 1 CPU" "taskset -c 0 $cuttool tiff PIC.CUT out.tif" \
        --command-name "decode to PGM" "$cuttool decode --format pgm PIC.CUT out.pgm" \
        --command-name "decode to PGM, 1 CPU" "taskset -c 0 $cuttool decode --format pgm PIC.CUT out.pgm" \
        "${baseline[@]}" \
        --command-name "tiffcp -c none" "tiffcp -c none bilevel.tif tiffcp.tif" \
        --command-name "pamtotiff -none" "pamtotiff -none pic.pbm -output netpbm.tif" \
        --command-name "cat CUT" "cat PIC.CUT" \
        --command-name "dd TIFF bytes" "dd if=/dev/zero of=zero.tif bs=1M count=$tiff_size iflag=count_bytes status=none" \
        --command-name "dd PGM bytes" "dd if=/dev/zero of=zero.pgm bs=1M count=$pgm_size iflag=count_bytes status=none" \
        --output=null
    python3 - "$kind.json" "${BASELINE:+1}" <<'PY'
import json, statistics, sys
r = {x["command"]: statistics.median(x["times"]) for x in json.load(open(sys.argv[1]))["results"]}
tiff_floor = max(r["cat CUT"], r["dd TIFF bytes"])
pgm_floor = max(r["cat CUT"], r["dd PGM bytes"])
for name, value in sorted(r.items()):
    print("  %-30s %8.1f ms" % (name, value * 1e3))
print("cuttool tiff / tiffcp -c none     = %.2f (goal <= 0.5)" % (r["cuttool tiff"] / r["tiffcp -c none"]))
print("cuttool tiff / floor              = %.2f (goal <= 3)" % (r["cuttool tiff"] / tiff_floor))
print("decode to PGM / floor             = %.2f (goal <= 2)" % (r["decode to PGM"] / pgm_floor))
if sys.argv[2:] and sys.argv[2]:
    print("cuttool tiff, 1 CPU / today's     = %.2f (goal <= 1.0)" % (r["cuttool tiff, 1 CPU"] / r["today: cuttool tiff, 1 CPU"]))
    print("cuttool tiff / today's            = %.2f" % (r["cuttool tiff"] / r["today: cuttool tiff"]))
    print("decode to PGM, 1 CPU / today's    = %.2f" % (r["decode to PGM, 1 CPU"] / r["today: decode to PGM, 1 CPU"]))
    print("decode to PGM / today's           = %.2f" % (r["decode to PGM"] / r["today: decode to PGM"]))
PY
    figure hyperfine "$kind.json" "$kind/"
    figure ratio "$kind/cuttool tiff / tiffcp -c none" "$kind/cuttool tiff" "$kind/tiffcp -c none"
    floor=$(python3 -c "import sys; print(max(float(a) for a in sys.argv[1:]))" \
        "$(figure value "$kind/cat CUT")" "$(figure value "$kind/dd TIFF bytes")")
    figure add "$kind/TIFF floor" "$floor" ms
    floor=$(python3 -c "import sys; print(max(float(a) for a in sys.argv[1:]))" \
        "$(figure value "$kind/cat CUT")" "$(figure value "$kind/dd PGM bytes")")
    figure add "$kind/PGM floor" "$floor" ms
    figure ratio "$kind/cuttool tiff / floor" "$kind/cuttool tiff" "$kind/TIFF floor"
    figure ratio "$kind/decode to PGM / floor" "$kind/decode to PGM" "$kind/PGM floor"
    if [ -n "${BASELINE:-}" ]; then
        figure ratio "$kind/cuttool tiff, 1 CPU / today's" "$kind/cuttool tiff, 1 CPU" \
            "$kind/today: cuttool tiff, 1 CPU"
        figure ratio "$kind/cuttool tiff / today's" "$kind/cuttool tiff" "$kind/today: cuttool tiff"
        figure ratio "$kind/decode to PGM / today's" "$kind/decode to PGM" \
            "$kind/today: decode to PGM"
    fi

    echo "peak memory (maximum resident set size):"
    for cut in SMALL.CUT PIC.CUT; do
        rows=$("$cuttool" info "$cut" | awk '/height/ {print $2}')
        for what in tiff pgm png; do
            rm -f mem.tif mem.pgm mem.png
            case $what in
                tiff) command=(tiff "$cut" mem.tif) ;;
                pgm) command=(decode --format pgm "$cut" mem.pgm) ;;
                png) command=(decode "$cut" mem.png) ;;
            esac
            kb=$(/usr/bin/time -f %M "$cuttool" "${command[@]}" 2>&1 >/dev/null | tail -1)
            echo "  cuttool ${command[*]} ($rows rows): $kb KiB"
            figure add "$kind/peak memory of cuttool $what, $rows rows" "$kb" KiB
        done
    done
    rm -f pic.pgm pic.pbm small.pgm PIC.CUT SMALL.CUT bilevel.tif $outputs mem.tif mem.pgm mem.png
done
