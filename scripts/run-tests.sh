#!/usr/bin/env bash
# Runs the whole CTest suite of one build folder. Tests that need a display get a
# private Xvfb server, so the suite runs the same on a desktop and on CI.
set -euo pipefail
build=${1:?build folder}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
# Mesa's llvmpipe renders on the test's own thread: its worker threads can be caught
# mid-call by LeakSanitizer's stop-the-world at exit, which then crashes the tracer.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
jobs=$(nproc)
# A test that fails is run once more, so a sanitizer runtime's own rare crash at exit does
# not fail the suite; a real fault fails both runs.
repeat=(--repeat until-pass:2)
if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VELMOTH_NO_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "${repeat[@]}"
fi
exec ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "${repeat[@]}"
