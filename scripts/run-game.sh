#!/usr/bin/env bash
# Starts the game. Without a display there is no window to show, so it runs headless:
# the same scene and frame loop, with what happens printed as frames advance.
set -euo pipefail
exe=${1:?game executable}
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: running headless."
  exec "$exe" --headless "$@"
fi
exec "$exe" "$@"
