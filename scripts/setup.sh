#!/usr/bin/env bash
# Installs the Debian packages of a list (skipping those already present): the list named by the
# first argument, scripts/apt-packages.txt (everything the build and the tests need) without one.
# A list holds one package a line, '#' starts a comment, and 'include FILE' takes in the list FILE
# beside it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-$here/apt-packages.txt}"

# The packages of a list and of the lists it includes, one a line.
packages_of() {
  local file="$1" line
  [ -f "$file" ] || { echo "setup.sh: no package list $file" >&2; return 1; }
  while IFS= read -r line || [ -n "$line" ]; do
    line="${line%%#*}"
    read -r -a words <<<"$line" || true
    [ ${#words[@]} -eq 0 ] && continue
    if [ "${words[0]}" = include ]; then
      packages_of "$(dirname "$file")/${words[1]}" || return 1
    else
      printf '%s\n' "${words[0]}"
    fi
  done <"$file"
}

listed="$(packages_of "$list")"
mapfile -t wanted < <(printf '%s\n' "$listed" | grep -v '^$' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
