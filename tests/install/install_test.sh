#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then the installed game run as a player would: from an
# empty folder with a home of its own, headless. Checks the installed files and where the game
# keeps the player's files: the user data folder, or the working folder when a settings file is
# already there.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

for f in games/ghoul_romp bin/romp-dat share/games/ghoul-romp/ROMP1.DAT \
  share/applications/org.ghoulromp.GhoulRomp.desktop share/metainfo/org.ghoulromp.GhoulRomp.metainfo.xml \
  share/man/man6/ghoul_romp.6.gz share/man/man1/romp-dat.1.gz share/doc/ghoul-romp/copyright; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/ghoul-romp.png"
  [ -f "$icon" ] || fail "not installed: the ${size}x${size} icon"
  # PNG signature, then IHDR's width and height (big-endian) at bytes 16..23.
  head -c 24 "$icon" | od -An -tx1 | tr -d ' \n' | grep -q "^89504e470d0a1a0a.\{16\}$(printf '%08x%08x' "$size" "$size")$" ||
    fail "the ${size}x${size} icon is not a PNG of that size"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.ghoulromp.GhoulRomp.desktop" || fail "desktop file"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.ghoulromp.GhoulRomp.metainfo.xml" >/dev/null ||
    fail "metainfo"
fi

run() { # working folder, arguments...
  local work="$1"
  shift
  (cd "$work" && env HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$prefix/games/ghoul_romp" "$@")
}
mkdir -p "$scratch/home" "$scratch/work" "$scratch/kept"
run "$scratch/work" --smoke-frames 5 || fail "the installed game failed"
[ -f "$scratch/xdg/ghoul-romp/ghoul_romp.cfg" ] || fail "the settings are not in the user data folder"
[ -z "$(ls -A "$scratch/work")" ] || fail "files in the working folder: $(ls -A "$scratch/work")"
run "$scratch/work" --dump-screens shots >/dev/null || fail "the installed game's screen dump failed"
[ "$(ls -A "$scratch/work")" = shots ] && [ "$(ls "$scratch/work/shots" | wc -l)" -eq 4 ] ||
  fail "the screen dump wrote more or less than its four pictures"

printf 'music_volume = 33\n' >"$scratch/kept/ghoul_romp.cfg"
rm -rf "$scratch/xdg"
run "$scratch/kept" --smoke-frames 5 || fail "the installed game failed with settings in the working folder"
grep -q '^music_volume = 33$' "$scratch/kept/ghoul_romp.cfg" || fail "the settings in the working folder were not used"
[ ! -e "$scratch/xdg/ghoul-romp" ] || fail "a user data folder was made though the settings were in the working folder"
echo "install_test: installed files and the player's files as expected"
