#!/usr/bin/env bash
# Runs `kelvane --device demo` in a window on a private Xvfb display for a while
# (60 s unless given) and reports the CPU time it used and its peak resident memory,
# read from /proc (utime + stime, VmHWM) just before it is asked to end.
#   bench/demo-window.sh [path/to/kelvane] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
kelvane=${1:-build/app/kelvane}
seconds=${2:-60}
. bench/window-common.sh
start_display 800x700

# The demo device with its files and settings in the scratch folder.
cat >"$work/demo.ini" <<INI
[Device]
Base=demo
Root=$work/device
[Window]
Scale=1
INI
start_kelvane "$kelvane" "$work/demo.ini"

sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || { echo "kelvane ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
read -r utime stime < <(cpu_of "$app_pid")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
end_kelvane

awk -v u="$utime" -v s="$stime" -v t="$ticks" -v secs="$seconds" -v hwm="$hwm" 'BEGIN {
    cpu = (u + s) / t
    printf "kelvane --device demo, %d s under Xvfb:\n", secs
    printf "  CPU time      %.2f s (user %.2f s, system %.2f s), %.2f%% of one core\n", cpu, u / t, s / t, 100 * cpu / secs
    printf "  peak resident %.1f MiB (VmHWM %d kB)\n", hwm / 1024, hwm
}'
