#!/usr/bin/env bash
# Every row of kelvane's speed and memory table from one run, each as a ratio to its peer
# or floor measured in the same run. Two real gpsds on free loopback ports: one fed by the
# simulated chip at 1 Hz, one by a 10 Hz replay of a multi-constellation capture
# (neo-m8n.log of the captures folder, times rewritten a tenth of a second apart). Beside
# kelvane in driver mode at 480x640 on a private Xvfb: `gpspipe -w` (reads gpsd's reports
# and writes them out, no parsing, no drawing: the floor of any gpsd client) and cgps.
#   CPU: every thread's time on the CPU from /proc/PID/task/*/schedstat (nanoseconds)
#   memory: VmHWM, and Private_* of /proc/PID/smaps_rollup
#   first frame with data: bench/first-frame-probe.c polls the row of satellite numbers from
#     the start; the frame with data is the first whose row shows what it shows once data is
#     on screen, cgps's the first time its pane shows a latitude
#   the reader's instructions per line (bench/reader-instructions.sh, callgrind) and the
#     tick against one frame copy (bench/tick-ratio.sh), unless --quick
#   bench/speed-table.sh [--quick] [path/to/build] [seconds]
# Needs gpsd-clients and tmux (tools/install-deps.sh bench), valgrind, a C compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = --quick ] && { quick=1; shift; }
build=${1:-build}
seconds=${2:-30}
warmup=5
starts=3
kelvane=$build/app/kelvane
simchip=$build/tools/kelvane-simchip
captures=$(sed -n 's/^KELVANE_NMEA_CAPTURES:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$captures" ] || captures=/work/shared/nmea
for tool in gpspipe cgps tmux gpsd Xvfb python3 cc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh bench)" >&2; exit 1; }
done
for tool in "$kelvane" "$simchip"; do
    [ -x "$tool" ] || { echo "no $tool (build first)" >&2; exit 1; }
done
[ -r "$captures/neo-m8n.log" ] || { echo "no neo-m8n.log in the captures folder $captures" >&2; exit 1; }

. bench/window-common.sh
tmux_name=kelvane-speed-$$
cc -O2 -o "$work/probe" bench/first-frame-probe.c -lX11

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; echo "no $1" >&2; exit 1; }

# The capture's epochs (each ends with its GLL) at 10 Hz on a pseudo-terminal, looped, the
# times a tenth of a second apart and the checksums made again, as gpsd checks them.
cat >"$work/feed10.py" <<'PY'
import os, pty, sys, time
capture, link = sys.argv[1], sys.argv[2]
lines = [l.strip() for l in open(capture, errors="replace") if l.startswith("$")]
epochs, epoch = [], []
for line in lines:
    epoch.append(line)
    if line[3:6] == "GLL":
        epochs.append(epoch); epoch = []
def checksum(body):
    c = 0
    for ch in body: c ^= ord(ch)
    return "%02X" % c
def retime(line, t):
    body = line[1:].split("*")[0]
    f = body.split(",")
    stamp = "%02d%02d%05.2f" % (t // 3600 % 24, t // 60 % 60, t % 60)
    kind = f[0][2:]
    if kind in ("RMC", "GGA") and len(f) > 1: f[1] = stamp
    if kind == "GLL" and len(f) > 5: f[5] = stamp
    body = ",".join(f)
    return "$%s*%s\r\n" % (body, checksum(body))
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), link)
t, i, due = 12 * 3600.0, 0, time.monotonic()
while True:
    data = "".join(retime(l, t) for l in epochs[i % len(epochs)]).encode()
    os.write(master, data)
    i += 1; t += 0.1; due += 0.1
    time.sleep(max(0.0, due - time.monotonic()))
PY

start_display 800x700
"$simchip" --link "$work/gps1" >"$work/simchip.log" 2>&1 &
extra_pids+=($!)
python3 "$work/feed10.py" "$captures/neo-m8n.log" "$work/gps10" >"$work/feed10.log" 2>&1 &
extra_pids+=($!)
wait_for "$work/gps1"; wait_for "$work/gps10"
port1=$(free_port) port10=$(free_port)
gpsd -b -N -n -S "$port1" -F "$work/gpsd1.sock" "$work/gps1" >"$work/gpsd1.log" 2>&1 &
extra_pids+=($!)
gpsd -b -N -n -S "$port10" -F "$work/gpsd10.sock" "$work/gps10" >"$work/gpsd10.log" 2>&1 &
extra_pids+=($!)
# gpsd with a fix before anything is measured.
# gpspipe ends at once when gpsd is not listening yet, so each try is repeated until 30 s.
has_fix() { grep -q -m 1 '"mode":[23]' < <(timeout 5 gpspipe -w "127.0.0.1:$1" 2>/dev/null); }
for port in "$port1" "$port10"; do
    deadline=$((SECONDS + 30))
    until has_fix "$port"; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "gpsd on $port has no fix" >&2; exit 1; }
        sleep 0.2
    done
done

profile() { # NAME PORT [extra lines]
    cat >"$work/$1.ini" <<INI
[Device]
Base=default
Root=$work/device-$1
[Display]
Width=480
Height=640
[Gps]
Gpsd=127.0.0.1:$2
[Window]
Scale=1
${3:-}
INI
}
launch() { # NAME: sets $pid
    DISPLAY=":${run_display:-$display}" XDG_CONFIG_HOME="$work/config-$1" XDG_DATA_HOME="$work/data-$1" \
        "$kelvane" --device "$work/$1.ini" >"$work/$1.log" 2>&1 &
    pid=$!
    extra_pids+=("$pid")
}
# Nanoseconds on the CPU of every thread of PID; of its first (user interface) thread alone.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'; }
ui_ns() { awk '{print $1}' "/proc/$1/task/$1/schedstat"; }
jiffies() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# --- CPU and memory, 1 Hz and 10 Hz side by side ------------------------------------
profile k1 "$port1"; profile k10 "$port10"
launch k1; k1=$pid
launch k10; k10=$pid
gpspipe -w "127.0.0.1:$port1" >/dev/null 2>&1 &
p1=$!; extra_pids+=("$p1")
gpspipe -w "127.0.0.1:$port10" >/dev/null 2>&1 &
p10=$!; extra_pids+=("$p10")
tmux -L "$tmux_name" new-session -d -x 100 -y 40 "cgps 127.0.0.1:$port1"
cg=$(tmux -L "$tmux_name" list-panes -F '#{pane_pid}')
sleep "$warmup"
for p in "$k1" "$k10" "$p1" "$p10" "$cg"; do
    kill -0 "$p" 2>/dev/null || { echo "a program ended early" >&2; cat "$work"/k1.log "$work"/k10.log >&2; exit 1; }
done
declare -A c0 c1
for p in "$k1" "$k10" "$p1" "$p10" "$cg"; do c0[$p]=$(cpu_ns "$p"); done
u0=$(ui_ns "$k1") j0=$(jiffies "$k1") jp0=$(jiffies "$p1")
t0=$(date +%s.%N)
sleep "$seconds"
for p in "$k1" "$k10" "$p1" "$p10" "$cg"; do c1[$p]=$(cpu_ns "$p"); done
u1=$(ui_ns "$k1") j1=$(jiffies "$k1") jp1=$(jiffies "$p1")
t1=$(date +%s.%N)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$k1/status")
private=$(awk '/^Private_/ {n += $2} END {print n}' "/proc/$k1/smaps_rollup")
# The clean part is pages of files (libraries, the program) that no other process maps at that
# moment: it follows what else runs on the machine. The dirty part is kelvane's own.
dirty=$(awk '/^Private_Dirty:/ {print $2}' "/proc/$k1/smaps_rollup")
hwm10=$(awk '/^VmHWM:/ {print $2}' "/proc/$k10/status")
sats=$(grep -m 1 '"class":"SKY"' < <(timeout 5 gpspipe -w -n 12 "127.0.0.1:$port10" 2>/dev/null) \
    | grep -o '"PRN":' | wc -l || true)
for p in "$k1" "$k10"; do kill "$p"; done
kill "$p1" "$p10"
tmux -L "$tmux_name" kill-server 2>/dev/null || true

# --- First frame with data: kelvane and cgps started on gpsd with a fix -----------------
# The window is centred on the 800x700 screen; the band is the row of satellite numbers under
# the signal panel of the Satellite view that driver mode starts on: dashes until the first
# sky is on screen, then numbers that stay while the same satellites are in view.
band="215 514 370 22"
first_frames=()
for n in $(seq "$starts"); do
    profile f$n "$port1"
    DISPLAY=":$display" XDG_CONFIG_HOME="$work/config-f$n" XDG_DATA_HOME="$work/data-f$n" \
        "$work/probe" $band 3500 "$kelvane" --device "$work/f$n.ini" >"$work/probe$n" 2>"$work/f$n.log"
    fpid=$(awk '/^pid/ {print $2}' "$work/probe$n")
    kill "$fpid" 2>/dev/null || true
    [ -n "${SPEED_DEBUG:-}" ] && { cat "$work/probe$n" "$work/f$n.log" >&2; }
    # The band once data is on screen: the checksum held longest over the last second.
    ms=$(awk '!/^pid/ {t[NR] = $1; c[NR] = $2; n = NR}
        END {
            t[n + 1] = 3500
            for (i = 2; i <= n; ++i) if (t[i + 1] > 2500) held[c[i]] += t[i + 1] - (t[i] > 2500 ? t[i] : 2500)
            best = ""; for (k in held) if (best == "" || held[k] > held[best]) best = k
            # From the first change on: what the band showed at the start is the run before it
            # (a closed window leaves its pixels on the root), never a frame of this one.
            for (i = 3; i <= n; ++i) if (c[i] == best) { print t[i]; exit }
            print "none"
        }' "$work/probe$n")
    first_frames+=("$ms")
    sleep 0.3
done
cgps_frames=()
for n in $(seq "$starts"); do
    name=$tmux_name-f$n
    s=$(date +%s%N)
    tmux -L "$name" new-session -d -x 100 -y 40 "cgps 127.0.0.1:$port1"
    ms=none
    for _ in $(seq 2000); do
        if tmux -L "$name" capture-pane -p 2>/dev/null | grep -q -E 'Latitude: +[0-9]+\.[0-9]+'; then
            ms=$(( ($(date +%s%N) - s) / 1000000 )); break
        fi
        sleep 0.002
    done
    tmux -L "$name" kill-server 2>/dev/null || true
    cgps_frames+=("$ms")
done

# --- A kiosk at 3840x2160 ---------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp 3>"$work/display4k" >"$work/xvfb4k.log" 2>&1 &
extra_pids+=($!)
for _ in $(seq 50); do run_display=$(head -n 1 "$work/display4k" 2>/dev/null || true); [ -n "$run_display" ] && break; sleep 0.1; done
cat >"$work/kiosk.ini" <<INI
[Device]
Base=default
Root=$work/device-kiosk
[Gps]
Gpsd=127.0.0.1:$port1
[Window]
FullScreen=true
INI
launch kiosk; kk=$pid
sleep 6
kill -0 "$kk" 2>/dev/null || { echo "the kiosk ended early" >&2; cat "$work/kiosk.log" >&2; exit 1; }
hwm4k=$(awk '/^VmHWM:/ {print $2}' "/proc/$kk/status")
kill "$kk"
run_display=

# --- Reader instructions and the tick against a frame copy ------------------------------
reader= ticks=
if [ "$quick" = 0 ]; then
    reader=$(bench/reader-instructions.sh "$build" "$captures" 2>/dev/null | grep -i 'reader thread' | head -n 1 || true)
    [ -x "$build/bench/bench_screens" ] && ticks=$(bench/tick-ratio.sh "$build/bench/bench_screens" 5 || true)
fi

awk -v secs="$(echo "$t1 - $t0" | bc)" -v k1="$((c1[$k1] - c0[$k1]))" -v k10="$((c1[$k10] - c0[$k10]))" \
    -v p1="$((c1[$p1] - c0[$p1]))" -v p10="$((c1[$p10] - c0[$p10]))" -v cg="$((c1[$cg] - c0[$cg]))" \
    -v ui="$((u1 - u0))" -v jk="$((j1 - j0))" -v jp="$((jp1 - jp0))" -v hwm="$hwm" -v private="$private" -v dirty="$dirty" \
    -v hwm10="$hwm10" -v hwm4k="$hwm4k" -v sats="$sats" -v firsts="${first_frames[*]}" -v cgpsf="${cgps_frames[*]}" 'BEGIN {
    printf "kelvane driver mode at 480x640, %.0f s after a %d s warm-up (CPU from schedstat)\n", secs, 5
    printf "  CPU at 1 Hz: kelvane %.1f ms/min, gpspipe -w %.1f ms/min, cgps %.1f ms/min\n", \
        k1 / 1e6 * 60 / secs, p1 / 1e6 * 60 / secs, cg / 1e6 * 60 / secs
    printf "    kelvane / gpspipe -w                 %5.2fx   (goal at most 0.6x; by utime+stime %d/%d ticks)\n", k1 / p1, jk, jp
    printf "    kelvane / cgps                       %5.2fx\n", k1 / cg
    printf "  CPU at 10 Hz, %d-satellite sky: kelvane %.1f ms/min, gpspipe -w %.1f ms/min\n", \
        sats, k10 / 1e6 * 60 / secs, p10 / 1e6 * 60 / secs
    printf "    kelvane / gpspipe -w                 %5.2fx   (goal at most 1.0x)\n", k10 / p10
    printf "  cost of 10 Hz against 1 Hz             %5.2fx   (goal at most 1.2x)\n", k10 / k1
    printf "  UI thread per tick (1 Hz, live)        %5.0f us  (goal at most 250 us)\n", ui / 1e3 / secs
    n = split(firsts, f, " "); m = split(cgpsf, g, " ")
    line = ""; for (i = 1; i <= n; ++i) line = line " " f[i]
    cl = ""; for (i = 1; i <= m; ++i) cl = cl " " g[i]
    printf "  start to first frame with data (ms):  kelvane%s; cgps%s  (goal at most 400 ms)\n", line, cl
    printf "  peak RSS (VmHWM)                       %5.1f MiB (goal at most 15; 10 Hz run %.1f MiB)\n", hwm / 1024, hwm10 / 1024
    printf "  private memory (smaps_rollup)          %5.1f MiB (goal at most 4.5; dirty %.1f, clean %.1f)\n", \
        private / 1024, dirty / 1024, (private - dirty) / 1024
    printf "  peak RSS of a 3840x2160 kiosk          %5.1f MiB (goal at most 32)\n", hwm4k / 1024
}'
[ -n "$reader" ] && echo "  reader: $reader (goal at most 2,500 per line)"
[ -n "$ticks" ] && { echo "  whole tick over one frame copy (goal at most 3x at 480x640, 6x at 240x320):"; echo "$ticks" | sed 's/^/    /'; }
exit 0
