#!/usr/bin/env bash
# Many outputs written into one folder: `cuttool tiff --output-dir` of 1 000,
# 10 000 and 100 000 small CUT files into one empty folder, with --jobs 1
# and with one job per core, and the time per file at each count against
# the time per file at the first. Resolving each new name costs the same
# however many files the folder already holds, so the time per file stays
# flat; the goal is at most 1.5 times the first count's at every count.
# Also the peak memory of the run (GNU time), which grows with the folder's
# listing.
#
#   bench/folder/run.sh [BUILD_DIR]      (default: build)
#
# Needs GNU time and python3 (Debian packages time, python3). COUNTS sets
# the counts ("1000 10000 100000"; the first is the one compared against),
# CORES the jobs of "all cores" (nproc), RUNS the runs of each case, of
# which the fastest counts (1). The 100 000 case writes 100 000 files of
# about 300 bytes and takes a minute or so: it is a manual run, not part of
# the tests. The figures go to bench/results/folder-TIME-COMMIT.json too,
# beside the summary as .txt (RESULTS_DIR names another folder, BENCH_JSON
# another file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "time python3" /usr/bin/time python3
bench_figures folder
counts=${COUNTS:-1000 10000 100000}
cores=${CORES:-$(nproc)}
runs=${RUNS:-1}
largest=$(for n in $counts; do echo "$n"; done | sort -n | tail -1)

# The sources: one small picture under `largest` names, in folders of 1 000
# (symbolic links, so they take no room), listed in lists of each count.
"$cuttool" sample --width 64 --height 16 pic.cut >/dev/null
echo "making $largest sources in $work"
python3 - "$largest" <<'EOF'
import os, sys
with open("all", "w") as names:
    for i in range(int(sys.argv[1])):
        folder = "src/%d" % (i // 1000)
        os.makedirs(folder, exist_ok=True)
        name = "%s/P%07d.CUT" % (folder, i)
        os.symlink("../../pic.cut", name)
        names.write(name + "\n")
EOF
for n in $counts; do head -n "$n" all > "list-$n"; done

calc() { awk "BEGIN { print ($1) }"; }
declare -A perFile
echo
printf '%8s %6s %10s %14s %12s %10s\n' files jobs seconds "ms per file" "x the first" "peak KiB"
first=${counts%% *}
for jobs in 1 "$cores"; do
    for n in $counts; do
        best=
        for _ in $(seq "$runs"); do
            rm -rf out && mkdir out
            start=$(date +%s.%N)
            peak=$(/usr/bin/time -f %M "$cuttool" tiff --output-dir out --jobs "$jobs" \
                --files-from "list-$n" 2>&1 >/dev/null | tail -1)
            end=$(date +%s.%N)
            made=$(find out -name '*.TIF' | wc -l)
            [ "$made" -eq "$n" ] || { echo "only $made of $n outputs were written" >&2; exit 1; }
            took=$(calc "$end - $start")
            if [ -z "$best" ] || [ "$(calc "$took < $best")" = 1 ]; then
                best=$took bestPeak=$peak
            fi
        done
        ms=$(calc "1000 * $best / $n")
        perFile[$jobs,$n]=$ms
        ratio=$(calc "$ms / ${perFile[$jobs,$first]}")
        printf '%8d %6d %10.2f %14.4f %12.2f %10s\n' "$n" "$jobs" "$best" "$ms" "$ratio" "$bestPeak"
        figure add "$n files, $jobs jobs/time" "$best" s "runs=$runs"
        figure add "$n files, $jobs jobs/time per file" "$ms" ms
        figure add "$n files, $jobs jobs/time per file / that of $first files" "$ratio" ratio
        figure add "$n files, $jobs jobs/peak memory" "$bestPeak" KiB
    done
done

echo
status=0
for jobs in 1 "$cores"; do
    for n in $counts; do
        ratio=$(calc "${perFile[$jobs,$n]} / ${perFile[$jobs,$first]}")
        if [ "$(calc "$ratio > 1.5")" = 1 ]; then
            printf 'goal missed: %d files with %d jobs take %.2f x the time per file of %d\n' \
                "$n" "$jobs" "$ratio" "$first"
            status=1
        fi
    done
done
[ "$status" = 0 ] && echo "goal met: the time per file stays within 1.5 x that of $first files"
exit "$status"
