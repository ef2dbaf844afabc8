#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a sample
# picture that it makes itself: looks at it, decodes it to PNG, converts it
# to TIFF and checks every pixel of the TIFF file, and then opens the
# clipboard utility on it when there is a display.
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
"$CUTTOOL" verify "$OUT/SAMPLE.CUT" "$OUT/SAMPLE.TIF"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Opening the clipboard utility on $OUT/SAMPLE.CUT (F2 copies the picture, Ins pastes;"
    echo "close its window to finish). The converter starts with: cd $OUT && $ROOT/build/tiff/tiff"
    cd "$OUT"
    exec "$ROOT/build/cut/cut" SAMPLE
else
    echo "No display here, so no program is opened. From a desktop session run"
    echo "    cd $OUT && $ROOT/build/cut/cut SAMPLE     # the clipboard utility on the sample"
    echo "    cd $OUT && $ROOT/build/tiff/tiff          # the converter"
    echo "or, without a desktop, under xvfb-run: cd $OUT && xvfb-run $ROOT/build/cut/cut SAMPLE"
fi
