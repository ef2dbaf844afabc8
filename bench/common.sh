# What the benchmark scripts share: cuttool found in a build, the tools a
# script needs checked, and a scratch directory that is current while the
# script runs and removed at its end. A script does
#     here=$(cd "$(dirname "$0")" && pwd)
#     source "$here/../common.sh"
#     bench_start "${1:-build}" "DEBIAN PACKAGES" TOOL...
# and then has $build, $cuttool and $work.
bench_start() {
    local build_dir=$1 packages=$2
    shift 2
    build=$(cd "$build_dir" && pwd)
    cuttool=$build/cuttool/cuttool
    [ -x "$cuttool" ] || { echo "no cuttool at $cuttool: build first" >&2; exit 1; }
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "missing $tool: sudo apt-get install $packages" >&2
            exit 1
        }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work"
}

# The path, without extension, of a new result of the benchmark NAME:
# RESULTS_DIR (default bench/results) / NAME-UTC time-commit. A script
# writes its summary there as .txt and its figures as .json.
bench_results() {
    local dir=${RESULTS_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/results}
    local commit
    commit=$(git -C "$(dirname "${BASH_SOURCE[0]}")" describe --always --dirty 2>/dev/null ||
        echo unknown)
    mkdir -p "$dir"
    echo "$dir/$1-$(date -u +%Y%m%dT%H%M%SZ)-$commit"
}
