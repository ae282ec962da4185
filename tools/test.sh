#!/usr/bin/env bash
# Installs what is missing, builds Kelvane and runs every test.
#   tools/test.sh            the layers' include check, normal build (warnings as errors under CI=true)
#   tools/test.sh asan       AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   tools/test.sh tsan       ThreadSanitizer build, the threaded tests
#   tools/test.sh fuzz [S]   libFuzzer targets, S seconds each (default 60)
#   tools/test.sh package    the Debian package (cpack -G DEB), checked by lintian: no E: line
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-normal}

if [ "$mode" = package ]; then
  tools/install-deps.sh package
else
  tools/install-deps.sh
fi

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

configure() { # build-dir extra-args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKELVANE_WERROR=$werror "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  normal)
    # Includes against the direction of the layers fail before anything is built.
    tools/check-layers.sh
    configure build
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  asan)
    configure build-asan -DKELVANE_SANITIZE=address,undefined -DKELVANE_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  tsan)
    configure build-tsan -DKELVANE_SANITIZE=thread -DKELVANE_BENCH=OFF
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded
    ;;
  fuzz)
    seconds=${2:-60}
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKELVANE_WERROR=$werror \
      -DKELVANE_FUZZ=ON -DKELVANE_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target kelvane_fuzzers
    tools/run-fuzzers.sh build-fuzz "$seconds"
    ;;
  package)
    # Debian's hardening flags, as dpkg-buildpackage would give them (CMake reads no CPPFLAGS).
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
    rm -rf build-package
    # Under /usr, as debhelper configures it: the private module folder is then
    # /usr/lib/<triplet>/kelvane.
    configure build-package -DKELVANE_BENCH=OFF -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
    rm -f build-package/kelvane_*.deb
    (cd build-package && cpack -G DEB)
    debs=(build-package/kelvane_*.deb)
    [ -f "${debs[0]}" ] || { echo "cpack wrote no package" >&2; exit 1; }
    dpkg-deb --info "${debs[0]}"
    # Errors fail the check; warnings and notes are shown for whoever reads the log.
    report=$(lintian --fail-on none "${debs[0]}" 2>&1) || { echo "$report" >&2; echo "lintian did not run" >&2; exit 1; }
    echo "$report"
    if grep -q '^E:' <<<"$report"; then
      echo "lintian found errors in ${debs[0]}" >&2
      exit 1
    fi
    echo "lintian: no errors in ${debs[0]}"
    ;;
  *)
    echo "usage: $0 [normal|asan|tsan|fuzz [seconds]|package]" >&2
    exit 2
    ;;
esac
