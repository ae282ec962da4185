# Shared by the driver-mode benchmark scripts (sourced, not run): a private Xvfb
# display, the simulated chip at 1 Hz on a pseudo-terminal, a real gpsd on a free
# loopback port reading it, and kelvane in driver mode on that gpsd. Every process
# is ended by its own id when the script exits.
#   driver_setup KELVANE WIDTHxHEIGHT    sets $work, $display, $port, $app_pid
set -euo pipefail

work=$(mktemp -d /tmp/kelvane-driver-bench-XXXXXX)
tmux_name=kelvane-bench-$$
xvfb_pid= chip_pid= gpsd_pid= app_pid= display= port=
driver_finish() {
    tmux -L "$tmux_name" kill-server 2>/dev/null || true
    for pid in "$app_pid" "$gpsd_pid" "$chip_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap driver_finish EXIT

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

    Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        display=$(head -n 1 "$work/display" 2>/dev/null || true)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

    "$simchip" --link "$work/gps" >"$work/simchip.log" 2>&1 &
    chip_pid=$!
    for _ in $(seq 50); do [ -e "$work/gps" ] && break; sleep 0.1; done
    [ -e "$work/gps" ] || { echo "the simulated chip did not start" >&2; cat "$work/simchip.log" >&2; exit 1; }

    gpsd -b -N -n -S "$port" -F "$work/gpsd.sock" "$work/gps" >"$work/gpsd.log" 2>&1 &
    gpsd_pid=$!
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
    DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        "$kelvane" --device "$work/driver.ini" >"$work/kelvane.log" 2>&1 &
    app_pid=$!
}
