#!/usr/bin/env bash
# A module interface's build id (cmake/KelvaneModuleBuildId.cmake) on a fixture project:
# the same headers give the same id; a change to the interface header, or to a header of
# ours it includes at any depth, gives another one at the next build, without configuring
# by hand; a header it does not include changes nothing.
#   build-id.sh SOURCE-ROOT      CMAKE names the cmake to use
set -euo pipefail
source=$(cd "$1" && pwd)
cmake=${CMAKE:-cmake}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/project build=$scratch/build
failures=0

put() { # file lines...
  mkdir -p "$(dirname "$1")"
  local file=$1; shift
  printf '%s\n' "$@" >"$file"
}

mkdir -p "$tree"
put "$tree/CMakeLists.txt" \
  'cmake_minimum_required(VERSION 3.25)' \
  'project(BuildIdFixture LANGUAGES CXX)' \
  "include($source/cmake/KelvaneModuleBuildId.cmake)" \
  'add_library(ids INTERFACE)' \
  'kelvane_module_build_id(ids FIXTURE_BUILD_ID HEADERS iface/Interface.h)' \
  'get_target_property(id ids KELVANE_BUILD_ID)' \
  'get_target_property(headers ids KELVANE_BUILD_ID_HEADERS)' \
  'get_target_property(definitions ids INTERFACE_COMPILE_DEFINITIONS)' \
  'file(WRITE ${CMAKE_BINARY_DIR}/id.txt "${id}\n${headers}\n${definitions}\n")'
put "$tree/iface/Interface.h" '#pragma once' '#include "iface/Types.h"' '#include <string>' 'struct Interface { Options (*open)(); };'
put "$tree/iface/Types.h" '#pragma once' '  #  include "iface/Deeper.h"' 'struct Options { int width; };'
put "$tree/iface/Deeper.h" '#pragma once' 'struct Deeper { int a; };'
put "$tree/other/Unrelated.h" '#pragma once' 'struct Unrelated { int a; };'

id() { sed -n 1p "$build/id.txt"; }
build() { "$cmake" --build "$build" >/dev/null; }

check() { # name condition...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

"$cmake" -S "$tree" -B "$build" -G Ninja >/dev/null
first=$(id)
check "the id is eight hexadecimal digits" test -n "$(grep -E '^0x[0-9a-f]{8}$' <<<"$first")"
check "the headers are the interface's and those it includes, at any depth" \
  test "$(sed -n 2p "$build/id.txt")" = "iface/Deeper.h;iface/Interface.h;iface/Types.h"
check "both sides get it as the definition" test "$(sed -n 3p "$build/id.txt")" = "FIXTURE_BUILD_ID=${first}u"

"$cmake" -S "$tree" -B "$scratch/again" -G Ninja >/dev/null
check "the same headers give the same id" test "$(sed -n 1p "$scratch/again/id.txt")" = "$first"

printf '%s\n' 'struct Unrelated { long a; };' >>"$tree/other/Unrelated.h"
build
check "a header the interface does not include changes nothing" test "$(id)" = "$first"

sed -i 's/int a;/long a;/' "$tree/iface/Deeper.h"
build
second=$(id)
check "a changed header two includes down gives another id at the next build" test "$second" != "$first"

sed -i 's/int width;/int width; int height;/' "$tree/iface/Types.h"
build
third=$(id)
check "a changed type the interface holds gives another id" test "$third" != "$second" -a "$third" != "$first"

sed -i 's/int width; int height;/int width;/' "$tree/iface/Types.h"
sed -i 's/long a;/int a;/' "$tree/iface/Deeper.h"
build
check "the headers as they were give the id they gave" test "$(id)" = "$first"

[ "$failures" -eq 0 ]
