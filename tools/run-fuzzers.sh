#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given number of seconds.
#   tools/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build directory}
seconds=${2:-60}
# Real receiver captures seed the corpus when they are at hand (read only).
seeds=${KELVANE_NMEA_CAPTURES:-$(cd "$(dirname "$0")/.." && pwd)/../shared/nmea}
[ -d "$seeds" ] || seeds=
found=0
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  corpus=$(mktemp -d)
  echo "== $(basename "$target") for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -15
  rm -rf "$corpus"
done
[ $found -eq 1 ] || { echo "no fuzz targets in $build/tests/fuzz" >&2; exit 1; }
