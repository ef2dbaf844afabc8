"""Checks the reports of the shards of one batch against its list.

Every report-K.json line is valid JSON with the run it belongs to; shard K
reports only the inputs at the positions K modulo the number of shards; each
input of the list is converted exactly once across all the shards, and none
fails. The audit trail holds every line of every report, unchanged, ordered
by the time the runs started and, within one report, in the order written;
the outcome holds, for each input, the line that converted it. Each line that
converted an input says that its output was verified, and holds the SHA-256
of its source and of its output as they are.

With --requeued K --held P, shard K was killed while it waited on the input
at position P and was run again: its first run converted the shard's inputs
before P, and its second skipped those and converted the rest. Every other
shard ran once.

Names are compared as bytes: a byte of a name that is not UTF-8 is written
as \\udc80 to \\udcff, which surrogateescape turns back into that byte.
"""
import argparse
import hashlib
import json
import os
import re
import sys

RUN = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ-\d+$")
problems = []


def problem(text):
    problems.append(text)


def name_bytes(text):
    return text.encode("utf-8", "surrogateescape")


def sha256_of(name):
    try:
        with open(name, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    except OSError as e:
        return "unreadable (%s)" % e


def check_proof(path, entry, folder):
    """A converted input's line proves what it did: the output was read
    back and matched, and the digests are those of the source and of the
    output as they are now (a relative name from the folder the task ran
    in, that of the reports)."""
    if entry.get("verified") is not True:
        problem("%s: %r is not verified" % (path, entry["source"]))
    for key, name in (("source_sha256", "source"), ("target_sha256", "target")):
        want = sha256_of(os.path.join(os.fsencode(folder), name_bytes(entry[name])))
        if entry.get(key) != want:
            problem("%s: %s of %r is %s, not %s" % (path, key, entry[name], entry.get(key), want))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", required=True)
    parser.add_argument("--shards", type=int, required=True)
    parser.add_argument("--reports", required=True)
    parser.add_argument("--audit", required=True)
    parser.add_argument("--outcome", required=True)
    parser.add_argument("--requeued", type=int)
    parser.add_argument("--held", type=int)
    args = parser.parse_args()

    with open(args.list, "rb") as f:
        names = f.read().split(b"\0")[:-1]
    position = {name: i for i, name in enumerate(names)}
    if len(position) != len(names):
        problem("the list names one file twice")

    converting = {}  # input -> the raw line that converted it
    reports = []  # (shard, raw lines)
    for k in range(args.shards):
        path = os.path.join(args.reports, "report-%d.json" % k)
        with open(path, "rb") as f:
            raw = f.read().decode("utf-8")
        lines = raw.split("\n")
        if lines[-1] != "":
            problem("%s does not end with a whole line" % path)
        lines = lines[:-1]
        reports.append((k, lines))
        runs = []  # the runs of this report, in the order of their lines
        by_run = {}
        for line in lines:
            try:
                entry = json.loads(line)
            except ValueError as e:
                problem("%s: not JSON (%s): %s" % (path, e, line))
                continue
            run = entry.get("run")
            if not isinstance(run, str) or not RUN.match(run):
                problem("%s: no run of the form TIME-PID: %s" % (path, line))
                continue
            if run not in by_run:
                runs.append(run)
                by_run[run] = []
            elif runs[-1] != run:
                problem("%s: the lines of run %s are not together" % (path, run))
            source = name_bytes(entry["source"])
            if source not in position:
                problem("%s: %r is not in the list" % (path, source))
                continue
            if position[source] % args.shards != k:
                problem("%s: %r is at position %d, not shard %d's"
                        % (path, source, position[source], k))
            by_run[run].append((entry["status"], position[source]))
            if entry["status"] == "converted":
                if source in converting:
                    problem("%r converted twice" % source)
                converting[source] = line
                check_proof(path, entry, args.reports)
            elif entry["status"] != "skipped":
                problem("%s: %s" % (path, line))
        expected_runs = 2 if k == args.requeued else 1
        if len(runs) != expected_runs:
            problem("%s holds %d runs, not %d: %s" % (path, len(runs), expected_runs, runs))
        elif any(later < earlier for earlier, later in zip(runs, runs[1:])):
            problem("%s: the runs are not in the order they started: %s" % (path, runs))
        mine = [i for i in range(len(names)) if i % args.shards == k]
        if k == args.requeued and len(runs) == 2:
            before = sorted(i for i in mine if i < args.held)
            first, second = by_run[runs[0]], by_run[runs[1]]
            if sorted(first) != [("converted", i) for i in before]:
                problem("%s: the first run did %s, not convert %s" % (path, first, before))
            expected = sorted([("skipped", i) for i in before] +
                              [("converted", i) for i in mine if i >= args.held])
            if sorted(second) != expected:
                problem("%s: the second run did %s, not %s" % (path, sorted(second), expected))
        elif len(runs) == 1:
            if sorted(by_run[runs[0]]) != [("converted", i) for i in mine]:
                problem("%s: did %s" % (path, sorted(by_run[runs[0]])))
    for name in names:
        if name not in converting:
            problem("%r was never converted" % name)

    with open(args.audit, "rb") as f:
        audit = f.read().decode("utf-8").split("\n")[:-1]
    everything = [line for _, lines in reports for line in lines]
    if sorted(audit) != sorted(everything):
        problem("the audit trail is not the reports' lines: %d lines, not %d"
                % (len(audit), len(everything)))
    starts = [json.loads(line).get("run", "")[:20] for line in audit]
    if starts != sorted(starts):
        problem("the audit trail is not in the order the runs started")
    for k, lines in reports:
        own = set(lines)
        if [line for line in audit if line in own] != lines:
            problem("the audit trail changes the order of report-%d.json" % k)

    with open(args.outcome, "rb") as f:
        outcome = f.read().decode("utf-8").split("\n")[:-1]
    if sorted(outcome) != sorted(converting.values()):
        problem("the outcome is not the line that converted each input: %d lines for %d inputs\n%s"
                % (len(outcome), len(names), "\n".join(sorted(set(outcome) ^ set(converting.values())))))

    for p in problems[:10]:
        print("FAIL:", p)
    if len(problems) > 10:
        print("FAIL: ... and %d more" % (len(problems) - 10))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
