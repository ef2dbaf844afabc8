#!/usr/bin/env bash
# Times `cuttool tiff` on 2560 x 32767 CUT files of three kinds of picture
# (runs of 1 to 8 pixels, a photograph-like field, a nearly blank page)
# against libtiff's `tiffcp -c none` rewriting the bilevel TIFF that
# `cuttool tiff` writes (one strip a row), netpbm's
# `pamtotiff -none` making it from a PBM, and `dd` copying the CUT file, in one
# hyperfine run per picture; then the peak memory of `cuttool tiff` at two
# heights, to show that it does not grow with the picture.
#
#   bench/tiff/run.sh [BUILD_DIR]      (default: build)
#
# Needs hyperfine, libtiff-tools, netpbm, GNU time and python3 (Debian
# packages of those names). RUNS sets hyperfine's runs (20), KINDS the
# pictures ("runs photo blank"). Every output is deleted before each run, so
# no tool appends to or replaces what an earlier run left. The figures go to
# bench/results/tiff-TIME-COMMIT.json too, beside the summary as .txt
# (RESULTS_DIR names another folder, BENCH_JSON another file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "hyperfine libtiff-tools netpbm time python3" \
    hyperfine tiffcp pamtotiff python3 /usr/bin/time
bench_figures tiff
width=2560
height=32767
runs=${RUNS:-20}
outputs="out.tif tiffcp.tif netpbm.tif copy.cut"

for kind in ${KINDS:-runs photo blank}; do
    echo "== $kind: a ${width} x ${height} picture in $work"
    KIND=$kind python3 "$here/make_picture.py" "$width" "$height" pic.pgm pic.pbm
    KIND=$kind python3 "$here/make_picture.py" "$width" 1024 small.pgm
    "$cuttool" encode pic.pgm PIC.CUT
    "$cuttool" encode small.pgm SMALL.CUT
    "$cuttool" tiff PIC.CUT bilevel.tif
    ls -l PIC.CUT bilevel.tif

    hyperfine -N --warmup 3 --runs "$runs" --export-json "$kind.json" \
        --prepare "rm -f $outputs" \
        --command-name "cuttool tiff" "$cuttool tiff PIC.CUT out.tif" \
        --command-name "tiffcp -c none" "tiffcp -c none bilevel.tif tiffcp.tif" \
        --command-name "pamtotiff -none" "pamtotiff -none pic.pbm -output netpbm.tif" \
        --command-name "dd" "dd if=PIC.CUT of=copy.cut bs=1M status=none"
    python3 - "$kind.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
c = r["cuttool tiff"]
print("cuttool tiff / tiffcp -c none = %.2f (goal <= 1.0)" % (c / r["tiffcp -c none"]))
print("cuttool tiff / dd             = %.2f (goal <= 2.5)" % (c / r["dd"]))
PY
    figure hyperfine "$kind.json" "$kind/"
    figure ratio "$kind/cuttool tiff / tiffcp -c none" "$kind/cuttool tiff" "$kind/tiffcp -c none"
    figure ratio "$kind/cuttool tiff / dd" "$kind/cuttool tiff" "$kind/dd"

    echo "peak memory of cuttool tiff (maximum resident set size):"
    for cut in SMALL.CUT PIC.CUT; do
        rm -f mem.tif
        kb=$(/usr/bin/time -f %M "$cuttool" tiff "$cut" mem.tif 2>&1 >/dev/null | tail -1)
        rows=$("$cuttool" info "$cut" | awk '/height/ {print $2}')
        echo "  $cut ($rows rows): $kb KiB"
        figure add "$kind/peak memory of cuttool tiff, $rows rows" "$kb" KiB
    done
    rm -f pic.pgm pic.pbm small.pgm PIC.CUT SMALL.CUT bilevel.tif $outputs mem.tif
done
