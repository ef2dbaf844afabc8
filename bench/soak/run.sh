#!/usr/bin/env bash
# Builds the soak programs (Release) and runs both: 10 000 conversions in
# one process of the converter, 2 000 load/paint/copy/paste/save cycles in
# one run of cut. Each prints its memory and handles at the start, after a
# warm-up and at the end, and exits 1 when they did not stay flat.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build-soak"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENDRY_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target soak_tiff soak_cut
status=0
"$BUILD/bench/soak/soak_tiff" "${1:-10000}" || status=1
"$BUILD/bench/soak/soak_cut" "${2:-2000}" || status=1
exit $status
