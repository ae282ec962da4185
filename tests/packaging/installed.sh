#!/usr/bin/env bash
# Checks of an installed Kelvane, run by CTest:
#   installed.sh install BUILD PREFIX   installs BUILD into a fresh PREFIX and checks the file list
#   installed.sh programs PREFIX        the installed programs start and run, kelvane with its
#                                       installed ModemManager and SDL modules
#   installed.sh desktop PREFIX         desktop-file-validate on the desktop entry
#   installed.sh metainfo PREFIX        appstreamcli validate --no-net on the AppStream file
#   installed.sh manuals PREFIX         every option a program's --help names is in its manual page
#   installed.sh unit PREFIX            systemd-analyze verify finds nothing to say about the kiosk unit,
#                                       and its command finds the profile where kelvane looks for its
#                                       config, or says in the journal which file is missing
#   installed.sh deb BUILD DIR          cpack -G DEB of BUILD into DIR, as the README's recipe makes it:
#                                       the modules in /usr/lib/<triplet>/kelvane, no maintainer script
#                                       calling ldconfig, and lintian with no E: or W: line
# Exit status 77 (CTest's skip) when a validator is not installed. KELVANE_MODULE_DIR names the
# module folder relative to PREFIX (CMake's ${CMAKE_INSTALL_LIBDIR}/kelvane).
set -uo pipefail
mode=$1
shift

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

# The PNG's width and height, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

case "$mode" in
install)
  build=$1 prefix=$2
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install $build failed"
  expected=(
    bin/kelvane bin/kelvane-trace bin/kelvane-simchip
    share/applications/kelvane.desktop
    share/metainfo/org.kelvane.kelvane.metainfo.xml
    share/icons/hicolor/64x64/apps/kelvane.png
    share/icons/hicolor/128x128/apps/kelvane.png
    share/icons/hicolor/256x256/apps/kelvane.png
    lib/systemd/user/kelvane-kiosk.service
    "$KELVANE_MODULE_DIR/kelvane-modemmanager.so" "$KELVANE_MODULE_DIR/kelvane-sdl.so"
    "$KELVANE_MODULE_DIR/kelvane-http.so"
    share/doc/kelvane/changelog.gz share/doc/kelvane/copyright
  )
  if [ "${KELVANE_MANUAL_PAGES:-ON}" = ON ]; then
    expected+=(share/man/man1/kelvane.1.gz share/man/man1/kelvane-trace.1.gz share/man/man1/kelvane-simchip.1.gz)
  else
    echo "note: built without scdoc, so without manual pages"
  fi
  for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
  done
  for p in kelvane kelvane-trace kelvane-simchip; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
  done
  # Each theme folder holds the icon drawn at its own size.
  for size in 64 128 256; do
    got=$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/kelvane.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
  done
  # Compressed as dpkg installs them, and still readable.
  for f in "$prefix"/share/man/man1/*.gz "$prefix/share/doc/kelvane/changelog.gz"; do
    gzip -t "$f" 2>/dev/null || fail "$f is not gzip"
  done
  # The change log's newest entry is the installed version.
  version=$("$prefix/bin/kelvane" --version | awk '{ print $2 }')
  first=$(gzip -dc "$prefix/share/doc/kelvane/changelog.gz" | head -n 1)
  [[ $first == "kelvane ($version) "* ]] || fail "changelog starts '$first', the program is $version"
  # The unit starts the program of this installation, wherever the prefix is.
  unit="$prefix/lib/systemd/user/kelvane-kiosk.service"
  grep -qF "exec \"$prefix/bin/kelvane\" --device" "$unit" || fail "the unit starts $(grep ^ExecStart= "$unit"), not $prefix/bin/kelvane"
  echo "installed into $prefix"
  ;;
programs)
  prefix=$1
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  out=$("$prefix/bin/kelvane" --version) || fail "kelvane --version failed"
  [[ $out =~ ^kelvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "kelvane --version printed '$out'"
  version=${out#kelvane }
  for p in kelvane-trace kelvane-simchip; do
    out=$("$prefix/bin/$p" --version) || fail "$p --version failed"
    [ "$out" = "$p $version" ] || fail "$p --version printed '$out', kelvane is $version"
  done
  out=$(XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
        "$prefix/bin/kelvane-trace" --simulate --ticks 1 --device-root "$scratch/device") ||
    fail "kelvane-trace --simulate --ticks 1 failed"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "one tick, but kelvane-trace printed: $out"
  [[ $out == \{*\} ]] || fail "kelvane-trace printed no JSON object: $out"
  # SDL is in its module alone: the program does not link it.
  ! ldd "$prefix/bin/kelvane" | grep -F libSDL2 || fail "bin/kelvane links libSDL2"
  # So is the HTTP server, with libmicrohttpd and GnuTLS.
  ! ldd "$prefix/bin/kelvane" | grep -E 'libmicrohttpd|libgnutls' || fail "bin/kelvane links libmicrohttpd"
  # A profile that reads ModemManager, with no system bus to reach, in SDL's offscreen
  # window: the installed kelvane maps the installed modules (not the build tree's) and
  # finds no modem.
  printf '[Device]\nBase=qvga\n[Identity]\nSource=modemmanager\n' >"$scratch/modem.ini"
  module="$prefix/$KELVANE_MODULE_DIR/kelvane-modemmanager.so"
  sdl_module="$prefix/$KELVANE_MODULE_DIR/kelvane-sdl.so"
  DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-bus" \
    "$prefix/bin/kelvane" --device "$scratch/modem.ini" 127.0.0.1:1 2>"$scratch/kelvane.err" &
  pid=$!
  identity="kelvane: identity source: ModemManager; no serial number"
  for _ in $(seq 200); do
    grep -qF "$identity" "$scratch/kelvane.err" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  mapped=no sdl_mapped=no
  grep -qF "$module" "/proc/$pid/maps" 2>/dev/null && mapped=yes
  grep -qF "$sdl_module" "/proc/$pid/maps" 2>/dev/null && sdl_mapped=yes
  kill $pid 2>/dev/null
  wait $pid
  said=$(cat "$scratch/kelvane.err")
  grep -qF "$identity" <<<"$said" || fail "kelvane with a ModemManager profile said: $said"
  ! grep -qF "could not be loaded" <<<"$said" || fail "the installed module was not loaded: $said"
  [ $mapped = yes ] || fail "kelvane did not map $module"
  [ $sdl_mapped = yes ] || fail "kelvane did not map $sdl_module"
  # Serving, the installed kelvane maps the installed HTTP module.
  http_module="$prefix/$KELVANE_MODULE_DIR/kelvane-http.so"
  XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    "$prefix/bin/kelvane" --device qvga --headless --serve 127.0.0.1:0 127.0.0.1:1 2>"$scratch/serve.err" &
  pid=$!
  for _ in $(seq 200); do
    grep -qF "serving the dashboard at" "$scratch/serve.err" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  http_mapped=no
  grep -qF "$http_module" "/proc/$pid/maps" 2>/dev/null && http_mapped=yes
  kill $pid 2>/dev/null
  wait $pid
  said=$(cat "$scratch/serve.err")
  grep -qF "serving the dashboard at http://127.0.0.1:" <<<"$said" || fail "kelvane --serve said: $said"
  [ $http_mapped = yes ] || fail "kelvane --serve did not map $http_module"
  echo "the installed programs run"
  ;;
desktop)
  prefix=$1
  command -v desktop-file-validate >/dev/null || skip "desktop-file-validate (desktop-file-utils) is not installed"
  out=$(desktop-file-validate "$prefix/share/applications/kelvane.desktop" 2>&1)
  [ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
  # The entry's icon is the one installed in the theme.
  grep -qx "Icon=kelvane" "$prefix/share/applications/kelvane.desktop" || fail "the entry names another icon"
  echo "desktop entry valid"
  ;;
metainfo)
  prefix=$1
  command -v appstreamcli >/dev/null || skip "appstreamcli (appstream) is not installed"
  file="$prefix/share/metainfo/org.kelvane.kelvane.metainfo.xml"
  appstreamcli validate --no-net "$file" || fail "appstreamcli validate --no-net $file"
  grep -q '<launchable type="desktop-id">kelvane.desktop</launchable>' "$file" || fail "no launchable kelvane.desktop"
  version=$("$prefix/bin/kelvane" --version | awk '{ print $2 }')
  grep -q "<release version=\"$version\"" "$file" || fail "no release entry for $version"
  ;;
manuals)
  prefix=$1
  [ -d "$prefix/share/man/man1" ] || skip "built without scdoc, so without manual pages"
  for p in kelvane kelvane-trace kelvane-simchip; do
    page="$prefix/share/man/man1/$p.1.gz"
    roff=$(gzip -dc "$page") || fail "cannot read $page"
    help=$("$prefix/bin/$p" --help 2>&1)
    options=$(printf '%s\n' "$help" | grep -oE '(^|[][ ,|])--?[A-Za-z][A-Za-z-]*' | sed 's/^[][ ,|]//' | sort -u)
    [ -n "$options" ] || fail "$p --help names no option"
    for option in $options; do
      grep -qF "\\fB$option\\fR" <<<"$roff" || fail "$p(1) does not document $option, which $p --help names"
    done
    if command -v man >/dev/null; then
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "man reports for $p(1): $warnings"
    fi
  done
  echo "every option is documented"
  ;;
unit)
  prefix=$1
  unit="$prefix/lib/systemd/user/kelvane-kiosk.service"
  # The unit's command as systemd runs it: its words as the shell splits them, "$$" a "$".
  line=$(sed -n 's/^ExecStart=//p' "$unit")
  [ -n "$line" ] || fail "the unit has no ExecStart"
  grep -q '^Condition' "$unit" && fail "a condition would skip the start without a word: $(grep '^Condition' "$unit")"
  eval "set -- ${line//\$\$/\$}"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  landscape='[Display]\nWidth=800\nHeight=480\n' # refused at once, naming the file read
  for config in "$scratch/xdg" ""; do
    home="$scratch/home"
    where=${config:-$home/.config}
    mkdir -p "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" ${config:+XDG_CONFIG_HOME="$config"} "$@" >/dev/null 2>"$scratch/err"
    status=$?
    [ $status -eq 2 ] || fail "without a profile the unit's command ended with $status, not 2: $(cat "$scratch/err")"
    grep -qxF "kelvane-kiosk: no kiosk profile at $where/kelvane/kiosk.ini; write one there (see kelvane(1), PROFILES)" \
      "$scratch/err" || fail "without a profile in $where the unit said: $(cat "$scratch/err")"
    mkdir -p "$where/kelvane"
    printf "$landscape" >"$where/kelvane/kiosk.ini"
    env -i PATH=/usr/bin:/bin HOME="$home" ${config:+XDG_CONFIG_HOME="$config"} "$@" >/dev/null 2>"$scratch/err"
    grep -qF "kelvane: $where/kelvane/kiosk.ini" "$scratch/err" ||
      fail "the unit did not start kelvane on $where/kelvane/kiosk.ini: $(cat "$scratch/err")"
    rm -rf "$home" "$where"
  done
  command -v systemd-analyze >/dev/null || skip "systemd-analyze (systemd) is not installed"
  # It reports unknown keys and bad values but still exits 0: any output is a finding.
  out=$(systemd-analyze verify --man=no "$unit" 2>&1)
  status=$?
  [ $status -eq 0 ] && [ -z "$out" ] || fail "systemd-analyze verify (status $status): $out"
  echo "kiosk unit verified"
  ;;
deb)
  build=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$dir" >"$dir/cpack.log" 2>&1 ||
    { cat "$dir/cpack.log" >&2; fail "cpack -G DEB failed"; }
  debs=("$dir"/kelvane_*.deb)
  deb=${debs[0]}
  [ -f "$deb" ] || fail "cpack wrote no package"
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  triplet=$(gcc -print-multiarch)
  for module in kelvane-modemmanager.so kelvane-sdl.so kelvane-http.so; do
    grep -qx "./usr/lib/$triplet/kelvane/$module" <<<"$listing" ||
      fail "the package has no /usr/lib/$triplet/kelvane/$module: $(grep -F "$module" <<<"$listing")"
  done
  for program in kelvane kelvane-trace kelvane-simchip; do
    grep -qx "./usr/bin/$program" <<<"$listing" || fail "the package has no /usr/bin/$program"
  done
  grep -qx "./usr/lib/systemd/user/kelvane-kiosk.service" <<<"$listing" || fail "the package has no kiosk unit"
  # The modules are the programs' own, not libraries for the linker's cache.
  mkdir -p "$dir/control"
  dpkg-deb -e "$deb" "$dir/control"
  ! grep -l ldconfig "$dir"/control/* 2>/dev/null || fail "a maintainer script calls ldconfig"
  command -v lintian >/dev/null || skip "lintian is not installed (tools/install-deps.sh package)"
  report=$(lintian --fail-on none "$deb" 2>&1) || fail "lintian did not run: $report"
  ! grep -E '^[EW]: ' <<<"$report" || fail "lintian reports errors or warnings for $deb"
  echo "package $deb: modules in /usr/lib/$triplet/kelvane, lintian clean"
  ;;
*)
  echo "usage: $0 install|programs|desktop|metainfo|manuals|unit|deb ..." >&2
  exit 2
  ;;
esac
