#!/usr/bin/env bash
# Times `cuttool tiff` on a 2560 x 32767 CUT file against netpbm's
# `pamtotiff -none` on the same picture as a PBM and against `cat` copying
# the CUT file, in one hyperfine run; then the peak memory of `cuttool tiff`
# at two heights, to show that it does not grow with the picture.
#
#   bench/tiff/run.sh [BUILD_DIR]      (default: build)
#
# Needs hyperfine, netpbm, GNU time and python3 (Debian packages hyperfine,
# netpbm, time, python3). MAXRUN sets the longest run in the picture (8).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
cuttool=$(cd "$build" && pwd)/cuttool/cuttool
[ -x "$cuttool" ] || { echo "no cuttool at $cuttool: build first" >&2; exit 1; }
for tool in hyperfine pamtotiff python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: sudo apt-get install hyperfine netpbm time python3" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
width=2560
height=32767

echo "making a ${width} x ${height} picture in $work"
python3 "$here/make_picture.py" "$width" "$height" pic.pgm pic.pbm
python3 "$here/make_picture.py" "$width" 1024 small.pgm
"$cuttool" encode pic.pgm PIC.CUT
"$cuttool" encode small.pgm SMALL.CUT
"$cuttool" info PIC.CUT
ls -l PIC.CUT pic.pbm

hyperfine -N --warmup 3 --runs 20 \
    --command-name "cuttool tiff" "$cuttool tiff PIC.CUT out.tif" \
    --command-name "pamtotiff -none" "pamtotiff -none pic.pbm -output netpbm.tif" \
    --command-name "cat" "sh -c 'cat PIC.CUT > copy.cut'"

echo
echo "peak memory of cuttool tiff (maximum resident set size):"
for cut in SMALL.CUT PIC.CUT; do
    kb=$(/usr/bin/time -f %M "$cuttool" tiff "$cut" mem.tif 2>&1 >/dev/null | tail -1)
    echo "  $cut ($("$cuttool" info "$cut" | awk '/height/ {print $2}') rows): $kb KiB"
done
