#!/usr/bin/env bash
# The test runner runs each test once: a test that fails on its first run (and would pass on
# a second) fails the suite and is named; a suite whose tests all pass exits 0.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_project() {  # folder, flaky (0/1)
  mkdir -p "$1"
  local flaky_test=""
  if [ "$2" = 1 ]; then
    flaky_test="add_test(NAME Planted.FailsOnce COMMAND sh -c \"if [ -f '$1/mark' ]; then exit 0; fi; touch '$1/mark'; echo '[  FAILED  ] Planted.FailsOnce'; exit 1\")"
  fi
  cat >"$1/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Planted NONE)
enable_testing()
add_test(NAME Planted.Passes COMMAND sh -c "exit 0")
$flaky_test
CMAKE
  cmake -S "$1" -B "$1/build" >/dev/null
}

failures=0
make_project "$work/flaky" 1
out=$(VELMOTH_NO_XVFB=1 "$root/scripts/run-tests.sh" "$work/flaky/build" 2>&1)
code=$?
# Failed, named among the failures, and not run again (a second run would pass it).
if [ "$code" -eq 0 ] || ! grep -q "The following tests FAILED" <<<"$out" ||
  ! grep -q "Planted.FailsOnce (Failed)" <<<"$out" || grep -q "Planted.FailsOnce .*Passed" <<<"$out"; then
  echo "FAIL: a test that failed on its first run did not fail the suite (exit $code):"
  echo "$out"
  failures=$((failures + 1))
fi

make_project "$work/steady" 0
out=$(VELMOTH_NO_XVFB=1 "$root/scripts/run-tests.sh" "$work/steady/build" 2>&1)
code=$?
if [ "$code" -ne 0 ] || grep -q "FAILED" <<<"$out"; then
  echo "FAIL: a suite that passes at once was reported (exit $code):"
  echo "$out"
  failures=$((failures + 1))
fi

echo "$((2 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
