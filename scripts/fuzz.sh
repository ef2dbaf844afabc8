#!/usr/bin/env bash
# Fuzzing campaigns: builds the fuzz programs with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (build-fuzz/), then runs
# one target's campaign or all of them at once, one core each.
#
#   scripts/fuzz.sh [-r RUNS] [-t SECONDS] [-j JOBS] [TARGET...]
#
# TARGET is a folder of tests/fuzz/corpus (all of them when none is named).
# A campaign stops after RUNS executions (default 10000000) or SECONDS
# (default 1800), whichever comes first. Each starts from the committed
# seed corpus and past findings and grows its corpus in
# build-fuzz/campaigns/TARGET/corpus. A finding (crash-*, leak-*,
# timeout-*, oom-*, with the sanitizers' report beside it) is written to
# build-fuzz/campaigns/TARGET/findings/, to be fixed and then kept in
# tests/fuzz/regressions/TARGET/. At the end each campaign's executions,
# time and findings are printed; the exit status is 1 when any campaign
# found something.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=10000000
SECONDS_MAX=1800
JOBS=6
while getopts "r:t:j:h" opt; do
    case $opt in
        r) RUNS=$OPTARG ;;
        t) SECONDS_MAX=$OPTARG ;;
        j) JOBS=$OPTARG ;;
        *) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -gt 0 ]; then
    TARGETS=("$@")
else
    TARGETS=()
    for d in "$ROOT"/tests/fuzz/corpus/*/; do TARGETS+=("$(basename "$d")"); done
fi

BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENDRY_FUZZ=ON -DZENDRY_TEST_BUILD=ON -DZENDRY_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

# A campaign: libFuzzer's own log, and the sanitizers' reports in files of
# their own (the bodies silence the tools' messages while they run).
campaign() {
    local name=$1
    local dir="$BUILD/campaigns/$name"
    mkdir -p "$dir/corpus" "$dir/findings"
    local inputs=("$dir/corpus" "$ROOT/tests/fuzz/corpus/$name")
    [ -d "$ROOT/tests/fuzz/regressions/$name" ] && inputs+=("$ROOT/tests/fuzz/regressions/$name")
    (cd "$dir" &&
        ASAN_OPTIONS="log_path=$dir/findings/asan:detect_leaks=1:abort_on_error=0" \
        UBSAN_OPTIONS="log_path=$dir/findings/ubsan:print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
        ZENDRY_DISPLAY=ega \
        "$BUILD/tests/fuzz/fuzz_$name" -runs="$RUNS" -max_total_time="$SECONDS_MAX" \
            -artifact_prefix="$dir/findings/" -print_final_stats=1 -rss_limit_mb=4096 \
            -timeout=20 "${inputs[@]}" >"$dir/log" 2>&1) || true
}

echo "campaigns: ${TARGETS[*]} (at most $RUNS runs or $SECONDS_MAX s each, $JOBS at once)"
running=0
for name in "${TARGETS[@]}"; do
    rm -rf "$BUILD/campaigns/$name/findings"
    campaign "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

found=0
printf '%-10s %12s %8s %8s %8s %s\n' target executions seconds exec/s "rss MB" findings
for name in "${TARGETS[@]}"; do
    dir="$BUILD/campaigns/$name"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$dir/log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$dir/log" | tail -1)
    findings=$(find "$dir/findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    # A campaign that ended without its final statistics stopped on a finding.
    [ -z "$runs" ] && [ "$findings" -eq 0 ] && findings=1
    [ "$findings" -gt 0 ] && found=1
    printf '%-10s %12s %8s %8s %8s %s\n' "$name" "${runs:-?}" "${secs:-?}" "${rate:-?}" "${rss:-?}" \
        "$findings"
done
exit $found
