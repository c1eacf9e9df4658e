#!/bin/sh
# Records the shipped replays, one per level: the autopilot rides each level and --record tapes its inputs.
# Run from the repository root after changing a level (python3 tools/levels/build_ride_scenes.py), then
# check them with the replay test (motorbike_tests --gtest_filter='RideReplay*').
set -e
BIN=${1:-build/motorbike}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
mkdir -p assets/replays
for mode in free stunt; do
  for level in 1 2 3 4 5 6 7 8; do
    "$BIN" --headless --data-dir "$DATA/$mode$level" --mode $mode --level $level --autopilot --seconds 45 \
      --record assets/replays/${mode}_$level.json --report
  done
done
