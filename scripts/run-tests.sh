#!/usr/bin/env bash
# Runs the whole CTest suite of one build folder. Tests that need a display get a
# private Xvfb server, so the suite runs the same on a desktop and on CI.
#
# Every test runs once: a test that fails fails the suite, and there is no second run that
# could let a flaky test pass unseen. CTest names each failed test with its output.
set -euo pipefail
build=${1:?build folder}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
# Mesa's llvmpipe renders on the test's own thread: its worker threads can be caught
# mid-call by LeakSanitizer's stop-the-world at exit, which then crashes the tracer.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# For the same reason no shader cache: Mesa's cache runs a thread of its own in every process
# that draws (the tracer was seen to crash on such a process under a loaded run), and the
# tests should neither read nor write the user's ~/.cache.
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}

if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VELMOTH_NO_XVFB:-}" ] &&
  [ -z "${VELMOTH_IN_XVFB:-}" ]; then
  VELMOTH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs=$(nproc)
# The middle of a long output is cut rather than its end, where the sanitizer's own messages
# are.
exec ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 \
  --test-output-size-failed 1048576 --test-output-truncation middle
