#!/usr/bin/env bash
# Runs every benchmark executable of a build folder and prints their reports.
set -euo pipefail
build=${1:?build folder}
shopt -s nullglob
status=0
for b in "$build"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true ${BENCH_ARGS:-} || status=1
done
exit $status
