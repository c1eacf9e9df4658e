#!/usr/bin/env bash
# Starts the game: in a window when a display is there, otherwise a short headless demo with its report.
set -euo pipefail
program=$1; shift
if [ $# -gt 0 ]; then exec "$program" "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then exec "$program"; fi
echo "run: no display found, riding the headless demo (the autopilot on the test track)"
exec "$program" --headless --scene TestTrack --autopilot --seconds 20 --report
