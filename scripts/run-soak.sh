#!/usr/bin/env bash
# The long soak of play: seeds of many attempts each, from one build folder (make soak uses the
# release build), over a few programs at once, with one summary of the whole run at the end.
#
#   scripts/run-soak.sh <build> [seeds] [attempts per seed]
#
# SOAK_JOBS programs run side by side (default 3: the machine is shared), each a share of the
# seeds through Google Test's sharding. VELMOTH_SOAK_SCOPE=known leaves out what reaches the
# faults once known to be open (see tests/src/gameplay/soak/SoakSettings.h). A fault prints its
# seed, attempt, frame and the attempt's actions; VELMOTH_SOAK_SEED=<seed>
# VELMOTH_SOAK_ATTEMPTS=<attempt> replays it on the same build.
set -euo pipefail
build=${1:?build folder}
seeds=${2:-${VELMOTH_SOAK_SEEDS:-100}}
attempts=${3:-${VELMOTH_SOAK_ATTEMPTS:-30}}
jobs=${SOAK_JOBS:-3}
program=$build/tests/src/gameplay/soak/test_game_play_soak
[ -x "$program" ] || { echo "no soak program at $program" >&2; exit 2; }

out=$(mktemp -d "${TMPDIR:-/tmp}/velmoth-soak-XXXXXX")
export VELMOTH_ASSETS=${VELMOTH_ASSETS:-$(pwd)/assets}
export VELMOTH_SOAK_SEEDS=$seeds VELMOTH_SOAK_ATTEMPTS=$attempts
unset VELMOTH_SOAK_SEED
echo "play soak: $seeds seeds of $attempts attempts, $jobs programs, logs in $out"
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; ++i)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i VELMOTH_SOAK_SUMMARY=$out/summary.$i \
    "$program" >"$out/log.$i" 2>&1 &
  pids+=($!)
done
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
seconds=$(($(date +%s) - start))

# The faults, each with its seed, attempt, frame and actions.
for log in "$out"/log.*; do
  awk '/^play soak (fault|crashed)/ { on = 1 } /^\[  FAILED  \]|^==[0-9]+==/ { on = 0 } on' "$log"
  grep -E '^==[0-9]+==ERROR' "$log" || true
done

# A program that crashed wrote no summary; its crash report names the seed, attempt and frame.
crashes=$(grep -h -A2 '^play soak crashed' "$out"/log.* | grep -E '^  seed ' | sed 's/^ *//' || true)
CRASHES=$crashes python3 - "$seconds" "$out"/summary.* <<'PY'
import os
import sys
from collections import defaultdict
seconds, files = int(sys.argv[1]), [f for f in sys.argv[2:] if os.path.exists(f)]
crashes = [c for c in os.environ.get("CRASHES", "").splitlines() if c]
run, levels, failures = defaultdict(int), set(), []
sections = {"action": defaultdict(int), "outcome": defaultdict(int)}
for path in files:
    for line in open(path):
        count, section, name = line.rstrip("\n").split("\t", 2)
        if section == "run":
            run[name] += int(count)
        elif section == "level":
            levels.add(name)
        elif section == "failure":
            failures.append(name)
        elif section in sections:
            sections[section][name] += int(count)
print(f"\n=== play soak summary ({seconds} s)")
print(f"seeds {run['seeds']}, attempts {run['attempts']}, frames {run['frames']} "
      f"({run['frames'] / 60:.0f} s of play)")
print(f"levels: {run['shipped levels']} shipped, {run['generated levels']} generated, "
      f"{len(levels)} distinct numbers")
for section, title in (("action", "actions"), ("outcome", "outcomes")):
    print(f"{title}:")
    for name, n in sorted(sections[section].items()):
        print(f"  {name:<40} {n}")
print(f"failures: {len(failures)}")
for f in failures:
    print(f"  {f}")
if crashes:
    print(f"crashes: {len(crashes)} (their programs' totals are missing above)")
    for c in crashes:
        print(f"  {c}")
PY
[ "$rc" -eq 0 ] || echo "the soak failed; logs in $out" >&2
exit "$rc"
