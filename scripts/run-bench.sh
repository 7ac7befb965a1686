#!/usr/bin/env bash
# Runs every benchmark executable of a build folder (bench/<layer>/<module>/bench_*) and
# prints their reports. Rendering benchmarks get a private Xvfb server when one is at hand.
set -euo pipefail
build=${1:?build folder}
status=0
wrap=()
if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VELMOTH_NO_XVFB:-}" ]; then
  wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
while IFS= read -r b; do
  echo "== ${b#"$build"/}"
  "${wrap[@]}" "$b" --benchmark_counters_tabular=true ${BENCH_ARGS:-} || status=1
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)
exit $status
