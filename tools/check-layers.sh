#!/usr/bin/env bash
# Fails on an #include that goes against the layers of cmake/layers.txt: a folder may
# include its own headers and those of the folders listed for it, nothing above; a
# system library's headers appear only in the folders listed for them (the layer that
# wraps the library, tests, benchmarks). A file answers to the line of the longest
# folder that holds it. Prints every offending line.
#   tools/check-layers.sh [SOURCE-ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
table=cmake/layers.txt

declare -A uses=()    # folder -> the folders it may use besides its own
declare -A readers=() # system header prefix -> the folders that may include it
folders=()
header_rule='^[<]([^>]+)[>]:(.*)$'
folder_rule='^([^:<[:space:]]+):(.*)$'
while IFS= read -r entry || [ -n "$entry" ]; do
  entry=${entry%%#*}
  [[ $entry =~ ^[[:space:]]*$ ]] && continue
  if [[ $entry =~ $header_rule ]]; then
    readers[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  elif [[ $entry =~ $folder_rule ]]; then
    uses[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
    folders+=("${BASH_REMATCH[1]}")
  else
    echo "$table: cannot read \"$entry\"" >&2
    exit 2
  fi
done <"$table"

status=0
fail() { echo "$1"; status=1; }

under() { # path folders...: whether path lies in one of the folders
  local path=$1; shift
  local folder
  for folder in "$@"; do
    case "$path" in "$folder"/*) return 0 ;; esac
  done
  return 1
}

layer_of() { # file: prints the longest table folder that holds it
  local file=$1 best="" folder
  for folder in "${folders[@]}"; do
    if under "$file" "$folder" && [ ${#folder} -gt ${#best} ]; then best=$folder; fi
  done
  printf '%s' "$best"
}

# Every folder a layer names at its top, searched once.
declare -A roots=()
for folder in "${folders[@]}"; do
  [ -d "${folder%%/*}" ] && roots[${folder%%/*}]=1
done

project_include='^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)"'
system_include='^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*<([^>]+)>'
declare -A layer_cache=()
while IFS= read -r hit; do
  if [[ $hit =~ $project_include ]]; then
    file=${BASH_REMATCH[1]} line=${BASH_REMATCH[2]} target=${BASH_REMATCH[3]}
    case "$target" in */*) ;; *) continue ;; esac # a header beside the file
    dir=${file%/*}
    [ -n "${layer_cache[$dir]+set}" ] || layer_cache[$dir]=$(layer_of "$file")
    layer=${layer_cache[$dir]}
    if [ -z "$layer" ]; then
      fail "$file:$line: its folder has no line in $table"
      continue
    fi
    read -r -a allowed <<<"$layer ${uses[$layer]}"
    under "$target" "${allowed[@]}" || fail "$file:$line: $layer may not include \"$target\""
  elif [[ $hit =~ $system_include ]]; then
    file=${BASH_REMATCH[1]} line=${BASH_REMATCH[2]} target=${BASH_REMATCH[3]}
    for header in "${!readers[@]}"; do
      case "$target" in "$header"*) ;; *) continue ;; esac
      read -r -a allowed <<<"${readers[$header]}"
      under "$file" "${allowed[@]}" || fail "$file:$line: <$target> belongs to ${allowed[*]} only"
    done
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${!roots[@]}" \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' || true)

[ $status -eq 0 ] && echo "layers: every include follows the allowed direction"
exit $status
