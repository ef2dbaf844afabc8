#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a sample
# picture that it makes itself.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DZENDRY_TESTS=OFF -DZENDRY_BENCH=OFF

OUT="$ROOT/out"
mkdir -p "$OUT"
CUTTOOL="$ROOT/build/cuttool/cuttool"
"$CUTTOOL" sample "$OUT/SAMPLE.CUT"
"$CUTTOOL" info "$OUT/SAMPLE.CUT"
"$CUTTOOL" decode "$OUT/SAMPLE.CUT" "$OUT/sample.png"
echo "Decoded picture: $OUT/sample.png"
"$CUTTOOL" tiff "$OUT/SAMPLE.CUT" "$OUT/SAMPLE.TIF"
echo "Converted picture: $OUT/SAMPLE.TIF"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Opening the converter in $OUT (File > Convert..., then type SAMPLE)."
    cd "$OUT" && exec "$ROOT/build/tiff/tiff"
else
    echo "No display here: run $ROOT/build/tiff/tiff from a desktop session,"
    echo "or under a virtual X server: xvfb-run $ROOT/build/tiff/tiff"
fi
