# What the cluster tests share; sourced, with src (the source tree), cuttool
# (the program under test) and work (a scratch folder) set. The recipes are
# taken from docs/cluster.md as they stand there, with /data the folder
# $data.
data=$work/data
here=$src/tests/cluster
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
    [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
    echo "all passed"
}

# recipe NAME: the code block that follows "<!-- recipe: NAME -->".
recipe() {
    local text
    text=$(awk -v name="$1" '
        $0 == "<!-- recipe: " name " -->" { found = 1; next }
        found == 1 && /^```/ { found = 2; next }
        found == 2 && /^```$/ { exit }
        found == 2 { print }' "$src/docs/cluster.md")
    [ -n "$text" ] || { echo "FAIL: docs/cluster.md has no recipe '$1'" >&2; exit 1; }
    printf '%s\n' "${text//\/data/$data}"
}

# make_archive: $data/archive, CUT pictures of several sizes in folders,
# among them two names that are not UTF-8 and differ in one byte only, and
# $data/list made by the list recipe. cuttool is on PATH from here on.
make_archive() {
    mkdir -p "$work/bin" "$data/archive/1989/spring" "$data/archive/1990" "$data/png"
    ln -sf "$cuttool" "$work/bin/cuttool"
    PATH=$work/bin:$PATH
    export PATH
    local i name
    for i in $(seq 1 22); do
        case $((i % 3)) in
            0) name="$data/archive/1989/spring/P$i.CUT" ;;
            1) name="$data/archive/1990/scan $i.cut" ;;
            2) name="$data/archive/Pic$i.Cut" ;;
        esac
        cuttool sample "$name" --width $((40 + 7 * i)) --height $((20 + 3 * i)) >/dev/null ||
            { echo "FAIL: cuttool sample"; exit 1; }
    done
    cuttool sample "$data/archive/$(printf 'caf\xe9.cut')" --width 50 --height 30 >/dev/null
    cuttool sample "$data/archive/$(printf 'caf\xe8.cut')" --width 51 --height 30 >/dev/null
    (eval "$(recipe list)") || fail "the list recipe: status $?"
    [ "$(tr -cd '\0' <"$data/list" | wc -c)" -eq 24 ] || fail "the list holds no 24 names"
}

# check_outputs: every output is what cuttool decode makes of its source
# alone, and there is one for every name of the list.
check_outputs() {
    rm -rf "$work/reference"
    mkdir "$work/reference"
    cuttool decode --output-dir "$work/reference" --files-from "$data/list" -0 >/dev/null ||
        fail "the reference decode: status $?"
    diff -r "$data/png" "$work/reference" >"$work/diff.txt" 2>&1 ||
        fail "the outputs differ from the reference: $(cat "$work/diff.txt")"
}

# merge_and_check SHARDS [CHECKER OPTIONS...]: the merge recipe over the
# shards' reports, then every report, the audit trail and the outcomes
# checked against the list.
merge_and_check() {
    local shards=$1
    shift
    (set -o pipefail; eval "$(recipe merge)") >"$work/merge.log" 2>&1 ||
        fail "the merge recipe: $(cat "$work/merge.log")"
    python3 "$here/check_reports.py" --list "$data/list" --shards "$shards" --reports "$data" \
        --audit "$data/audit.json" --outcome "$data/outcome.json" "$@" || fail "the reports"
}
