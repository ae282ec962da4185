#!/usr/bin/env bash
# Installs what is missing, builds Kelvane and runs every test.
#   tools/test.sh            normal build (warnings as errors under CI=true)
#   tools/test.sh asan       AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   tools/test.sh tsan       ThreadSanitizer build, the threaded tests
#   tools/test.sh fuzz [S]   libFuzzer targets, S seconds each (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-normal}

tools/install-deps.sh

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
  *)
    echo "usage: $0 [normal|asan|tsan|fuzz [seconds]]" >&2
    exit 2
    ;;
esac
