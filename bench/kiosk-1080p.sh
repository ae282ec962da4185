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

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 50); do
    display=$(head -n 1 "$work/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

cat >"$work/kiosk.ini" <<INI
[Device]
Base=demo
Root=$work/device
[Window]
FullScreen=true
$extra
INI
DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$kelvane" --device "$work/kiosk.ini" >"$work/kelvane.log" 2>&1 &
app_pid=$!

sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || { echo "kelvane ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
read -r utime stime < <(sed 's/^.*) //' "/proc/$app_pid/stat" | awk '{print $12, $13}')
DISPLAY=":$display" xdotool key Escape || true
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

awk -v u="$utime" -v s="$stime" -v t="$ticks" -v secs="$seconds" 'BEGIN {
    cpu = (u + s) / t
    printf "kelvane --device demo full screen at 1920x1080, %d s under Xvfb:\n", secs
    printf "  CPU time %.2f s (user %.2f s, system %.2f s): %.2f CPU-s/min\n", cpu, u / t, s / t, cpu * 60 / secs
}'
