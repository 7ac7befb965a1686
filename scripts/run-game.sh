#!/usr/bin/env bash
# Starts the game. Without a display it falls back to a private Xvfb server so the
# command still works on a headless machine.
set -euo pipefail
exe=${1:?game executable}
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  echo "No display found: running under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
exec "$exe" "$@"
