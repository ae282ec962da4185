#!/usr/bin/env bash
# Instructions the NMEA reader spends per received line, counted by callgrind
# over every real capture joined into one serial stream (comment lines dropped,
# every line ended with CR LF) and fed through kelvane-trace's pseudo-terminal.
#
# Two figures: "toggled" is callgrind's --toggle-collect='CNmeaReader::*', the
# figure earlier counts were taken with. Callgrind switches collection at the
# entry and exit of every matching function, so a CNmeaReader function called
# from another one switches it off until it returns: the figure leaves out
# alternate layers of nested calls. "reader thread" collects everything under
# ReaderThreadProc (the thread's reads, line handling and yields), nothing else.
#
#   bench/reader-instructions.sh [--per-capture] [BUILD_DIR] [CAPTURES_DIR]
#
# BUILD_DIR defaults to build/ of the source tree; CAPTURES_DIR to the
# KELVANE_NMEA_CAPTURES path cached in that build. Needs valgrind.
# --per-capture also gives the reader thread's figure for each capture alone,
# in a run of its own (the thread's start and first allocations then weigh on
# fewer lines).
set -euo pipefail

per_capture=0
if [ "${1:-}" = --per-capture ]; then
  per_capture=1
  shift
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}
captures=${2:-}
if [ -z "$captures" ]; then
  captures=$(sed -n 's/^KELVANE_NMEA_CAPTURES:PATH=//p' "$build_dir/CMakeCache.txt")
fi
trace=$build_dir/tools/kelvane-trace
[ -x "$trace" ] || { echo "no $trace: build kelvane-trace first" >&2; exit 1; }
[ -d "$captures" ] || {
  echo "NMEA captures not found at '$captures': give CAPTURES_DIR, or configure the build with -DKELVANE_NMEA_CAPTURES=FOLDER" >&2
  exit 1
}
command -v valgrind >/dev/null || { echo "valgrind is not installed (tools/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
joined=$work/captures.nmea

# The captures given in name order as one serial stream; CR LF, LF and bare CR
# all end a line.
serial_stream() {
  for file in "$@"; do
    tr '\r' '\n' <"$file" | grep -a -v -e '^#' -e '^$' || true
  done | sed 's/$/\r/'
}
serial_stream "$captures"/*.log >"$joined"
lines=$(wc -l <"$joined")

# Instructions collected with the given function pattern toggling collection,
# over the given stream.
collected() {
  rm -rf "$work/root" && mkdir "$work/root"
  valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$work/callgrind.out" \
    "$trace" --nmea "$2" --device-root "$work/root" >/dev/null 2>"$work/valgrind.log" ||
    { cat "$work/valgrind.log" >&2; exit 1; }
  sed -n 's/^==[0-9]*== Collected : //p' "$work/valgrind.log"
}
toggled=$(collected 'CNmeaReader::*' "$joined")
thread=$(collected 'CNmeaReader::ReaderThreadProc*' "$joined")

echo "lines:                                 $lines"
echo "toggled instructions per line:         $((toggled / lines))"
echo "reader thread instructions per line:   $((thread / lines))"

if [ "$per_capture" = 1 ]; then
  echo "each capture alone (whole thread, instructions per line):"
  for file in "$captures"/*.log; do
    one=$work/one.nmea
    serial_stream "$file" >"$one"
    n=$(wc -l <"$one")
    [ "$n" -gt 0 ] || continue
    printf '  %-36s %5d lines %6d\n' "$(basename "$file")" "$n" "$(($(collected 'CNmeaReader::ReaderThreadProc*' "$one") / n))"
  done
fi
