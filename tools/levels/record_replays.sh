#!/bin/sh
# Records the shipped replays, one per level: the autopilot rides each level and --record tapes its inputs.
# Then rides each replay once more as the replay test does and writes its end state hash to
# assets/replays/end_hashes.json, which the test compares against: run this only when a change to the
# physics, the bikes or the levels is meant to change the rides.
# Run from the repository root after changing a level (python3 tools/levels/build_ride_scenes.py), then
# check them with the replay test (motorbike_tests --gtest_filter='RideReplay*').
# With --hashes-only the tapes are kept and only the expected hashes are written again.
set -e
BIN=build/motorbike
RECORD=1
for arg in "$@"; do
  case "$arg" in
    --hashes-only) RECORD=0 ;;
    *) BIN=$arg ;;
  esac
done
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
mkdir -p assets/replays
HASHES="$DATA/hashes"
: > "$HASHES"
for mode in free stunt; do
  for level in 1 2 3 4 5 6 7 8; do
    if [ "$RECORD" = 1 ]; then
      "$BIN" --headless --data-dir "$DATA/$mode$level" --mode $mode --level $level --autopilot --seconds 45 \
        --record assets/replays/${mode}_$level.json --report > /dev/null
    fi
    # The same arguments as the replay test, in a fresh data folder.
    "$BIN" --headless --data-dir "$DATA/check_$mode$level" --replay assets/replays/${mode}_$level.json --seconds 45 \
      --report 2>/dev/null | python3 -c "
import json, sys
r = json.load(sys.stdin)
print('${mode}_$level', r['state_hash'], r.get('finished'), r.get('ride_time', 0))" >> "$HASHES"
  done
done
python3 - "$HASHES" > assets/replays/end_hashes.json <<'PY'
import json, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
for name, _, finished, ride_time in rows:
    print(f"{name}: finished {finished} in {float(ride_time):.2f} s", file=sys.stderr)
print(json.dumps({name: h for name, h, _, _ in rows}, indent=1, sort_keys=True))
PY
