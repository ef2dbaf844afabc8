# What the benchmark scripts share: cuttool found in a build, the tools a
# script needs checked, a scratch directory that is current while the
# script runs and removed at its end, and the run's figures kept as JSON. A
# script does
#     here=$(cd "$(dirname "$0")" && pwd)
#     source "$here/../common.sh"
#     bench_start "${1:-build}" "DEBIAN PACKAGES" TOOL...
#     bench_figures NAME
# and then has $build, $cuttool, $work and $figures, and records each
# figure it prints with `figure add NAME VALUE UNIT`, `figure hyperfine
# FILE.json [PREFIX]`, `figure gbench FILE.json [PREFIX]` or `figure ratio
# NAME OF OVER` (bench/figures.py says what each keeps).
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

bench_start() {
    local build_dir=$1 packages=$2
    shift 2
    bench_origin=$PWD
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

# KIND.pgm and KIND.cut in the current directory: a WIDTH x HEIGHT picture
# of the named kind (runs, photo, blank: bench/tiff/make_picture.py).
bench_cut_picture() {
    local kind=$1 width=$2 height=$3
    echo "== $kind: a $width x $height picture in $PWD"
    KIND=$kind python3 "$bench_dir/tiff/make_picture.py" "$width" "$height" "$kind.pgm"
    "$cuttool" encode "$kind.pgm" "$kind.cut"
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

# The run's figures go to a new result of bench_results as .json (or to the
# file BENCH_JSON names), and what the script prints from here on to the
# same path as .txt; bench/compare.py sets two such files side by side.
bench_figures() {
    local name=$1 source
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
    [ -n "$source" ] || source=$bench_dir/..
    figures=${BENCH_JSON:-$(bench_results "$name").json}
    case $figures in /*) ;; *) figures=$bench_origin/$figures ;; esac
    python3 "$bench_dir/figures.py" start "$figures" "$name" "$source"
    exec > >(tee "${figures%.json}.txt") 2>&1
    echo "figures of this run (JSON): $figures; cores: $(nproc)"
}

figure() {
    python3 "$bench_dir/figures.py" "$1" "$figures" "${@:2}"
}
