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
