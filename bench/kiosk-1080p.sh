#!/usr/bin/env bash
# The kiosk's cost of scaling: `kelvane` on the demo device full screen on a
# private 1920x1080 Xvfb display for 60 s (unless given), reporting the CPU time
# it used as CPU-seconds per minute (utime + stime from /proc/PID/stat, read just
# before it is asked to end). A profile line such as "Rotate=90" may be added.
#   bench/kiosk-1080p.sh [path/to/kelvane] [seconds] [extra [Window] line]
set -euo pipefail
cd "$(dirname "$0")/.."
kelvane=${1:-build/app/kelvane}
seconds=${2:-60}
extra=${3:-}
. bench/window-common.sh
start_display 1920x1080

cat >"$work/kiosk.ini" <<INI
[Device]
Base=demo
Root=$work/device
[Window]
FullScreen=true
$extra
INI
start_kelvane "$kelvane" "$work/kiosk.ini"

sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || { echo "kelvane ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
read -r utime stime < <(cpu_of "$app_pid")
end_kelvane

awk -v u="$utime" -v s="$stime" -v t="$ticks" -v secs="$seconds" 'BEGIN {
    cpu = (u + s) / t
    printf "kelvane --device demo full screen at 1920x1080, %d s under Xvfb:\n", secs
    printf "  CPU time %.2f s (user %.2f s, system %.2f s): %.2f CPU-s/min\n", cpu, u / t, s / t, cpu * 60 / secs
}'
