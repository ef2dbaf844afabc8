#!/usr/bin/env bash
# Every C++ source and header is formatted as the repository's .clang-format
# says: clang-format --dry-run -Werror names each line it would change, and
# any such line fails the check.
#
#   format_check.sh SOURCE_DIR        every .cpp and .h that git tracks there
#                                     (in a copy without git, every one)
#   format_check.sh --files FILE...   the files given
set -u
command -v clang-format >/dev/null || { echo "clang-format is missing (Debian package clang-format)"; exit 1; }
if [ "${1:-}" = "--files" ]; then
    shift
    files=("$@")
else
    root=${1:?usage: format_check.sh SOURCE_DIR | --files FILE...}
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -d '' files < <(git -C "$root" ls-files -z -- '*.cpp' '*.h' | sed -z "s|^|$root/|")
    else
        # A copy without git: its sources, build folders left out.
        mapfile -d '' files < <(find "$root" -path "$root/build*" -prune -o \
            \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
    fi
fi
[ ${#files[@]} -gt 0 ] || { echo "no files to check"; exit 1; }
printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P 4 clang-format --dry-run -Werror 2>&1 |
    grep -E 'clang-format-violations' | sed -E 's/:[0-9]+:[0-9]+: error: .*$//' | sort | uniq -c |
    awk '{print $2 ": " $1 " place(s) to format"; bad=1} END {exit bad ? 1 : 0}'
status=$?
[ "$status" -eq 0 ] && echo "${#files[@]} files formatted" || echo "run clang-format -i on the files above"
exit "$status"
