#!/usr/bin/env bash
# Start-up to the home screen's first frame, as whole processes: `velmoth` with
# VELMOTH_EXIT_AT_HOME_FRAME set boots without the app-open ad and its 1.5 s wait (the boot's
# other steps as a player has them: the loading screen until the services report ready, the
# regular ad set-up, the fade to home) and ends its process (exit 0) once the first frame
# that shows the home screen has been presented. Beside it, the same process to its very
# first frame (VELMOTH_EXIT_AFTER_FIRST_FRAME), so the boot's own share shows. Runs alternate,
# so a change in the machine's load falls on both; prints min / median / max in milliseconds.
#
#   bench/app/run-startup-home.sh BUILD [RUNS]
#
# BUILD is a build folder (build/rel); RUNS defaults to 20. Without a DISPLAY it starts its
# own Xvfb through xvfb-run (Mesa's llvmpipe). TASKSET="taskset -c 2" pins the game. Each run
# plays from a fresh, temporary profile folder, as a new player's first start.
set -euo pipefail
build=${1:?build folder}
runs=${2:-20}
game=$build/app/velmoth
[ -x "$game" ] || { echo "missing $game (build it first)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${VELMOTH_STARTUP_INNER:-}" ]; then
  exec env VELMOTH_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
pin=(${TASKSET:-})
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# Microseconds of wall time of one run of the command.
time_us() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# min / median / max of microsecond figures on stdin, in milliseconds.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.1f %.1f %.1f\n", v[1] / 1000, m / 1000, v[NR] / 1000 }'
}

# One run of each first, not counted: the page cache and the X server warm up.
XDG_DATA_HOME=$data/warm VELMOTH_EXIT_AT_HOME_FRAME=1 "${pin[@]}" "$game" >/dev/null 2>&1
: >"$data/home" >"$data/first"
for i in $(seq "$runs"); do
  mkdir -p "$data/h$i" "$data/f$i"
  time_us env XDG_DATA_HOME="$data/h$i" VELMOTH_EXIT_AT_HOME_FRAME=1 "${pin[@]}" "$game" \
    >>"$data/home"
  time_us env XDG_DATA_HOME="$data/f$i" VELMOTH_EXIT_AFTER_FIRST_FRAME=1 "${pin[@]}" "$game" \
    >>"$data/first"
done
read -r hmin hmed hmax < <(summary <"$data/home")
read -r fmin fmed fmax < <(summary <"$data/first")
printf '%-40s %8s %8s %8s\n' "velmoth, ms ($runs runs)" min median max
printf '%-40s %8s %8s %8s\n' "to the home screen's first frame" "$hmin" "$hmed" "$hmax"
printf '%-40s %8s %8s %8s\n' "to its first frame (the loading screen)" "$fmin" "$fmed" "$fmax"
