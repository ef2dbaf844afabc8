#!/usr/bin/env bash
# The windowed programs' start-up next to a plain viewer, under Xvfb: the
# time from starting `cut` to its first painted window on a 640 x 480
# picture and on a 2560 x 32767 one, next to feh showing the same pictures
# as PNG, and from starting `tiff` to its first window, next to bareqt (an
# empty Qt window of the same size) and to bareqt --menus (the same window
# under a menu bar of the converter's two menus, which draws text, as
# `tiff` does, and so loads fonts). firstpaint times each: from just before
# the program is started to the moment its window first holds its settled
# picture (taken once before, when the window had been still for a while).
# ROUNDS rounds (20), the commands interleaved in each, without a window
# manager and with openbox; then medians, quartiles and extremes, and the
# ratios. The figures go to bench/results/startup-TIME-COMMIT.json too,
# beside the summary as .txt (RESULTS_DIR names another folder, BENCH_JSON
# another file).
#
#   bench/startup/run.sh [BUILD_DIR]      (default: build)
#
# Measure on a Release build. Needs Xvfb, openbox, feh, xprop and python3
# (Debian packages xvfb, openbox, feh, x11-utils, python3). XVFB_DISPLAY
# sets the display number (a free one is chosen otherwise); WMS the cases
# ("none openbox"); LARGE=0 leaves the 2560 x 32767 picture out. Every
# program runs with the session bus the script is given (none under a bare
# shell: run it under dbus-run-session for a desktop's); the bare window is
# timed a second time with the bus library told there is none, as the
# programs tell it where no bus can be reached, and the window with menus
# only so. BASE_BUILD names a second
# build (an earlier commit's) whose `cut` and `tiff` are timed in the same
# rounds, and whose settled pictures must be the same bytes as this build's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "xvfb openbox feh x11-utils python3" Xvfb openbox feh xprop python3
bench_figures startup
rounds=${ROUNDS:-20}
firstpaint=$build/bench/startup/firstpaint
bareqt=$build/bench/startup/bareqt
for program in "$firstpaint" "$bareqt" "$build/cut/cut" "$build/tiff/tiff"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done

xvfb=
wm=
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    cd / && rm -rf "$work"
}
trap stop EXIT
if [ -n "${XVFB_DISPLAY:-}" ]; then
    Xvfb ":$XVFB_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp 2>xvfb.log &
    xvfb=$!
    number=$XVFB_DISPLAY
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt 2>xvfb.log &
    xvfb=$!
    for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
    number=$(cat display.txt)
fi
export DISPLAY=:$number
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
echo "X server on $DISPLAY ($(nproc) cores)"

echo "making the pictures in $work"
python3 "$here/../tiff/make_picture.py" 640 480 small.pgm
"$cuttool" encode small.pgm SMALL.CUT >/dev/null
"$cuttool" decode SMALL.CUT small.png >/dev/null
names="cut feh tiff bare bare-nobus menus"
if [ -n "${BASE_BUILD:-}" ]; then
    base=$(cd "$BASE_BUILD" && pwd)
    names="$names cut-base tiff-base"
fi
if [ "${LARGE:-1}" != 0 ]; then
    python3 "$here/../tiff/make_picture.py" 2560 32767 large.pgm
    "$cuttool" encode large.pgm LARGE.CUT >/dev/null
    "$cuttool" decode LARGE.CUT large.png >/dev/null
    names="$names cut-large feh-large"
fi
rm -f ./*.pgm

# The environment firstpaint (and so the program) runs with, and the command
# of each name; bare's size is the converter's window's.
environment_of() {
    case $1 in
        bare-nobus | menus) echo "DBUS_SESSION_BUS_ADDRESS=disabled:" ;;
    esac
}
command_of() {
    case $1 in
        cut) echo "$build/cut/cut SMALL" ;;
        feh) echo "feh small.png" ;;
        tiff) echo "$build/tiff/tiff" ;;
        bare) echo "$bareqt $(cat "tiff-size.$case")" ;;
        bare-nobus) echo "$bareqt $(cat "tiff-size.$case")" ;;
        menus) echo "$bareqt --menus $(cat "tiff-size.$case")" ;;
        cut-base) echo "$base/cut/cut SMALL" ;;
        tiff-base) echo "$base/tiff/tiff" ;;
        cut-large) echo "$build/cut/cut LARGE" ;;
        feh-large) echo "feh large.png" ;;
    esac
}

: >times.txt
for case in ${WMS:-none openbox}; do
    if [ "$case" = openbox ]; then
        openbox >openbox.log 2>&1 &
        wm=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.05
        done
    fi
    echo "== window manager: $case; the settled pictures"
    for name in $names; do
        # shellcheck disable=SC2046 # the command's words
        size=$(env $(environment_of "$name") "$firstpaint" --capture "$name.$case.ppm" -- $(command_of "$name") 2>/dev/null)
        echo "  $name: a window of $size"
        [ "$name" = tiff ] && echo "$size" >"tiff-size.$case"
    done
    for name in cut tiff; do
        if [ -e "$name-base.$case.ppm" ]; then
            if cmp -s "$name.$case.ppm" "$name-base.$case.ppm"; then
                echo "  $name: the same settled picture as the base build's"
            else
                echo "  $name: a settled picture other than the base build's" >&2
                exit 1
            fi
        fi
    done
    echo "== $rounds rounds"
    for name in $names; do  # one round to warm the caches
        # shellcheck disable=SC2046
        env $(environment_of "$name") "$firstpaint" --expect "$name.$case.ppm" -- $(command_of "$name") >/dev/null 2>&1 || true
    done
    for round in $(seq "$rounds"); do
        for name in $names; do
            # shellcheck disable=SC2046
            if ms=$(env $(environment_of "$name") "$firstpaint" --expect "$name.$case.ppm" -- $(command_of "$name") 2>/dev/null); then
                echo "$case $name $ms" >>times.txt
            else
                echo "$case $name failed" >>times.txt
            fi
        done
        printf '.'
    done
    echo
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null || true
        wm=
    fi
done

python3 - times.txt "$figures" "$bench_dir" <<'PY'
import collections, statistics, sys
sys.path.insert(0, sys.argv[3])
import figures

labels = {"cut": "cut, 640 x 480", "feh": "feh, 640 x 480", "tiff": "tiff",
          "bare": "bare Qt window", "bare-nobus": "bare Qt window, no bus",
          "menus": "Qt window with menus, no bus",
          "cut-base": "cut, 640 x 480, base", "tiff-base": "tiff, base",
          "cut-large": "cut, 2560 x 32767", "feh-large": "feh, 2560 x 32767"}
times, failed = collections.defaultdict(list), collections.Counter()
for line in open(sys.argv[1]):
    case, name, value = line.split()
    if value == "failed":
        failed[case, name] += 1
    else:
        times[case, name].append(float(value))
out = sys.argv[2]
cases = sorted({c for c, _ in list(times) + list(failed)}, key=lambda c: c != "none")
print()
print("milliseconds from the start to the first painted window:")
print("  %-8s %-30s %8s %8s %8s %8s %8s %5s" % ("wm", "program", "median", "q1", "q3", "min",
                                                "max", "runs"))
for case in cases:
    for name in labels:
        t = sorted(times.get((case, name), []))
        if not t:
            if failed[case, name]:
                print("  %-8s %-30s failed every time" % (case, labels[name]))
            continue
        q = statistics.quantiles(t, n=4) if len(t) > 1 else [t[0], t[0], t[0]]
        print("  %-8s %-30s %8.1f %8.1f %8.1f %8.1f %8.1f %5d%s" % (
            case, labels[name], statistics.median(t), q[0], q[2], t[0], t[-1], len(t),
            " (%d failed)" % failed[case, name] if failed[case, name] else ""))
        figures.add(out, "%s/%s" % (case, labels[name]), statistics.median(t), "ms", q1=q[0],
                    q3=q[2], min=t[0], max=t[-1], runs=len(t), failed=failed[case, name])
print()
goals = (("cut", "feh", "cut / feh, 640 x 480", 1.1),
         ("cut", "bare", "cut / bare Qt window", 1.1),
         ("tiff", "bare", "tiff / bare Qt window", 1.1),
         ("bare", "feh", "bare Qt window / feh", None),
         ("cut", "bare-nobus", "cut / bare window, no bus", None),
         ("tiff", "bare-nobus", "tiff / bare window, no bus", None),
         ("tiff", "menus", "tiff / Qt window with menus", None),
         ("menus", "bare-nobus", "window with menus / bare", None),
         ("cut", "cut-base", "cut / base build's", None),
         ("tiff", "tiff-base", "tiff / base build's", None),
         ("cut-large", "feh-large", "cut / feh, 2560 x 32767", 1.0))
for case in cases:
    for a, b, label, goal in goals:
        if times.get((case, a)) and times.get((case, b)):
            r = statistics.median(times[case, a]) / statistics.median(times[case, b])
            print("  %-8s %-30s = %.2f%s" % (case, label, r, "" if goal is None else
                                               " (goal at most %.1f)" % goal))
            figures.add(out, "%s/%s" % (case, label), r, "ratio")
PY
