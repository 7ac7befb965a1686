#!/usr/bin/env bash
# Runs the libFuzzer targets of the clang fuzz build.
#   run-fuzz.sh brief NAME     one target for a few seconds from its saved corpus and
#                              regression inputs (make test runs this; exit 77 = no build)
#   run-fuzz.sh full [SECONDS] every target for SECONDS (default 120) each, growing the
#                              working corpus in build/fuzz/corpus, and a table of figures
# A crash leaves its input in build/fuzz/artifacts/NAME/; once the fault is mended, copy the
# input into fuzz/regressions/NAME/ so every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMOTH_FUZZ_BUILD:-build/fuzz}
mode=${1:?brief NAME or full [SECONDS]}

run_one() {  # name seconds corpus-dir
  local name=$1 seconds=$2 corpus=$3
  local exe=$build/fuzz/fuzz_$name
  local artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  # The saved corpus and the regression inputs are read; new inputs go to the working copy.
  # A target without saved crashes has no regressions folder (git keeps no empty ones).
  local inputs=()
  for dir in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
    [ -d "$dir" ] && inputs+=("$dir")
  done
  VELMOTH_ASSETS=$(pwd)/assets "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "${inputs[@]}"
}

case $mode in
  brief)
    name=${2:?target name}
    if [ ! -x "$build/fuzz/fuzz_$name" ]; then
      echo "no fuzz build at $build (make test builds it with clang); skipped"
      exit 77
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    run_one "$name" "${VELMOTH_FUZZ_BRIEF_SECONDS:-10}" "$work" 2>&1 | tail -n 40
    exit "${PIPESTATUS[0]}"
    ;;
  full)
    seconds=${2:-120}
    summary=()
    status=0
    for exe in "$build"/fuzz/fuzz_*; do
      name=${exe##*/fuzz_}
      log=$build/logs/$name.log
      mkdir -p "$build/logs"
      echo "== fuzz_$name for ${seconds}s"
      if run_one "$name" "$seconds" "$build/corpus/$name" >"$log" 2>&1; then crashed=0; else crashed=1; status=1; fi
      runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
      files=$(find "$build/corpus/$name" -type f | wc -l)
      summary+=("$(printf '%-12s %12s inputs  %s crash  corpus %s files' "$name" "${runs:-?}" "$crashed" "$files")")
      [ "$crashed" = 1 ] && grep -a -A 30 'ERROR\|==ERROR\|deadly signal\|Test unit written' "$log" | head -n 40
    done
    printf '%s\n' "${summary[@]}"
    exit $status
    ;;
  *)
    echo "usage: run-fuzz.sh brief NAME | full [SECONDS]" >&2
    exit 2
    ;;
esac
