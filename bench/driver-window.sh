#!/usr/bin/env bash
# kelvane in driver mode beside cgps, both reading one real gpsd fed by the simulated
# chip at 1 Hz, under a private Xvfb display. After a warm-up (5 s) both are measured
# over the same window (60 s unless given): CPU time (utime + stime, fields 14 and 15
# of /proc/PID/stat), wake-ups (voluntary and involuntary context switches of every
# thread, from /proc/PID/task/*/status) and, for kelvane, peak resident memory (VmHWM).
#   bench/driver-window.sh [path/to/kelvane] [seconds] [WIDTHxHEIGHT]
set -euo pipefail
cd "$(dirname "$0")/.."
kelvane=${1:-build/app/kelvane}
seconds=${2:-60}
size=${3:-480x640}
warmup=5
command -v cgps >/dev/null && command -v tmux >/dev/null || { echo "cgps and tmux are needed" >&2; exit 1; }
. bench/driver-common.sh
driver_setup "$kelvane" "$size"

tmux -L "$tmux_name" new-session -d -x 100 -y 40 "cgps 127.0.0.1:$port"
cgps_pid=$(tmux -L "$tmux_name" list-panes -F '#{pane_pid}')

cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/_ctxt_switches:/ {n += $2} END {print n + 0}'; }

sleep "$warmup"
for pid in "$app_pid" "$cgps_pid"; do
    kill -0 "$pid" 2>/dev/null || { echo "a program ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
done
app_cpu0=$(cpu_ticks "$app_pid") app_sw0=$(switches "$app_pid")
cgps_cpu0=$(cpu_ticks "$cgps_pid") cgps_sw0=$(switches "$cgps_pid")
sleep "$seconds"
app_cpu1=$(cpu_ticks "$app_pid") app_sw1=$(switches "$app_pid")
cgps_cpu1=$(cpu_ticks "$cgps_pid") cgps_sw1=$(switches "$cgps_pid")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
grep -q '"mode":[23]' < <(timeout 3 gpspipe -w -n 8 "127.0.0.1:$port" 2>/dev/null) \
    || echo "warning: gpsd reported no fix during the run" >&2

awk -v a0="$app_cpu0" -v a1="$app_cpu1" -v c0="$cgps_cpu0" -v c1="$cgps_cpu1" \
    -v as0="$app_sw0" -v as1="$app_sw1" -v cs0="$cgps_sw0" -v cs1="$cgps_sw1" \
    -v t="$(getconf CLK_TCK)" -v secs="$seconds" -v hwm="$hwm" -v size="$size" 'BEGIN {
    app = (a1 - a0) / t * 60 / secs
    cgps = (c1 - c0) / t * 60 / secs
    printf "driver mode at %s, 1 Hz gpsd, %d s after a %d s warm-up:\n", size, secs, 5
    printf "  kelvane  CPU %.3f s/min, %.1f wake-ups/s, peak resident %.1f MiB (VmHWM %d kB)\n", \
        app, (as1 - as0) / secs, hwm / 1024, hwm
    printf "  cgps     CPU %.3f s/min, %.1f wake-ups/s\n", cgps, (cs1 - cs0) / secs
    if (cgps > 0)
        printf "  kelvane/cgps CPU ratio %.2f\n", app / cgps
    else
        printf "  kelvane/cgps CPU ratio: cgps used less than one clock tick\n"
}'
