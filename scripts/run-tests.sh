#!/usr/bin/env bash
# Runs the whole CTest suite of one build folder. Tests that need a display get a
# private Xvfb server, so the suite runs the same on a desktop and on CI.
set -euo pipefail
build=${1:?build folder}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
jobs=$(nproc)
if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VELMOTH_NO_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
fi
exec ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
