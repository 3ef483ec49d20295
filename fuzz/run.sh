#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (see CMakeLists.txt here).
#
#   run.sh regress BUILD [TARGET...]
#       Replays every kept input under regressions/<target>/, then runs
#       FUZZ_RUNS (default 2000, 400 for fuzz_znstate, fuzz_datview, fuzz_cheat, fuzz_flux_formats and fuzz_debugcon) inputs grown from the seed corpus, for every
#       target, FUZZ_JOBS (default: processors) processes at a time. The
#       targets whose inputs each take a large share of a second grow theirs
#       in several processes side by side, seeded apart, which share the runs
#       out between them; those start first. Fails on any crash, leak, timeout
#       or runaway allocation.
#   run.sh long BUILD [TARGET...]
#       Fuzzes each target for FUZZ_SECONDS (default 600), FUZZ_JOBS (default
#       4) at a time; fuzz_znstate, whose inputs each run a whole board, runs
#       until it has tried 100,000 inputs however long that takes. The corpus
#       grows in BUILD/fuzz/work/<target> and findings land in
#       BUILD/fuzz/findings/<target>/; a finding fails the run.
#
# FUZZ_FLAGS adds libFuzzer flags to every run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?usage: run.sh regress|long BUILD [TARGET...]}
build=$(cd "${2:?usage: run.sh regress|long BUILD [TARGET...]}" && pwd)
shift 2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "run.sh: no fuzz targets in $build (configure with -DVEXO_BUILD_FUZZ=ON)" >&2; exit 1; }

# Inputs longer than a target's format needs only slow it down; kept
# regression inputs are replayed whole whatever their length.
max_len() {
  case $1 in
    fuzz_avi) echo 65536 ;;
    fuzz_vbi) echo 40000 ;;
    fuzz_unzip|fuzz_un7z|fuzz_zippath|fuzz_png|fuzz_huffyuv|fuzz_xml) echo 16384 ;;
    fuzz_jedec) echo 8192 ;;
    fuzz_hash|fuzz_opresolv) echo 512 ;;
    *) echo 4096 ;;
  esac
}

out=$build/fuzz
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/vexo-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# the targets keep their own scratch files here
export TMPDIR=$scratch
mkdir -p "$out/logs"

# The floppy and tape targets may take what a drive or deck takes for a real
# image: an input that makes them hold more memory or work longer is a
# finding. The freed memory that AddressSanitizer holds back to catch late
# uses counts in the resident size too; they hold back 16 MB of it, not 256.
bounded() {
  case $1 in
    fuzz_mfi|fuzz_flux_formats|fuzz_sector_formats|fuzz_cassette) return 0 ;;
    *) return 1 ;;
  esac
}

limits() {
  if bounded "$1"; then echo "-rss_limit_mb=256 -timeout=2"; else echo "-rss_limit_mb=2048 -timeout=25"; fi
}

asan_options() {
  if bounded "$1"; then echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"; else echo "${ASAN_OPTIONS:-}"; fi
}

common_flags() {
  local target=$1
  mkdir -p "$out/findings/$target"
  echo "$(limits "$target") -max_len=$(max_len "$target") -artifact_prefix=$out/findings/$target/ -print_final_stats=1"
  [ -f "$here/$target.dict" ] && echo "-dict=$here/$target.dict"
  echo "${FUZZ_FLAGS:-}"
}

# Inputs grown from the seeds in a replay: the machine-state target runs a
# whole board for two frames per input, some hundred times slower than the rest,
# and the DAT view target a machine with its UI for a few dozen frames; the
# flux formats target saves and reloads a whole disk of 84 x 2 tracks; the
# debugger console target starts a machine with its debugger per input.
regress_runs() {
  case $1 in
    fuzz_znstate|fuzz_datview|fuzz_cheat|fuzz_flux_formats|fuzz_debugcon) echo "${FUZZ_RUNS:-400}" ;;
    *) echo "${FUZZ_RUNS:-2000}" ;;
  esac
}

# Processes a target's grown inputs are shared out over in a replay: each of
# these targets alone took longer than the whole of the others' replay. The
# first process replays the kept inputs too.
regress_shares() {
  case $1 in
    fuzz_flux_formats|fuzz_gdbstub) echo 4 ;;
    fuzz_datview|fuzz_inp) echo 2 ;;
    *) echo 1 ;;
  esac
}

# One share of a target's replay: `regress_one TARGET SHARE` of
# regress_shares TARGET, counted from 1; its log is the target's log for a
# share 1 of 1, else that name with .SHARE before .log.
regress_one() {
  local target=$1 share=$2 shares
  shares=$(regress_shares "$target")
  local log=$out/logs/$target.regress.log
  [ "$shares" -gt 1 ] && log=$out/logs/$target.regress.$share.log
  local bin=$build/$target flags
  flags=$(common_flags "$target")
  : > "$log"
  local kept=("$here/regressions/$target"/*)
  if [ "$share" -eq 1 ] && [ -e "${kept[0]}" ]; then
    # shellcheck disable=SC2086
    ASAN_OPTIONS=$(asan_options "$target") "$bin" $(limits "$target") ${FUZZ_FLAGS:-} "${kept[@]}" >> "$log" 2>&1 || return 1
  fi
  local runs total
  total=$(regress_runs "$target")
  runs=$(( total / shares + (share <= total % shares ? 1 : 0) ))
  local grown=$scratch/grown-$target-$share
  mkdir -p "$grown"
  # shellcheck disable=SC2086
  ASAN_OPTIONS=$(asan_options "$target") "$bin" $flags -seed="$share" -runs="$runs" "$grown" "$out/corpus/$target" >> "$log" 2>&1 || return 1
}

# How long a target fuzzes in a long run: a time, or a count of inputs.
long_limit() {
  case $1 in
    fuzz_znstate) echo "-runs=100000" ;;
    *) echo "-max_total_time=${FUZZ_SECONDS:-600}" ;;
  esac
}

long_one() {
  local target=$1 log=$out/logs/$1.long.log
  local bin=$build/$target flags
  flags=$(common_flags "$target")
  mkdir -p "$out/work/$target"
  local dirs=("$out/work/$target" "$out/corpus/$target")
  [ -d "$here/regressions/$target" ] && dirs+=("$here/regressions/$target")
  # shellcheck disable=SC2086
  ASAN_OPTIONS=$(asan_options "$target") "$bin" $flags -use_value_profile=1 $(long_limit "$target") \
      "${dirs[@]}" > "$log" 2>&1
}

case $mode in
  regress) run=regress_one; jobs=${FUZZ_JOBS:-$(nproc)} ;;
  long) run=long_one; jobs=${FUZZ_JOBS:-4} ;;
  *) echo "run.sh: unknown mode $mode" >&2; exit 1 ;;
esac

shares_of() {
  if [ "$mode" = regress ]; then regress_shares "$1"; else echo 1; fi
}

# the work, "target share" a line: the shared-out targets first
work=()
for target in "${targets[@]}"; do
  [ -x "$build/$target" ] || { echo "run.sh: $build/$target is not built" >&2; exit 1; }
  n=$(shares_of "$target")
  [ "$n" -gt 1 ] && for ((share = 1; share <= n; share++)); do work+=("$target $share"); done
done
for target in "${targets[@]}"; do
  [ "$(shares_of "$target")" -eq 1 ] && work+=("$target 1")
done

status=$scratch/status
mkdir -p "$status"
for item in "${work[@]}"; do
  read -r target share <<< "$item"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  if [ "$mode" = regress ]; then
    ( if "$run" "$target" "$share"; then touch "$status/$target.$share.ok"; fi ) &
  else
    ( if "$run" "$target"; then touch "$status/$target.$share.ok"; fi ) &
  fi
done
wait

failed=0
for target in "${targets[@]}"; do
  n=$(shares_of "$target")
  logs=("$out/logs/$target.$mode.log")
  [ "$n" -gt 1 ] && logs=()
  for ((share = 1; share <= n; share++)); do
    [ "$n" -gt 1 ] && logs+=("$out/logs/$target.$mode.$share.log")
  done
  runs=0
  ok=true
  for ((share = 1; share <= n; share++)); do
    log=${logs[$((share - 1))]}
    count=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    runs=$((runs + ${count:-0}))
    [ -e "$status/$target.$share.ok" ] || ok=false
  done
  if $ok; then
    printf '%-18s ok    %s runs\n' "$target" "$runs"
  else
    failed=1
    for ((share = 1; share <= n; share++)); do
      [ -e "$status/$target.$share.ok" ] && continue
      log=${logs[$((share - 1))]}
      printf '%-18s FAIL  (log: %s)\n' "$target" "$log"
      grep -a -E 'ERROR|check failed|SUMMARY|Test unit written|^artifact' "$log" | head -5 | sed 's/^/    /'
    done
  fi
done
exit $failed
