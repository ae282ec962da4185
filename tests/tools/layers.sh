#!/usr/bin/env bash
# The layer table's two checks on small fixture trees, each with its own table:
#   layers.sh includes SOURCE-ROOT   tools/check-layers.sh on #include lines
#   layers.sh links SOURCE-ROOT      cmake/KelvaneLayers.cmake on links between targets
# CMAKE names the cmake to configure the links' fixture with.
set -euo pipefail
mode=$1 source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() { # name expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

put() { # file lines...
  mkdir -p "$(dirname "$1")"
  local file=$1; shift
  printf '%s\n' "$@" >"$file"
}

# A table with a nested folder whose own line allows more than its parent's.
table() { # root
  put "$1/cmake/layers.txt" \
    "# a fixture" \
    "low:" \
    "mid: low   # comments end a line" \
    "mid/inner: low top" \
    "top: low mid" \
    "deep/one: low" \
    "<sys/lib.h>: mid top" \
    "<other.h>: top"
}

includes() {
  local tree=$scratch/tree status out
  table "$tree"
  put "$tree/low/a.h" '#include "low/b.h"' '#include <string>'
  put "$tree/mid/m.cpp" '#include "low/a.h"' '#include "beside.h"' '#include <sys/lib.h>'
  put "$tree/mid/inner/i.cpp" '#include "top/t.h"' '#include "low/a.h"'
  put "$tree/top/t.h" '#include "mid/m.h"' '#include "mid/inner/i.h"' '#  include <sys/lib.h>'
  put "$tree/deep/one/d.cpp" '#include "low/a.h"'
  status=0; out=$("$source/tools/check-layers.sh" "$tree") || status=$?
  check "a tree that keeps to its table passes" "0 layers: every include follows the allowed direction" "$status $out"

  put "$tree/mid/up.cpp" '#include "top/t.h"' '// #include "top/t.h" is no include'
  put "$tree/low/sys.cpp" '  #  include <sys/lib.h>' '#include <other.h>'
  put "$tree/mid/inner/x.cpp" '#include "deep/one/d.h"'
  put "$tree/deep/two/z.cpp" '#include "low/a.h"'
  status=0; out=$("$source/tools/check-layers.sh" "$tree" | sort) || status=$?
  check "every include against the table is named, and only those" "1
deep/two/z.cpp:1: its folder has no line in cmake/layers.txt
low/sys.cpp:1: <sys/lib.h> belongs to mid top only
low/sys.cpp:2: <other.h> belongs to top only
mid/inner/x.cpp:1: mid/inner may not include \"deep/one/d.h\"
mid/up.cpp:1: mid may not include \"top/t.h\"" "$status
$out"

  printf 'no colon here\n' >>"$tree/cmake/layers.txt"
  status=0; out=$("$source/tools/check-layers.sh" "$tree" 2>&1) || status=$?
  check "a line the table cannot hold stops the check" "2 cmake/layers.txt: cannot read \"no colon here\"" "$status $out"
}

links() {
  local tree=$scratch/project status out
  table "$tree"
  put "$tree/CMakeLists.txt" \
    'cmake_minimum_required(VERSION 3.25)' \
    'project(LayerFixture LANGUAGES C)' \
    "include($source/cmake/KelvaneLayers.cmake)" \
    'add_library(system INTERFACE IMPORTED)' \
    'foreach(folder low mid mid/inner top)' \
    '  add_subdirectory(${folder})' \
    'endforeach()' \
    'include(${CMAKE_SOURCE_DIR}/wrong.cmake OPTIONAL)' \
    'kelvane_check_layer_links()'
  put "$tree/low/CMakeLists.txt" 'add_library(low STATIC low.c)' 'target_link_libraries(low PRIVATE system)'
  put "$tree/mid/CMakeLists.txt" 'add_library(mid STATIC mid.c)' 'target_link_libraries(mid PUBLIC low)'
  put "$tree/mid/inner/CMakeLists.txt" 'add_library(inner INTERFACE)' 'target_link_libraries(inner INTERFACE top low)'
  put "$tree/top/CMakeLists.txt" 'add_library(top STATIC top.c)' 'target_link_libraries(top PRIVATE mid inner)'
  for f in low/low.c mid/mid.c top/top.c; do put "$tree/$f" 'int unused;'; done

  status=0; out=$("${CMAKE:-cmake}" -S "$tree" -B "$scratch/build" 2>&1) || status=$?
  check "links along the table configure" "0" "$status"
  [ "$status" -eq 0 ] || echo "$out"

  # Private, public and interface links against the table, from a folder and from a nested one.
  put "$tree/wrong.cmake" \
    'target_link_libraries(low PRIVATE mid)' \
    'target_link_libraries(mid INTERFACE top)' \
    'target_link_libraries(inner INTERFACE mid)' \
    'add_subdirectory(deep/two)'
  put "$tree/deep/two/CMakeLists.txt" 'add_library(stray INTERFACE)'
  status=0; out=$("${CMAKE:-cmake}" -S "$tree" -B "$scratch/build" 2>&1) || status=$?
  check "links against the table stop the configuration" "1" "$status"
  out=$(printf '%s\n' "$out" | grep -E 'may not link|has no line' | sed 's/^ *//' | sort)
  check "each wrong link is named with both targets" "inner (mid/inner) may not link mid (mid)
low (low) may not link mid (mid)
mid (mid) may not link top (top)
stray (deep/two/): its folder has no line in $tree/cmake/layers.txt" "$out"
}

case "$mode" in
  includes) includes ;;
  links) links ;;
  *) echo "usage: layers.sh includes|links SOURCE-ROOT" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
