#!/usr/bin/env bash
# Key-to-redraw time of kelvane in driver mode (480x640, a real gpsd fed by the
# simulated chip) under a private Xvfb display. Each round moves the focus to the
# bar button of the other screen (Tab), waits a random part of a second so the key
# lands anywhere in the one-second tick, presses Enter and times how long the
# window takes to show the switch (the "Satellite View" button changes between
# its normal and dimmed pictures), read from the display every 0.5 ms by
# bench/redraw-probe.c. Prints the median, mean, 90th percentile and worst of the
# rounds, and how many took over 50 ms.
#   bench/key-latency.sh [path/to/kelvane] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
kelvane=${1:-build/app/kelvane}
rounds=${2:-40}
for tool in xdotool cc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done
. bench/driver-common.sh
cc -O2 -o "$work/redraw-probe" bench/redraw-probe.c -lX11
driver_setup "$kelvane" 480x640
export DISPLAY=":$display"
sleep 4 # start-up and gpsd's first fix

eval "$(xdotool search --sync --name Kelvane getwindowgeometry --shell | grep -E '^(X|Y)=')"
# Inside the "Satellite View" bar button of the large layout (window pixels 130 to 150, 570 to 590).
probe_x=$((X + 130)) probe_y=$((Y + 570))

: >"$work/latencies"
for _ in $(seq "$rounds"); do
    xdotool key Tab
    sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
    "$work/redraw-probe" "$probe_x" "$probe_y" 20 20 2000 xdotool key Return >>"$work/latencies"
    kill -0 "$app_pid" 2>/dev/null || { echo "kelvane ended early:" >&2; cat "$work/kelvane.log" >&2; exit 1; }
    sleep 0.2
done

timeouts=$(grep -c timeout "$work/latencies" || true)
grep -v timeout "$work/latencies" | sort -n | awk -v rounds="$rounds" -v timeouts="$timeouts" '
    { v[NR] = $1; sum += $1; if ($1 > 50) slow++ }
    END {
        if (NR == 0) { print "no redraw seen"; exit 1 }
        p90 = int(NR * 0.9 + 0.5)
        if (p90 < 1) p90 = 1
        printf "key-to-redraw in driver mode, %d rounds: median %.1f ms, mean %.1f ms, 90th percentile %.1f ms, worst %.1f ms, %d over 50 ms", \
            rounds, v[int((NR + 1) / 2)], sum / NR, v[p90], v[NR], slow
        if (timeouts > 0) printf ", %d without a redraw in 2 s", timeouts
        printf "\n"
    }'
