#!/usr/bin/env bash
# The three packages a player gets, built and checked the way a player would use them:
#
#   .ci/package.sh deb [BUILD_DIR]       # default build/package: a Release build made here
#   .ci/package.sh windows [BUILD_DIR]   # default build-windows, made by .ci/windows.sh
#   .ci/package.sh web [BUILD_DIR]       # default build/web, made by web/build.sh
#
# deb: builds the Debian package ghoul-romp with CPack, checks it with lintian (no errors and no
#   warnings but those the package's own overrides explain), its desktop file with
#   desktop-file-validate and its metainfo with appstreamcli, installs it with apt-get, starts the
#   installed game headless from empty folders and checks where its files land, then removes it.
# windows: packs ghoul_romp.exe, romp-dat.exe, ROMP1.DAT, the README and both licences (as text with
#   CR LF line ends) into BUILD_DIR/ghoul-romp-VERSION-windows-x86_64.zip, checks its contents,
#   unpacks it into an empty folder and starts the game there under Wine.
# web: packs the page (BUILD_DIR/page) into BUILD_DIR/ghoul-romp-VERSION-web.zip and checks it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
jobs="${ROMP_JOBS:-$(nproc)}"
scratch="$(mktemp -d)"
installed_here=0
own_wine_prefix=""

# die, as_root and install_missing_packages, shared with the Windows and the browser build; this
# script's own messages go to standard output.
# shellcheck disable=SC2034 # read by die
script_name=package.sh
# shellcheck source=shell-common.sh
source "$here/shell-common.sh"
log() { echo "package.sh: $*"; }
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge ghoul-romp >/dev/null 2>&1 || true
  fi
  if [ -n "$own_wine_prefix" ]; then WINEPREFIX="$own_wine_prefix" wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
project_version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }
# A text file for Windows: CR LF line ends.
windows_text() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
# The sorted names of the entries in a folder (empty for an empty folder).
names_in() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }
expect_names() { # folder, expected names (one a line), what
  local got
  got="$(names_in "$1")"
  [ "$got" = "$2" ] || die "$3: expected
$2
but found
$got"
}

# ---------------------------------------------------------------------------------------------
deb_package() {
  local build
  build="$(absolute "${1:-$root/build/package}")"
  # dpkg-dev and file: CPack finds the dependencies with dpkg-shlibdeps among the files `file` calls ELF.
  # Small, so they are simply installed when missing.
  install_missing_packages lintian desktop-file-utils appstream dpkg-dev file
  log "Release build for the package in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DROMP_WERROR=ON \
    -DROMP_BUILD_TESTS=OFF -DROMP_BUILD_BENCH=OFF -DROMP_BUILD_FUZZ=OFF >"$scratch/configure.log" ||
    { cat "$scratch/configure.log" >&2; die "configuring failed"; }
  cmake --build "$build" -j "$jobs"
  rm -f "$build"/ghoul-romp_*.deb
  (cd "$build" && cpack -G DEB >"$scratch/cpack.log") || { cat "$scratch/cpack.log" >&2; die "cpack failed"; }
  local debs=("$build"/ghoul-romp_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack made no single ghoul-romp package"
  local deb="${debs[0]}"
  log "built $(basename "$deb")"

  [ "$(dpkg-deb -f "$deb" Package)" = ghoul-romp ] || die "the package is not named ghoul-romp"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || die "the package's section is not games"
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || die "the dependencies do not name SDL2: $(dpkg-deb -f "$deb" Depends)"

  log "lintian"
  # Warnings the package keeps are explained in its overrides (packaging/lintian-overrides).
  local rc=0 report
  report="$(lintian --fail-on error,warning "$deb" 2>&1)" || rc=$?
  grep -v 'running with root privileges' <<<"$report" || true
  [ "$rc" -eq 0 ] || die "lintian found errors or warnings (exit $rc)"

  local tree="$scratch/tree"
  dpkg-deb -x "$deb" "$tree"
  log "desktop-file-validate and appstreamcli validate"
  desktop-file-validate "$tree"/usr/share/applications/*.desktop
  appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
  for f in usr/games/ghoul_romp usr/bin/romp-dat usr/share/games/ghoul-romp/ROMP1.DAT usr/share/doc/ghoul-romp/copyright \
    usr/share/man/man6/ghoul_romp.6.gz usr/share/man/man1/romp-dat.1.gz usr/share/icons/hicolor/256x256/apps/ghoul-romp.png; do
    [ -f "$tree/$f" ] || die "the package lacks /$f"
  done

  log "installing the package"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; die "apt-get install failed"; }
  installed_here=1
  [ -x /usr/games/ghoul_romp ] && [ -x /usr/bin/romp-dat ] || die "the installed programs are missing"

  # The installed game as a player starts it: by name through the search path, from an empty
  # folder, with a home of its own. Headless: offscreen video, no sound device.
  run_installed() { # working folder, home, program, arguments...
    local work="$1" home="$2"
    shift 2
    (cd "$work" && env -u XDG_DATA_HOME HOME="$home" PATH="/usr/games:/usr/bin:/bin" \
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@")
  }
  local work="$scratch/run/work" home="$scratch/run/home"
  mkdir -p "$work" "$home"
  log "the installed game from an empty folder"
  run_installed "$work" "$home" ghoul_romp --smoke-frames 30 || die "the installed game failed"
  [ -f "$home/.local/share/ghoul-romp/ghoul_romp.cfg" ] || die "the settings are not in ~/.local/share/ghoul-romp"
  expect_names "$work" "" "the working folder after a game"
  run_installed "$work" "$home" ghoul_romp --dump-screens shots >"$scratch/dump.out" || die "the screen dump failed"
  expect_names "$work" "shots
shots/choose_difficulty.bmp
shots/gameplay_boss.bmp
shots/gameplay_lev1.bmp
shots/main_menu.bmp" "the working folder after --dump-screens"
  run_installed "$work" "$home" romp-dat list /usr/share/games/ghoul-romp/ROMP1.DAT >/dev/null || die "romp-dat cannot list the installed episode"

  log "a settings file already in the working folder keeps being used"
  local kept="$scratch/run/kept" home2="$scratch/run/home2"
  mkdir -p "$kept" "$home2"
  printf 'music_volume = 33\n' >"$kept/ghoul_romp.cfg"
  run_installed "$kept" "$home2" ghoul_romp --smoke-frames 5 || die "the installed game failed with old settings"
  grep -q '^music_volume = 33$' "$kept/ghoul_romp.cfg" || die "the old settings file was not used"
  [ ! -e "$home2/.local/share/ghoul-romp" ] || die "a user data folder was made though settings were in the working folder"

  log "the program copied elsewhere finds the episode under the install prefix"
  local elsewhere="$scratch/run/elsewhere" work3="$scratch/run/work3" home3="$scratch/run/home3"
  mkdir -p "$elsewhere" "$work3" "$home3"
  cp /usr/games/ghoul_romp "$elsewhere/"
  run_installed "$work3" "$home3" "$elsewhere/ghoul_romp" --smoke-frames 5 || die "the copied game failed"
  [ -f "$home3/.local/share/ghoul-romp/ghoul_romp.cfg" ] || die "the copied game did not keep its settings per user"
  expect_names "$work3" "" "the working folder of the copied game"

  log "removing the package"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge ghoul-romp >"$scratch/remove.log" 2>&1 ||
    { cat "$scratch/remove.log" >&2; die "apt-get remove failed"; }
  installed_here=0
  [ ! -e /usr/games/ghoul_romp ] && [ ! -e /usr/share/games/ghoul-romp/ROMP1.DAT ] || die "the package left files behind"
  log "Debian package: all checks passed"
}

# ---------------------------------------------------------------------------------------------
windows_zip() {
  local build
  build="$(absolute "${1:-$root/build-windows}")"
  install_missing_packages zip unzip
  for f in src/ghoul_romp.exe tools/romp-dat.exe src/assets/ROMP1.DAT; do
    [ -f "$build/$f" ] || die "$build/$f is missing (run .ci/windows.sh first)"
  done
  local version zip stage="$scratch/windows"
  version="$(project_version "$build")"
  zip="$build/ghoul-romp-$version-windows-x86_64.zip"
  mkdir -p "$stage"
  cp "$build/src/ghoul_romp.exe" "$build/tools/romp-dat.exe" "$build/src/assets/ROMP1.DAT" "$stage/"
  windows_text "$root/README.md" "$stage/README.txt"
  windows_text "$root/LICENSE" "$stage/LICENSE.txt"
  windows_text "$root/content/LICENSE.txt" "$stage/LICENSE-content.txt"
  rm -f "$zip"
  (cd "$stage" && zip -q -X -9 "$zip" ghoul_romp.exe romp-dat.exe ROMP1.DAT README.txt LICENSE.txt LICENSE-content.txt)
  log "built $(basename "$zip")"

  local listed
  listed="$(unzip -Z1 "$zip" | LC_ALL=C sort)"
  [ "$listed" = "$(printf '%s\n' LICENSE-content.txt LICENSE.txt README.txt ROMP1.DAT ghoul_romp.exe romp-dat.exe | LC_ALL=C sort)" ] ||
    die "unexpected contents of the zip:
$listed"
  local unpacked="$scratch/unpacked"
  mkdir -p "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  cmp -s "$unpacked/ROMP1.DAT" "$build/src/assets/ROMP1.DAT" || die "ROMP1.DAT in the zip differs from the build's"
  grep -q $'\r$' "$unpacked/README.txt" || die "README.txt has no Windows line ends"

  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s '-screen 0 1280x1024x24' "$0" --windows-wine-phase "$unpacked"
  else
    "$0" --windows-wine-phase "$unpacked"
  fi
  log "Windows zip: all checks passed"
}

# The unpacked zip under Wine, in a fresh Wine prefix: the game starts in its folder, keeps its
# settings there (a portable game) and writes the screen dump.
windows_wine_phase() {
  local unpacked="$1"
  export WINEPREFIX="$scratch/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
  own_wine_prefix="$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || die "wineboot failed"
  wineserver -w
  local rc=0
  (cd "$unpacked" && timeout 300 wine ./ghoul_romp.exe --smoke-frames 30 >"$scratch/wine.out" 2>"$scratch/wine.err") || rc=$?
  wineserver -w
  [ "$rc" -eq 0 ] || { cat "$scratch/wine.err" >&2; die "ghoul_romp.exe from the unpacked zip exited $rc"; }
  [ -f "$unpacked/ghoul_romp.cfg" ] || die "the unpacked game did not keep its settings in its folder"
  rc=0
  (cd "$unpacked" && timeout 300 wine ./ghoul_romp.exe --dump-screens shots >"$scratch/wine.out" 2>"$scratch/wine.err") || rc=$?
  wineserver -w
  [ "$rc" -eq 0 ] || { cat "$scratch/wine.err" >&2; die "the screen dump of the unpacked game exited $rc"; }
  [ "$(find "$unpacked/shots" -name '*.bmp' | wc -l)" -eq 4 ] || die "the screen dump did not write four pictures"
  rc=0
  (cd "$unpacked" && timeout 300 wine ./romp-dat.exe list ROMP1.DAT >"$scratch/wine.out" 2>"$scratch/wine.err") || rc=$?
  wineserver -w
  [ "$rc" -eq 0 ] || { cat "$scratch/wine.err" >&2; die "romp-dat.exe from the unpacked zip exited $rc"; }
  log "the unpacked zip runs under Wine"
}

# ---------------------------------------------------------------------------------------------
web_zip() {
  local build
  build="$(absolute "${1:-$root/build/web}")"
  install_missing_packages zip unzip
  local page="$build/page" wanted="index.data index.html index.js index.wasm"
  for f in $wanted; do [ -f "$page/$f" ] || die "$page/$f is missing (run web/build.sh first)"; done
  local version zip
  version="$(project_version "$build")"
  zip="$build/ghoul-romp-$version-web.zip"
  rm -f "$zip"
  # shellcheck disable=SC2086
  (cd "$page" && zip -q -X -9 "$zip" $wanted)
  [ "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = "$wanted " ] || die "unexpected contents of the page's zip"
  local unpacked="$scratch/web"
  mkdir -p "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  for f in $wanted; do cmp -s "$page/$f" "$unpacked/$f" || die "$f in the zip differs from the page's"; done
  log "built $(basename "$zip"): the page, ready for any web server"
}

case "${1:-}" in
  deb) deb_package "${2:-}" ;;
  windows) windows_zip "${2:-}" ;;
  web) web_zip "${2:-}" ;;
  --windows-wine-phase) windows_wine_phase "$2" ;;
  *) die "usage: $0 deb|windows|web [BUILD_DIR]" ;;
esac
