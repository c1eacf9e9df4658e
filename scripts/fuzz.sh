#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time from a copy of its seed corpus; fails on the first
# crash, leak or sanitizer report, leaving the input that caused it in the build folder.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  work="$build/fuzz-work/$name"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/fuzz/corpus/$name/"* "$work/corpus/"
  echo "fuzz: $name for ${seconds} s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" > "$work/log.txt" 2>&1; then
    echo "fuzz: $name failed; see $work/log.txt and $work/artifacts/"
    tail -40 "$work/log.txt"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$work/log.txt" | tail -2 || true
  fi
done
exit $status
