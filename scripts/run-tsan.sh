#!/usr/bin/env bash
# The tests of code that runs on threads (the SDK stand-ins' workers, the services and
# analytics that hand their answers to the main thread, events and queues, web requests),
# built with ThreadSanitizer in a build folder of their own and run one program at a time.
# Prints each program's result and the races it reported; fails when any test fails or any
# race is reported.
#
#   scripts/run-tsan.sh [build folder, default build/tsan]
set -euo pipefail
build=${1:-build/tsan}
programs=(
  tests/engine/core/test_engine_core
  tests/engine/models/test_engine_models
  tests/engine/web/test_engine_web
  tests/sdk/common/test_sdk_common
  tests/sdk/firebase/test_sdk_firebase
  tests/sdk/notifications/test_sdk_notifications
  tests/sdk/advertising/test_sdk_advertising
  tests/sdk/facebook/test_sdk_facebook
  tests/sdk/ads/test_sdk_ads
  tests/sdk/store/test_sdk_store
  tests/src/services/test_game_services
  tests/src/analytics/test_game_analytics
  tests/src/ads/test_game_ads
  tests/src/shop/test_game_shop
  tests/src/flow/events/test_game_flow_events
  tests/src/flow/remote/test_game_flow_remote
)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMOTH_TSAN=ON \
    -DVELMOTH_BUILD_BENCH=OFF -DVELMOTH_CHECK_HEADERS=OFF
fi
targets=()
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
cmake --build "$build" -j "${JOBS:-6}" --target "${targets[@]}"

export VELMOTH_ASSETS=${VELMOTH_ASSETS:-$(pwd)/assets}
failed=0
for p in "${programs[@]}"; do
  log=$(mktemp)
  set +e
  "$build/$p" >"$log" 2>&1
  code=$?
  set -e
  races=$(grep -c "WARNING: ThreadSanitizer" "$log" || true)
  echo "$(basename "$p"): exit $code, $races race reports; $(tail -n 1 "$log")"
  if [ "$code" -ne 0 ] || [ "$races" -ne 0 ]; then
    failed=1
    grep -E "^\[ RUN|WARNING: ThreadSanitizer" "$log" | grep -B1 "WARNING" | grep "RUN" |
      sed 's/^/    in /' || true
  fi
  rm -f "$log"
done
exit $failed
