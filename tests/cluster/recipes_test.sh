#!/usr/bin/env bash
# The recipes of docs/cluster.md that need no cluster, run as they stand
# there: recipes_test.sh CHECK SOURCE_DIR CUTTOOL, CHECK one of
#   parallel    the GNU parallel recipe with the local host as its one host
#               (--sshlogin :) and with two local workers
#   kubernetes  the Indexed Job read as YAML, its command run once for each
#               completion index
#   manual      cuttool(1) gives the same recipes
# The shards' reports are merged by the merge recipe and checked against the
# list. Exit status 0 passed, 1 failed, 77 skipped (a tool is missing).
set -u
check=$1 src=$2 cuttool=$3
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed"; exit 77; }; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$src/tests/cluster/recipes.sh"

# fresh: no outputs and no reports from an earlier run.
fresh() {
    rm -rf "$data/png" "$data"/report-*.json "$data/audit.json" "$data/outcome.json"
    mkdir "$data/png"
}

case $check in
parallel)
    need parallel; need jq; need python3
    make_archive
    text=$(recipe parallel)
    hosts='-S host1,host2,: -j 1'
    [[ $text == *"$hosts"* ]] || { echo "FAIL: the parallel recipe has no '$hosts'"; exit 1; }
    # parallel keeps its own files under PARALLEL_HOME, not the user's home.
    export PARALLEL_HOME=$work/parallel
    for workers in '--sshlogin : -j 1' '-S : -j 2'; do
        fresh
        (eval "${text/"$hosts"/$workers}") >"$work/parallel.log" 2>&1 ||
            fail "parallel $workers: status $?: $(cat "$work/parallel.log")"
        check_outputs
        merge_and_check 3 || fail "(parallel $workers)"
    done
    ;;

kubernetes)
    need yq; need jq; need python3
    make_archive
    recipe kubernetes >"$work/job.yaml"
    field() { yq -r "$@" "$work/job.yaml"; }
    [ "$(field '.apiVersion + " " + .kind')" = "batch/v1 Job" ] || fail "not a batch/v1 Job"
    [ "$(field .spec.completionMode)" = Indexed ] || fail "completionMode: $(field .spec.completionMode)"
    [ "$(field .spec.template.spec.restartPolicy)" = OnFailure ] ||
        fail "restartPolicy: $(field .spec.template.spec.restartPolicy)"
    [ "$(field -c '.spec.template.spec.containers[0].command')" = '["sh","-c"]' ] ||
        fail "command: $(field -c '.spec.template.spec.containers[0].command')"
    completions=$(field .spec.completions)
    args=$(field '.spec.template.spec.containers[0].args[0]')
    [[ $args == *'--shard "$JOB_COMPLETION_INDEX/'"$completions"'"'* ]] ||
        fail "the command does not split the list in $completions shards: $args"
    fresh
    for i in $(seq 0 $((completions - 1))); do
        JOB_COMPLETION_INDEX=$i sh -c "$args" || fail "index $i: status $?"
    done
    check_outputs
    merge_and_check "$completions"
    ;;

manual)
    need man
    # The rendered page and the recipes, each line without its indentation.
    flat() { sed 's/^ *//' | tr '\n' '\r'; }
    page=$(LC_ALL=C MANWIDTH=250 man -l "$src/packaging/man/cuttool.1" 2>/dev/null |
        sed -n '/^CLUSTERS/,/^SEE ALSO/p' | flat)
    [ -n "$page" ] || fail "cuttool.1 has no CLUSTERS section"
    data=/data
    for name in list slurm parallel merge; do
        [[ $page == *"$(recipe "$name" | flat)"* ]] ||
            fail "cuttool.1 does not give the $name recipe as docs/cluster.md does"
    done
    ;;

*)
    echo "unknown check '$check'"; exit 2 ;;
esac
finish
