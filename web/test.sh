#!/usr/bin/env bash
# Builds the browser page (web/build.sh) and tests it in headless Chromium (web/test_page.py)
# against pictures the native game draws of the same episode.
#
#   web/test.sh [BUILD_DIR]        (default: build/web in the clone)
#
# The native game comes from the native test build (ROMP_BUILD_DIR, default build/test: ./test.sh
# makes it). Screenshots of the run are kept in BUILD_DIR/screenshots.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/web}"
native="${ROMP_BUILD_DIR:-$root/build/test}"
game="$native/src/ghoul_romp"
[ -x "$game" ] && [ -f "$native/src/assets/ROMP1.DAT" ] ||
  { echo "web/test.sh: no native game and episode in $native: run ./test.sh first" >&2; exit 1; }

ROMP_HOST_ROMP_DAT="${ROMP_HOST_ROMP_DAT:-$native/tools/romp-dat}" "$root/web/build.sh" "$build"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/romp-web-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --data-dir "$native/src/assets" \
  --dump-screens "$scratch/screens" >/dev/null)
# The first level as a new game at Medium shows it with the hero standing at the start: a replay of
# two idle seconds, rendered by the native romp-dat.
head -c 120 /dev/zero >"$scratch/idle.bin"
"$native/tools/romp-dat" play "$native/src/assets/ROMP1.DAT" --level 0 --skill 1 --input "$scratch/idle.bin" \
  --digest "$scratch/idle.txt" --frames-every 120 --frames "$scratch/idle" >/dev/null
cp "$scratch/idle/frame_00120.bmp" "$scratch/screens/level1_start.bmp"
rm -rf "$build/screenshots"
python3 "$root/web/test_page.py" "$build/page" "$scratch/screens" "$build/screenshots"
