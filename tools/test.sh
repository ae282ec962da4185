#!/usr/bin/env bash
# Installs what is missing, builds Kelvane and runs every test.
#   tools/test.sh            the layers' include check, normal build (warnings as errors under CI=true)
#   tools/test.sh asan       AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   tools/test.sh tsan       ThreadSanitizer build, the threaded tests
#   tools/test.sh fuzz [S]   libFuzzer targets, S seconds each (default 60)
#   tools/test.sh package    the Debian package as the README makes it (cpack -G DEB), checked by
#                            lintian: no E: and no W: line
# KELVANE_NMEA_CAPTURES=DIR names the folder of real receiver captures (default ../shared/nmea
# beside the checkout). The tests that were skipped are counted at the end by their reason.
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

captures=()
[ -n "${KELVANE_NMEA_CAPTURES:-}" ] && captures=(-DKELVANE_NMEA_CAPTURES="$(realpath -m "$KELVANE_NMEA_CAPTURES")")

configure() { # build-dir extra-args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKELVANE_WERROR=$werror "${captures[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Why the skipped tests of the last run in a build folder skipped, each reason once with the
# number of tests it kept from running (a GoogleTest skip's message, a script's "SKIP: ...").
skip_reasons() { # build-dir
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '
    /: Skipped$/ { getline reason; count[reason]++; next }
    /^SKIP: / { reason = substr($0, 7); count[reason]++ }
    END {
      n = 0
      for (r in count) n++
      if (n == 0) exit
      print "\nSkipped tests, by reason:"
      for (r in count) printf "  %4d  %s\n", count[r], r
    }' "$log"
}

# ctest, then the skip reasons whatever its result.
run_ctest() { # build-dir ctest-args...
  local dir=$1 status=0; shift
  ctest --test-dir "$dir" "$@" || status=$?
  skip_reasons "$dir"
  return $status
}

case "$mode" in
  normal)
    # Includes against the direction of the layers fail before anything is built.
    tools/check-layers.sh
    configure build
    run_ctest build --output-on-failure -j "$jobs"
    ;;
  asan)
    configure build-asan -DKELVANE_SANITIZE=address,undefined -DKELVANE_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_ctest build-asan --output-on-failure -j "$jobs"
    ;;
  tsan)
    configure build-tsan -DKELVANE_SANITIZE=thread -DKELVANE_BENCH=OFF
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      run_ctest build-tsan --output-on-failure -j "$jobs" -L threaded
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
    # Configured as the README's recipe is (its default prefix): cpack lays the package out
    # under /usr all the same, the modules in /usr/lib/<triplet>/kelvane.
    configure build-package -DKELVANE_BENCH=OFF -DBUILD_TESTING=OFF
    rm -f build-package/kelvane_*.deb
    (cd build-package && cpack -G DEB)
    debs=(build-package/kelvane_*.deb)
    [ -f "${debs[0]}" ] || { echo "cpack wrote no package" >&2; exit 1; }
    dpkg-deb --info "${debs[0]}"
    # Errors and warnings fail the check; notes are shown for whoever reads the log.
    report=$(lintian --fail-on none "${debs[0]}" 2>&1) || { echo "$report" >&2; echo "lintian did not run" >&2; exit 1; }
    echo "$report"
    if grep -qE '^[EW]:' <<<"$report"; then
      echo "lintian found errors or warnings in ${debs[0]}" >&2
      exit 1
    fi
    echo "lintian: no errors or warnings in ${debs[0]}"
    ;;
  *)
    echo "usage: $0 [normal|asan|tsan|fuzz [seconds]|package]" >&2
    exit 2
    ;;
esac
