# Shared by the driver-mode benchmark scripts (sourced, not run): on top of the private
# display of window-common.sh, the simulated chip at 1 Hz on a pseudo-terminal, a real gpsd
# on a free loopback port reading it, and kelvane in driver mode on that gpsd. Every process
# is ended by its own id when the script exits.
#   driver_setup KELVANE WIDTHxHEIGHT    sets $work, $display, $port, $app_pid
set -euo pipefail
. bench/window-common.sh

tmux_name=kelvane-bench-$$
port=

driver_setup() {
    local kelvane=$1 size=$2
    local simchip
    simchip=$(dirname "$kelvane")/../tools/kelvane-simchip
    [ -x "$simchip" ] || simchip=build/tools/kelvane-simchip
    for tool in "$kelvane" "$simchip"; do
        [ -x "$tool" ] || { echo "no $tool (build first)" >&2; exit 1; }
    done
    for tool in Xvfb gpsd python3; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh)" >&2; exit 1; }
    done
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

    start_display 800x700

    "$simchip" --link "$work/gps" >"$work/simchip.log" 2>&1 &
    extra_pids+=($!)
    for _ in $(seq 50); do [ -e "$work/gps" ] && break; sleep 0.1; done
    [ -e "$work/gps" ] || { echo "the simulated chip did not start" >&2; cat "$work/simchip.log" >&2; exit 1; }

    gpsd -b -N -n -S "$port" -F "$work/gpsd.sock" "$work/gps" >"$work/gpsd.log" 2>&1 &
    extra_pids+=($!)
    sleep 0.5

    cat >"$work/driver.ini" <<INI
[Device]
Base=default
Root=$work/device
[Display]
Width=${size%x*}
Height=${size#*x}
[Gps]
Gpsd=127.0.0.1:$port
[Window]
Scale=1
INI
    start_kelvane "$kelvane" "$work/driver.ini"
}
