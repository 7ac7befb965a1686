#!/usr/bin/env bash
# Start-up to the first presented frame, as whole processes side by side: the game
# (`velmoth --level N` with VELMOTH_EXIT_AFTER_FIRST_FRAME, which ends the process once its
# first frame is presented) and bench/app's minimal SDL2 + OpenGL program (a 540 x 960
# window, one cleared frame presented). Runs alternate, so a change in the machine's load
# falls on both; prints min / median / max in milliseconds and the ratio of the medians.
#
#   bench/app/run-startup.sh BUILD [RUNS] [LEVEL]
#
# BUILD is a build folder (build/rel); RUNS defaults to 20, LEVEL to 40. Without a
# DISPLAY it starts its own Xvfb through xvfb-run (Mesa's llvmpipe). TASKSET="taskset -c 2"
# pins both programs. The game plays from a fresh, temporary profile folder each run.
set -euo pipefail
build=${1:?build folder}
runs=${2:-20}
level=${3:-40}
game=$build/app/velmoth
minimal=$build/bench/app/minimal_first_frame
for exe in "$game" "$minimal"; do
  [ -x "$exe" ] || { echo "missing $exe (build it first)" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ] && [ -z "${VELMOTH_STARTUP_INNER:-}" ]; then
  exec env VELMOTH_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
pin=(${TASKSET:-})
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# Milliseconds of wall time of one run of the command.
time_ms() {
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
XDG_DATA_HOME=$data/warm VELMOTH_EXIT_AFTER_FIRST_FRAME=1 "${pin[@]}" "$game" --level "$level" \
  >/dev/null 2>&1
"${pin[@]}" "$minimal" >/dev/null 2>&1
: >"$data/game" >"$data/minimal"
for i in $(seq "$runs"); do
  mkdir -p "$data/p$i"
  time_ms env XDG_DATA_HOME="$data/p$i" VELMOTH_EXIT_AFTER_FIRST_FRAME=1 "${pin[@]}" "$game" \
    --level "$level" >>"$data/game"
  time_ms "${pin[@]}" "$minimal" >>"$data/minimal"
done
read -r gmin gmed gmax < <(summary <"$data/game")
read -r mmin mmed mmax < <(summary <"$data/minimal")
printf '%-34s %8s %8s %8s\n' "to the first frame, ms ($runs runs)" min median max
printf '%-34s %8s %8s %8s\n' "velmoth --level $level" "$gmin" "$gmed" "$gmax"
printf '%-34s %8s %8s %8s\n' "minimal SDL2 + OpenGL" "$mmin" "$mmed" "$mmax"
awk -v g="$gmed" -v m="$mmed" 'BEGIN { printf "ratio of the medians: %.2f\n", g / m }'
