#!/usr/bin/env bash
# Builds and tests every configuration: GCC or Clang, Release or
# RelWithDebInfo, sanitizers on or off. Each has a build folder of its own
# under build/configs and ends with ctest; a table of the results comes last.
# Release keeps NDEBUG (the assertions compiled out); RelWithDebInfo keeps
# them live. Warnings are errors unless WERROR=0.
#
# Usage: scripts/check-configs.sh [NAME...]
#   NAME is one of the configurations, as gcc-release-plain or
#   clang-relwithdebinfo-san; none runs all eight. JOBS sets the parallel
#   jobs (all cores by default), CTEST_ARGS adds arguments to each ctest run.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
werror=$([ "${WERROR:-1}" = 0 ] && echo OFF || echo ON)

bash scripts/install-deps.sh || exit 1

names=()
for compiler in gcc clang; do
  for type in Release RelWithDebInfo; do
    for sanitizers in plain san; do
      names+=("$compiler-${type,,}-$sanitizers")
    done
  done
done
if [ $# -gt 0 ]; then
  for wanted in "$@"; do
    [[ " ${names[*]} " == *" $wanted "* ]] || { echo "no configuration $wanted (one of: ${names[*]})" >&2; exit 2; }
  done
  names=("$@")
fi

rows=()
failed=0
for name in "${names[@]}"; do
  IFS=- read -r compiler type sanitizers <<<"$name"
  case $compiler in
    gcc) cc=gcc; cxx=g++ ;;
    clang) cc=clang; cxx=clang++ ;;
  esac
  case $type in
    release) build_type=Release ;;
    relwithdebinfo) build_type=RelWithDebInfo ;;
  esac
  sanitize=$([ "$sanitizers" = san ] && echo ON || echo OFF)
  dir=build/configs/$name
  log=$dir.log
  mkdir -p build/configs
  echo "== $name: building in $dir (log in $log)"
  start=$(date +%s)
  status=passed
  tests="-"
  {
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$build_type -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
      -DVEXO_SANITIZE=$sanitize -DVEXO_WERROR=$werror -DVEXO_BUILD_TESTS=ON &&
    cmake --build "$dir" -j "$jobs"
  } >"$log" 2>&1 || status="build failed"
  built=$(( $(date +%s) - start ))
  if [ "$status" = passed ]; then
    # shellcheck disable=SC2086
    (cd "$dir" && ctest --output-on-failure --timeout 900 -j"$jobs" ${CTEST_ARGS:-}) >>"$log" 2>&1 || status="tests failed"
    tests=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    [ -n "$tests" ] || tests="-"
  fi
  total=$(( $(date +%s) - start ))
  [ "$status" = passed ] || failed=1
  rows+=("$(printf '%-28s %-13s %7ss %7ss  %s' "$name" "$status" "$built" "$total" "$tests")")
  echo "== $name: $status"
done

echo
printf '%-28s %-13s %8s %8s  %s\n' configuration result build total tests
for row in "${rows[@]}"; do
  echo "$row"
done
exit $failed
