#!/usr/bin/env bash
# cuttool against netpbm, in hyperfine runs:
#   - start-up: `cuttool tiff` of a one-row CUT file against `pamtotiff
#     -none` of the same row as a PBM;
#   - `cuttool decode` of a 2560 x 32767 CUT file to PNG against
#     `pnmtopng` of the same picture as a PGM;
# then the peak memory of every cuttool command at 1024 and at 32767 rows,
# to show that it stays flat in the picture's height.
#
#   bench/cuttool/run.sh [BUILD_DIR]      (default: build)
#
# Needs hyperfine, netpbm, GNU time and python3 (Debian packages hyperfine,
# netpbm, time, python3). MAXRUN sets the longest run in the picture (8).
# The figures go to bench/results/cuttool-TIME-COMMIT.json too, beside the
# summary as .txt (RESULTS_DIR names another folder, BENCH_JSON another
# file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "hyperfine netpbm time python3" \
    hyperfine pamtotiff pnmtopng python3 /usr/bin/time
bench_figures cuttool
width=2560
height=32767
picture="$here/../tiff/make_picture.py"

echo "making pictures of ${width} x 1, x 1024 and x ${height} in $work"
python3 "$picture" "$width" 1 one.pgm one.pbm
python3 "$picture" "$width" 1024 small.pgm
python3 "$picture" "$width" "$height" pic.pgm
"$cuttool" encode one.pgm ONE.CUT
"$cuttool" encode small.pgm SMALL.CUT
"$cuttool" encode pic.pgm PIC.CUT
echo "linked libraries of cuttool: $(ldd "$cuttool" | wc -l)"

echo
hyperfine -N --warmup 5 --runs 100 --export-json start.json \
    --command-name "cuttool tiff (one row)" "$cuttool tiff ONE.CUT one.tif" \
    --command-name "pamtotiff -none (one row)" "pamtotiff -none one.pbm -output netpbm.tif"
figure hyperfine start.json

echo
hyperfine -N --warmup 2 --runs 10 --export-json decode.json \
    --command-name "cuttool decode to PNG" "$cuttool decode PIC.CUT pic.png" \
    --command-name "pnmtopng" "sh -c 'pnmtopng pic.pgm > netpbm.png'"
figure hyperfine decode.json

echo
echo "peak memory (maximum resident set size, KiB) at 1024 and $height rows:"
peak() {
    local kb
    kb=$(/usr/bin/time -f %M "${@:2}" 2>&1 >/dev/null | tail -1)
    figure add "peak memory of cuttool $1, $rows rows" "$kb" KiB
    echo "$kb"
}
for rows in 1024 "$height"; do
    if [ "$rows" = 1024 ]; then cut=SMALL.CUT pgm=small.pgm; else cut=PIC.CUT pgm=pic.pgm; fi
    "$cuttool" decode "$cut" in.png
    printf '  %5s rows:' "$rows"
    printf ' info %s' "$(peak info "$cuttool" info "$cut")"
    printf ', tiff %s' "$(peak tiff "$cuttool" tiff "$cut" mem.tif)"
    printf ', decode png %s' "$(peak "decode png" "$cuttool" decode "$cut" mem.png)"
    printf ', decode pgm %s' "$(peak "decode pgm" "$cuttool" decode "$cut" mem.pgm)"
    printf ', encode png %s' "$(peak "encode png" "$cuttool" encode in.png mem.cut)"
    printf ', encode pgm %s' "$(peak "encode pgm" "$cuttool" encode "$pgm" mem.cut)"
    printf ', thumbnail %s' "$(peak thumbnail "$cuttool" thumbnail "$cut" thumb.png)"
    printf ', sample %s\n' "$(peak sample "$cuttool" sample --width "$width" --height "$rows" mem.cut)"
done
