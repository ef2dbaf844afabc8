#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a sample
# picture that it makes itself: looks at it, decodes it to PNG, converts it
# to TIFF, and then opens the converter when there is a display.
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
echo "Converted to TIFF: $OUT/SAMPLE.TIF"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Opening the converter in $OUT (File > Convert..., then close its window to finish)."
    cd "$OUT"
    exec "$ROOT/build/tiff/tiff"
else
    echo "No display here, so the converter is not opened. From a desktop session run:"
    echo "    cd $OUT && $ROOT/build/tiff/tiff"
    echo "or, without a desktop: xvfb-run $ROOT/build/tiff/tiff"
fi
