#!/usr/bin/env bash
# Runs the whole CTest suite of one build folder. Tests that need a display get a
# private Xvfb server, so the suite runs the same on a desktop and on CI.
#
# A test that fails is run once more, because the sanitizer runtime can crash on its own at
# exit (below). Every test that needed that second run is named at the end, and fails the
# suite unless its first failure was that known crash: a flaky test is a fault to fix, not
# one to hide.
set -euo pipefail
build=${1:?build folder}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}
# Mesa's llvmpipe renders on the test's own thread: its worker threads can be caught
# mid-call by LeakSanitizer's stop-the-world at exit, which then crashes the tracer.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}

if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VELMOTH_NO_XVFB:-}" ] &&
  [ -z "${VELMOTH_IN_XVFB:-}" ]; then
  VELMOTH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs=$(nproc)
rc=0
# --repeat until-pass:2 runs a failing test once more; CTest writes every attempt, with its
# output, to LastTest.log. The middle of a long output is cut rather than its end, where
# the sanitizer's own messages are.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 \
  --repeat until-pass:2 --test-output-size-failed 1048576 --test-output-truncation middle ||
  rc=$?

log=$build/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit "$rc"

# One line per test that failed an attempt and then passed: "<tolerated> <name>", where
# tolerated is 1 when every failed attempt was LeakSanitizer's tracer crashing at exit
# after the test itself passed, and 0 otherwise.
retried=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); out = ""; inout = 0; next }
  /^Output:$/ { inout = 1; getline; next }
  /^<end of output>$/ { inout = 0; next }
  inout { out = out $0 "\n"; next }
  /^Test Passed\./ { passed[name] = 1; next }
  /^Test Failed/ {
    failed[name] = 1
    tracer = (out ~ /Tracer caught signal/ || out ~ /LeakSanitizer has encountered a fatal error/)
    if (!tracer || out ~ /\[  FAILED  \]/) real[name] = 1
    next
  }
  END { for (n in failed) if (n in passed) print ((n in real) ? 0 : 1), n }
' "$log" | sort -k2)

if [ -n "$retried" ]; then
  echo
  echo "These tests failed once and passed on a second run:"
  while read -r tolerated name; do
    if [ "$tolerated" = 1 ]; then
      echo "  $name  (LeakSanitizer's tracer crashed at exit after the test passed; tolerated)"
    else
      echo "  $name  (FLAKY: the first run failed; see its output above)"
      [ "$rc" -ne 0 ] || rc=1
    fi
  done <<<"$retried"
fi
exit "$rc"
