#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, program,
# end-to-end, package and cluster tests on a normal build, then the unit and program
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# of threaded code under ThreadSanitizer; last, a Release build with warnings
# as errors.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages

# The end-to-end tests need an X server; start one unless a display is given.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAYNUM=$n; break; }
    done
    Xvfb ":$DISPLAYNUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$DISPLAYNUM"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

build "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRY_TEST_BUILD=ON -DZENDRY_WERROR=ON
(cd "$ROOT/build-test" && ctest --output-on-failure --timeout 300 -j "$JOBS" -LE e2e)
# The end-to-end tests drive the real programs through one X server, one at a
# time, on their own; a test that a loaded machine's timing upset is run once
# more (a fault fails both times).
(cd "$ROOT/build-test" && ctest --output-on-failure --timeout 300 -L e2e --repeat until-pass:2)
# The tests that run only when asked for (CONFIGURATION and LABEL): one
# that is skipped says why in one line.
asked_for() {
    (cd "$ROOT/build-test" && ctest --output-on-failure --timeout 600 -C "$1" -L "$2") || return 1
    sed -n "s/^SKIP: /Skipped, the $2 test: /p" "$ROOT/build-test/Testing/Temporary/LastTest.log"
}
asked_for Package package
asked_for Cluster cluster

build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENDRY_TEST_BUILD=ON -DZENDRY_SANITIZE=ON \
      -DZENDRY_BENCH=OFF -DZENDRY_WERROR=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 300 -j "$JOBS" -L 'unit|program')

# The tests that run threaded code (the band threads, the PNG writer's
# threads, the programs and commands that use them) once more under
# ThreadSanitizer: a data race or a lock taken out of order fails them.
build "$ROOT/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRY_TEST_BUILD=ON -DZENDRY_TSAN=ON \
      -DZENDRY_BENCH=OFF -DZENDRY_WERROR=ON
(cd "$ROOT/build-tsan" && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --output-on-failure --timeout 300 -j "$JOBS" -L threads)

# Every build is free of warnings: the Release build (the demo's) too.
build "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release -DZENDRY_WERROR=ON
