#!/usr/bin/env bash
# Fails on an #include that goes against the allowed direction of the layers
# (ARCHITECTURE.md): a folder may include its own headers and those of the layers
# listed for it, nothing above; a platform library's headers appear only in the
# layer that wraps it (and in tests and benchmarks). Prints every offending line.
#   tools/check-layers.sh [SOURCE-ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# folder: the project folders it may include besides its own.
project_rules=(
  "core:"
  "platform/module:core"
  "platform/device:core"
  "platform/registry:core"
  "platform/serial:core"
  "platform/gdi:core"
  "platform/gpsdriver:core platform/device"
  "platform/telephony:core platform/device platform/module"
  "platform/sim:core platform/serial"
  "platform/window:core platform/device platform/registry platform/gdi"
  "platform/display:core"
  "platform/x11:core platform/window platform/display"
  "platform/sdl:core platform/window platform/gdi platform/display platform/x11 platform/module"
  "platform/http:core"
  "nmea:core platform/device platform/serial"
  "gps:core platform/device platform/serial platform/gpsdriver platform/telephony nmea"
  "res:core platform/gdi"
  "ui:core platform/device platform/registry platform/gdi platform/window gps res"
  "remote:core platform/device platform/registry platform/gdi platform/window platform/http gps res ui"
  "app:core platform nmea gps res ui remote"
  "tools:core platform nmea gps res ui remote app"
  "bench:core platform nmea gps res ui remote app tests/support"
  "tests:core platform nmea gps res ui remote app tools"
)

# system header prefix: the folders that may include it.
library_rules=(
  "SDL:platform/sdl tests"
  "gps.h:platform/gpsdriver"
  "ft2build.h:platform/gdi"
  "freetype:platform/gdi"
  "fontconfig:platform/gdi"
  "png.h:platform/gdi"
  "libmm-glib.h:platform/telephony"
  "dlfcn.h:platform/module platform/x11"
  "glib:platform/device platform/registry platform/telephony"
  "gio:platform/telephony"
  "X11:platform/x11 bench tests"
  "termios.h:platform/serial platform/sim tests bench"
  "pty.h:platform/serial tests bench"
  "microhttpd.h:platform/http"
)

status=0
fail() { echo "$1"; status=1; }

under() { # file prefixes...: whether file lies in one of the folders
  local file=$1; shift
  local prefix
  for prefix in "$@"; do
    case "$file" in "$prefix"/*) return 0 ;; esac
  done
  return 1
}

sources() { # folder
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' || true
}

for rule in "${project_rules[@]}"; do
  folder=${rule%%:*}
  [ -d "$folder" ] || continue
  read -r -a allowed <<<"$folder ${rule#*:}"
  while IFS= read -r hit; do
    [[ $hit =~ ^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    file=${BASH_REMATCH[1]} line=${BASH_REMATCH[2]} target=${BASH_REMATCH[3]}
    # A nested platform folder answers to its own rule, not to its parent's.
    [ "$folder" = "${file%%/*}" ] || [[ $folder == */* ]] || continue
    case "$target" in */*) ;; *) continue ;; esac # a header beside the file
    under "$target" "${allowed[@]}" || fail "$file:$line: $folder may not include \"$target\""
  done < <(sources "$folder")
done

for rule in "${library_rules[@]}"; do
  header=${rule%%:*}
  read -r -a allowed <<<"${rule#*:}"
  while IFS= read -r hit; do
    [[ $hit =~ ^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]] || continue
    file=${BASH_REMATCH[1]#./} line=${BASH_REMATCH[2]} target=${BASH_REMATCH[3]}
    case "$target" in "$header"*) ;; *) continue ;; esac
    under "$file" "${allowed[@]}" || fail "$file:$line: <$target> belongs to ${allowed[*]} only"
  done < <(for d in core platform nmea gps res ui remote app tools bench tests; do [ -d "$d" ] && sources "$d"; done)
done

[ $status -eq 0 ] && echo "layers: every include follows the allowed direction"
exit $status
