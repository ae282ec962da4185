#!/usr/bin/env bash
# Installs what is missing, builds Kelvane and runs the dashboard on its built-in
# demo device: a simulated GPS chip on a pseudo-terminal, read through the serial path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
# Only the dashboard and the modules it loads, not the tests and benchmarks.
cmake --build build -j "$(nproc)" --target kelvane
exec build/app/kelvane --device demo "$@"
