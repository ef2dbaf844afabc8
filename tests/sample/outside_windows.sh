#!/usr/bin/env bash
# Started where there is no display at all, the sample prints the text of its
# module properties and ends with status 1, without making a window.
set -u
exe=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZENDRY_SAMPLE_LOG \
    timeout 20 "$exe" >"$out" 2>"$err"
status=$?
expected=$'The Zendry Sample Program\nneeds a windowing system to run.'
fail=0
if [ "$status" -ne 1 ]; then
    echo "exit status $status, expected 1"; fail=1
fi
if [ "$(cat "$out")" != "$expected" ]; then
    echo "standard output:"; cat "$out"; echo "expected:"; echo "$expected"; fail=1
fi
[ "$fail" -eq 0 ] || { echo "standard error:"; cat "$err"; }
exit "$fail"
