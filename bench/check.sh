#!/usr/bin/env bash
# Runs every benchmark of a benchmark program once, as briefly as each
# allows, and fails when one crashes or reports an error (a missing fixture,
# an allocation in a measured loop, a result that disagrees), or when a
# listed benchmark did not run. The figures are printed, never judged. The
# benchmarks are dealt out to JOBS programs run side by side (all cores by
# default), each with its own scratch folder; each benchmark runs in one.
#
#   check.sh PROGRAM [BENCHMARK FLAGS...]
set -euo pipefail

program=$(realpath "${1:?usage: check.sh PROGRAM [BENCHMARK FLAGS...]}")
shift
jobs=${JOBS:-$(nproc)}

# the benchmarks' scratch files go to a folder of this run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$program" --benchmark_list_tests=true "$@" >"$scratch/names.txt"
count=$(grep -c . "$scratch/names.txt" || true)
if [ "$count" -eq 0 ]; then
  echo "check.sh: $(basename "$program") lists no benchmark" >&2
  exit 1
fi
[ "$jobs" -gt "$count" ] && jobs=$count

# one anchored pattern a share, the names' pattern characters escaped
python3 - "$scratch" "$jobs" <<'PY'
import re, sys
scratch, jobs = sys.argv[1], int(sys.argv[2])
names = [n for n in open(f"{scratch}/names.txt").read().split("\n") if n]
for share in range(jobs):
    mine = names[share::jobs]
    escaped = [re.sub(r'([.\[\]{}()*+?^$|\\])', r'\\\1', n) for n in mine]
    open(f"{scratch}/filter{share}.txt", "w").write("^(" + "|".join(escaped) + ")$")
PY

pids=()
for ((share = 0; share < jobs; share++)); do
  mkdir -p "$scratch/tmp$share"
  TMPDIR="$scratch/tmp$share" "$program" --benchmark_min_time=0 --benchmark_filter="$(cat "$scratch/filter$share.txt")" \
    --benchmark_out="$scratch/results$share.json" --benchmark_out_format=json "$@" >"$scratch/out$share.txt" 2>&1 &
  pids+=($!)
done
status=0
for ((share = 0; share < jobs; share++)); do
  code=0
  wait "${pids[$share]}" || code=$?
  cat "$scratch/out$share.txt"
  if [ "$code" -ne 0 ]; then
    echo "check.sh: $(basename "$program") (share $share of $jobs) ended with status $code" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1

python3 - "$scratch" "$jobs" <<'PY'
import json, sys
scratch, jobs = sys.argv[1], int(sys.argv[2])
listed = [n for n in open(f"{scratch}/names.txt").read().split("\n") if n]
runs = []
for share in range(jobs):
    runs += json.load(open(f"{scratch}/results{share}.json"))["benchmarks"]
errors = [r for r in runs if r.get("error_occurred")]
for r in errors:
    print(f"check.sh: {r['name']}: {r.get('error_message', 'error')}", file=sys.stderr)
ran = {r.get("run_name", r["name"]) for r in runs} | {r["name"] for r in runs}
missing = [n for n in listed if n not in ran]
for n in missing:
    print(f"check.sh: {n} did not run", file=sys.stderr)
if not runs:
    print("check.sh: no benchmark ran", file=sys.stderr)
print(f"benchmarks: {len(runs) - len(errors)} passed, {len(errors)} failed, {len(missing)} did not run")
sys.exit(1 if errors or missing or not runs else 0)
PY
