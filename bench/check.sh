#!/usr/bin/env bash
# Runs every benchmark of a benchmark program once, as briefly as each
# allows, and fails when one crashes or reports an error (a missing fixture,
# an allocation in a measured loop, a result that disagrees). The figures are
# printed, never judged.
#
#   check.sh PROGRAM [BENCHMARK FLAGS...]
set -euo pipefail

program=$(realpath "${1:?usage: check.sh PROGRAM [BENCHMARK FLAGS...]}")
shift

# the benchmarks' scratch files go to a folder of this run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

status=0
"$program" --benchmark_min_time=0 --benchmark_out="$scratch/results.json" --benchmark_out_format=json "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "check.sh: $(basename "$program") ended with status $status" >&2
  exit 1
fi

python3 - "$scratch/results.json" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
errors = [r for r in runs if r.get("error_occurred")]
for r in errors:
    print(f"check.sh: {r['name']}: {r.get('error_message', 'error')}", file=sys.stderr)
if not runs:
    print("check.sh: no benchmark ran", file=sys.stderr)
print(f"benchmarks: {len(runs) - len(errors)} passed, {len(errors)} failed")
sys.exit(1 if errors or not runs else 0)
PY
