# Shared by the window benchmark scripts (sourced, not run): a scratch folder, a private
# Xvfb display, kelvane started on a profile in it, and every process this script started
# ended by its own id when the script exits.
#   start_display WIDTHxHEIGHT    sets $display and $xvfb_pid
#   start_kelvane KELVANE PROFILE sets $app_pid (files and settings in the scratch folder)
#   cpu_of PID                    "utime stime" in clock ticks (fields 14 and 15 of /proc/PID/stat)
#   end_kelvane                   Escape, then a bounded wait for it to go
set -euo pipefail

work=$(mktemp -d /tmp/kelvane-bench-XXXXXX)
xvfb_pid= app_pid= display=
extra_pids=()
window_finish() {
    [ -n "${tmux_name:-}" ] && { tmux -L "$tmux_name" kill-server 2>/dev/null || true; }
    for pid in "$app_pid" ${extra_pids[@]+"${extra_pids[@]}"} "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap window_finish EXIT

start_display() {
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (tools/install-deps.sh)" >&2; exit 1; }
    # Xvfb picks a free display number and writes it to the descriptor.
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        display=$(head -n 1 "$work/display" 2>/dev/null || true)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
}

start_kelvane() {
    [ -x "$1" ] || { echo "no kelvane at $1 (build first)" >&2; exit 1; }
    DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        "$1" --device "$2" >"$work/kelvane.log" 2>&1 &
    app_pid=$!
}

cpu_of() {
    # Counted after the command name's closing parenthesis, which may hold spaces.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12, $13}'
}

end_kelvane() {
    DISPLAY=":$display" xdotool key Escape || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
}
