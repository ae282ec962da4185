#!/usr/bin/env bash
# Runs `kelvane --device demo` in a window on a private Xvfb display for a while
# (60 s unless given) and reports the CPU time it used and its peak resident memory,
# read from /proc (utime + stime, VmHWM) just before it is asked to end.
#   bench/demo-window.sh [path/to/kelvane] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
kelvane=${1:-build/app/kelvane}
seconds=${2:-60}
[ -x "$kelvane" ] || { echo "no kelvane at $kelvane (build first)" >&2; exit 1; }

work=$(mktemp -d /tmp/kelvane-bench-XXXXXX)
xvfb_pid=
app_pid=
finish() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 50); do
    display=$(head -n 1 "$work/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# The demo device with its files and settings in the scratch folder.
cat >"$work/demo.ini" <<INI
[Device]
Base=demo
Root=$work/device
[Window]
Scale=1
INI
DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$kelvane" --device "$work/demo.ini" >"$work/kelvane.log" 2>&1 &
app_pid=$!

sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || { echo "kelvane ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
# Fields 14 and 15 of /proc/PID/stat, counted after the command name's closing parenthesis.
read -r utime stime < <(sed 's/^.*) //' "/proc/$app_pid/stat" | awk '{print $12, $13}')
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
DISPLAY=":$display" xdotool key Escape || true
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

awk -v u="$utime" -v s="$stime" -v t="$ticks" -v secs="$seconds" -v hwm="$hwm" 'BEGIN {
    cpu = (u + s) / t
    printf "kelvane --device demo, %d s under Xvfb:\n", secs
    printf "  CPU time      %.2f s (user %.2f s, system %.2f s), %.2f%% of one core\n", cpu, u / t, s / t, 100 * cpu / secs
    printf "  peak resident %.1f MiB (VmHWM %d kB)\n", hwm / 1024, hwm
}'
