#!/usr/bin/env bash
# The Slurm job array of docs/cluster.md on a real one-node Slurm: munged,
# slurmctld and slurmd, started here by hand (as root, with a slurm.conf of
# the test's own in a scratch folder, on free ports) and stopped at the end,
# take the recipe's job file through sbatch, its tasks numbered from 1. One
# task, held up by an input that does not come (a FIFO in the list), is
# killed with scancel, the input put in place, and the task requeued: it
# resumes with --skip-existing and appends to its report. The merge recipe
# makes one audit trail of the reports; every file is converted exactly
# once across the shards.
#   slurm_test.sh SOURCE_DIR CUTTOOL
# Exit status 77 (skipped), with the reason, only where Slurm cannot start.
set -u
src=$1 cuttool=$2
[ "$(id -u)" -eq 0 ] || { echo "SKIP: Slurm cannot start: its daemons run as root here"; exit 77; }
for tool in munged slurmctld slurmd sbatch scontrol scancel sinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: Slurm cannot start: $tool is not installed"; exit 77; }
done
for tool in jq python3 mkfifo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# munged wants every folder above its socket searchable by all.
work=$(mktemp -d /tmp/zendry-cluster.XXXXXX)
chmod 755 "$work"
conf=$work/slurm/slurm.conf
export SLURM_CONF=$conf
cleanup() {
    if [ -f "$work/slurm/slurmctld.pid" ]; then
        scancel --partition=zendry >/dev/null 2>&1
        for _ in $(seq 50); do
            [ -z "$(squeue -h -o %A 2>/dev/null)" ] && break
            sleep 0.2
        done
    fi
    local daemon pid
    for daemon in slurm/slurmd slurm/slurmctld munge/munged; do
        pid=$(cat "$work/$daemon.pid" 2>/dev/null) || continue
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
source "$src/tests/cluster/recipes.sh"

# Two TCP ports that nothing on this machine uses.
used=" $(for f in /proc/net/tcp /proc/net/tcp6; do
    tail -n +2 "$f" 2>/dev/null | while read -r _ address _; do echo $((16#${address##*:})); done
done | tr '\n' ' ') "
ports=()
while [ ${#ports[@]} -lt 2 ]; do
    port=$((20000 + RANDOM % 20000))
    [[ $used == *" $port "* || " ${ports[*]:-} " == *" $port "* ]] || ports+=("$port")
done

# ---- munge, slurmctld and slurmd ---------------------------------------
mkdir -p "$work/munge" "$work/slurm/state" "$work/slurm/spool"
chmod 755 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 600 "$work/munge/munge.key"
munged --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
    --seed-file="$work/munge/seed" >"$work/munge/start.log" 2>&1 ||
    { echo "SKIP: Slurm cannot start: munged: $(tail -n1 "$work/munge/start.log")"; exit 77; }
# A requeued task waits out the job credential's lifetime (cred_expire,
# at least 5 seconds); the scheduler looks at pending jobs every second.
cat >"$conf" <<EOF
ClusterName=zendry
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket,cred_expire=5
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/slurmctld.log
SlurmdLogFile=$work/slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SchedulerParameters=sched_interval=1
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
KillWait=2
NodeName=zendry NodeHostname=$(hostname) NodeAddr=127.0.0.1 CPUs=3 State=UNKNOWN
PartitionName=zendry Nodes=zendry Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -f "$conf" -i >"$work/slurm/start.log" 2>&1 ||
    { echo "SKIP: Slurm cannot start: slurmctld: $(tail -n1 "$work/slurm/start.log")"; exit 77; }
slurmd -f "$conf" -N zendry >>"$work/slurm/start.log" 2>&1 ||
    { echo "SKIP: Slurm cannot start: slurmd: $(tail -n1 "$work/slurm/start.log")"; exit 77; }
for _ in $(seq 100); do
    [ "$(sinfo -h -n zendry -o %t 2>/dev/null)" = idle ] && break
    sleep 0.2
done
if [ "$(sinfo -h -n zendry -o %t 2>/dev/null)" != idle ]; then
    echo "SKIP: Slurm cannot start: the node is not idle: $(tail -qn1 "$work/slurm/slurmd.log" "$work/slurm/slurmctld.log" 2>/dev/null | tr '\n' ' ')"
    exit 77
fi

# state TASK: the job state of an array task (RUNNING, COMPLETED, ...).
state() { scontrol -o show job "$1" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p'; }
# wait_for SECONDS CONDITION...: true once the condition holds.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
lines() { [ "$(cat "$data/report-$1.json" 2>/dev/null | wc -l)" -eq "$2" ]; }
# ended TASK STATE: the task is in STATE, or has failed.
ended() { local s; s=$(state "$1"); [ "$s" = "$2" ] || [ "$s" = FAILED ]; }
show() { echo "$(state "$1"); $(cat "$work/slurm-${1##*_}.out" 2>/dev/null)"; }

# ---- the array ----------------------------------------------------------
make_archive
mapfile -d '' names <"$data/list"
# Shard 1 of 3 takes positions 1, 4, 7, 10, 13, ...: it converts four and
# waits on the fifth.
held_at=13
held=${names[held_at]}
mv "$held" "$work/held.cut"
mkfifo "$held"
recipe slurm >"$work/cut-to-png.sbatch"
job=$(sbatch --parsable --array=1-3 --cpus-per-task=1 --output="$work/slurm-%a.out" \
    "$work/cut-to-png.sbatch" 2>&1) || { echo "FAIL: sbatch: $job"; exit 1; }
wait_for 60 ended "${job}_1" COMPLETED
wait_for 60 ended "${job}_3" COMPLETED
wait_for 60 lines 1 4
[ "$(state "${job}_1")" = COMPLETED ] || fail "task 1: $(show "${job}_1")"
[ "$(state "${job}_3")" = COMPLETED ] || fail "task 3: $(show "${job}_3")"
[ "$(state "${job}_2")" = RUNNING ] || fail "task 2 is not waiting on its input: $(show "${job}_2")"
lines 1 4 || fail "task 2 reported $(wc -l <"$data/report-1.json") files before its held one, not 4"

scancel "${job}_2"
wait_for 30 ended "${job}_2" CANCELLED || fail "scancel: task 2 is $(state "${job}_2")"
rm "$held"
mv "$work/held.cut" "$held"
scontrol requeue "${job}_2" || fail "scontrol requeue ${job}_2"
wait_for 60 ended "${job}_2" COMPLETED
[ "$(state "${job}_2")" = COMPLETED ] || fail "the requeued task 2: $(show "${job}_2")"
for task in 1 2 3; do
    code=$(scontrol -o show job "${job}_$task" | sed -n 's/.* ExitCode=\([0-9:]*\).*/\1/p')
    [ "$code" = 0:0 ] || fail "task $task: exit code '$code': $(cat "$work/slurm-$task.out")"
done

check_outputs
merge_and_check 3 --requeued 1 --held "$held_at"
finish
