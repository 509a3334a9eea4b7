#!/usr/bin/env bash
# Windows x86-64 build: cross-compiles the game, romp-dat, the tests and the fuzz replay drivers
# with MinGW-w64, checks that the executables need only system DLLs, and runs the tests, the seed
# corpus replays and a start-up check under Wine.
#
#   .ci/windows.sh [BUILD_DIR]        (default: build-windows in the clone)
#
# SDL2, GoogleTest and pugixml for the target are built once and cached outside the clone, keyed
# by their Debian package versions and the compiler version:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/ghoul-romp/
# Debian ships no MinGW SDL2 or pugixml, so they are built from Debian's own source packages of the
# versions the native build uses. The deb-src entries for that are derived from the machine's apt
# sources and live only in a private apt configuration in a temporary folder, which is removed
# again afterwards; the machine's own source lists and package lists are left untouched.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ghoul-romp"
jobs="$(nproc 2>/dev/null || echo 2)"
# Bumped whenever the way SDL2 or GoogleTest are built changes, so old cache entries are not reused.
recipe=1
# Longest a single program may run under Wine before it counts as hung.
wine_timeout=300

# log, die, as_root, install_missing_packages, package_version, debian_sdl2_version and the download
# of Debian's source packages (fetch_debian_source, fetch_sdl2_source), shared with the web build.
# shellcheck disable=SC2034 # read by die
script_name=windows.sh
# shellcheck source=shell-common.sh
source "$here/shell-common.sh"

# Temporary folders made by this run, removed on exit.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/romp-windows.XXXXXX")"
# The Wine prefix this run made; only its wine server is ever stopped.
own_prefix=""
cleanup() {
  if [ -n "$own_prefix" ]; then
    WINEPREFIX="$own_prefix" wineserver -k >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------------------------
# Packages: the cross compilers, Wine and what building the dependencies needs. Kept out of
# scripts/apt-packages.txt because they are large and only this step uses them.
install_packages() {
  install_missing_packages gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    wine wine64 dpkg-dev googletest cmake ninja-build xvfb xauth libstb-dev libz-mingw-w64-dev \
    libpugixml-dev
}

# Installs a CMake project built for the target into the cache entry $1 (atomically: a half-built
# entry is never seen). Remaining arguments: source folder, then extra configure options.
build_into_cache() {
  local entry="$1" source="$2"
  shift 2
  local work="$scratch/build-$(basename "$entry")"
  local stage="$entry.partial.$$"
  rm -rf "$stage"
  cmake -S "$source" -B "$work" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" "$@" >"$work.log" 2>&1 || {
    cat "$work.log" >&2
    die "configuring $(basename "$entry") failed"
  }
  cmake --build "$work" -j "$jobs" >>"$work.log" 2>&1 && cmake --install "$work" >>"$work.log" 2>&1 || {
    tail -n 60 "$work.log" >&2
    die "building $(basename "$entry") failed"
  }
  rm -rf "$entry"
  mv "$stage" "$entry"
  rm -rf "$work"
}

sdl2_prefix() {
  local version
  version="$(debian_sdl2_version)"
  local entry="$cache/sdl2-${version}-${triple}-gcc${gcc_version}-r${recipe}"
  if [ -f "$entry/lib/cmake/SDL2/SDL2Config.cmake" ]; then
    log "SDL2 $version for Windows: cached in $entry"
  else
    local tree
    tree="$(fetch_sdl2_source "$version" "$scratch/sdl2-source")"
    log "building SDL2 $version for Windows (static)"
    build_into_cache "$entry" "$tree" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
      -DSDL2_DISABLE_UNINSTALL=ON
    rm -rf "$scratch/sdl2-source"
  fi
  printf '%s\n' "$entry"
}

# pugixml, for romp-dat's Tiled maps, built as a static library from Debian's source package of
# the version the native build uses (Debian ships no MinGW pugixml; zlib comes from
# libz-mingw-w64-dev).
pugixml_prefix() {
  local version
  version="$(package_version libpugixml-dev)"
  [ -n "$version" ] || die "cannot tell which pugixml version Debian has"
  local entry="$cache/pugixml-${version}-${triple}-gcc${gcc_version}-r${recipe}"
  if [ -f "$entry/lib/cmake/pugixml/pugixml-config.cmake" ]; then
    log "pugixml $version for Windows: cached in $entry"
  else
    local tree
    tree="$(fetch_debian_source pugixml "$version" "$scratch/pugixml-source" pugixml-)"
    log "building pugixml $version for Windows (static)"
    build_into_cache "$entry" "$tree" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
    rm -rf "$scratch/pugixml-source"
  fi
  printf '%s\n' "$entry"
}

gtest_prefix() {
  local version
  version="$(package_version googletest)"
  [ -n "$version" ] && [ -d /usr/src/googletest ] || die "Debian's googletest sources are missing"
  local entry="$cache/googletest-${version}-${triple}-gcc${gcc_version}-r${recipe}"
  if [ -f "$entry/lib/cmake/GTest/GTestConfig.cmake" ]; then
    log "GoogleTest $version for Windows: cached in $entry"
  else
    log "building GoogleTest $version for Windows"
    # Windows threads inside GoogleTest itself; its pthread path is for POSIX systems.
    build_into_cache "$entry" /usr/src/googletest -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON
  fi
  printf '%s\n' "$entry"
}

# ---------------------------------------------------------------------------------------------
# Every executable is a console program and imports only DLLs that come with Windows.
check_executables() {
  local exe dll bad=0
  for exe in "$@"; do
    if ! "$triple-objdump" -p "$exe" | grep '^Subsystem.*(Windows CUI)' >/dev/null; then
      printf 'windows.sh: %s is not a console program\n' "${exe#"$build"/}" >&2
      bad=1
    fi
    while read -r dll; do
      case "${dll,,}" in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
          version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | ucrtbase.dll | \
          api-ms-win-*.dll | cfgmgr32.dll | hid.dll | dinput8.dll | xinput1_4.dll | dwmapi.dll | \
          shlwapi.dll | ws2_32.dll | comdlg32.dll | bcrypt.dll) ;;
        *)
          printf 'windows.sh: %s imports %s, which is not a system DLL\n' "${exe#"$build"/}" "$dll" >&2
          bad=1
          ;;
      esac
    done < <("$triple-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
  done
  [ "$bad" -eq 0 ] || die "the Windows executables are not self-contained console programs"
  log "$# executables: console programs importing system DLLs only"
}

# ---------------------------------------------------------------------------------------------
# The Wine part: runs inside one X server (xvfb-run) so that nothing that wants a display fails.
wine_phase() {
  build="$1"
  export WINEPREFIX="$scratch/wineprefix"
  own_prefix="$WINEPREFIX"
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No .NET or browser engine: they are not needed and would ask to be installed.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export SDL_AUDIODRIVER=dummy
  export SDL_VIDEODRIVER=offscreen
  mkdir -p "$WINEPREFIX"
  log "creating a fresh Wine prefix"
  wine wineboot --init >/dev/null 2>&1 || die "wineboot failed"
  wineserver -w

  local failed=() exe name rc
  run_wine() { # name, working folder, program, arguments...
    local label="$1" dir="$2"
    shift 2
    local rc=0
    (cd "$dir" && timeout "$wine_timeout" wine "$@") || rc=$?
    # After a time-out the program may still be running inside Wine.
    if [ "$rc" -eq 124 ]; then wineserver -k || true; fi
    wineserver -w
    if [ "$rc" -ne 0 ]; then
      printf 'windows.sh: %s failed under Wine (exit %s)\n' "$label" "$rc" >&2
      failed+=("$label")
    fi
  }

  local tests=()
  mapfile -t tests < <(find "$build/tests" -maxdepth 1 -name 'test_*.exe' | sort)
  [ ${#tests[@]} -gt 0 ] || die "no test executables were built"
  for exe in "${tests[@]}"; do
    name="$(basename "$exe" .exe)"
    log "$name under Wine"
    run_wine "$name" "$(dirname "$exe")" "$exe" --gtest_brief=1
  done

  for exe in "$build"/fuzz/fuzz_*.exe; do
    [ -f "$exe" ] || continue
    name="$(basename "$exe" .exe)"
    local corpus="$root/fuzz/corpus/${name#fuzz_}"
    [ -d "$corpus" ] || continue
    log "$name: seed corpus replay under Wine"
    # Wine's drive Z: is the host's root folder.
    run_wine "$name" "$(dirname "$exe")" "$exe" "Z:$corpus"
  done

  # Start-up without any episode archive: the two error lines on standard error, exit code 1.
  log "ghoul_romp.exe in an empty folder"
  local empty="$scratch/empty-run"
  mkdir -p "$empty/game" "$empty/out"
  cp "$build/src/ghoul_romp.exe" "$empty/game/"
  rc=0
  (cd "$empty/game" && timeout "$wine_timeout" wine ./ghoul_romp.exe >"$empty/out/stdout" 2>"$empty/out/stderr") || rc=$?
  if [ "$rc" -eq 124 ]; then wineserver -k || true; fi
  wineserver -w
  # The console runtime writes CR LF line ends.
  local err
  err="$(tr -d '\r' <"$empty/out/stderr")"
  if [ "$rc" -ne 1 ] ||
    ! grep -qFx 'Error: Could not locate ROMP1.DAT (or ROMP2.DAT / ROMP3.DAT).' <<<"$err" ||
    ! grep -qFx 'Place ROMP1.DAT in the game folder (or ./assets/) or pass --data-dir <folder>.' <<<"$err"; then
    printf 'windows.sh: ghoul_romp.exe without archives exited %s with:\n%s\n' "$rc" "$err" >&2
    failed+=("ghoul_romp.exe start-up")
  fi

  if [ ${#failed[@]} -gt 0 ]; then
    die "failed under Wine: ${failed[*]}"
  fi
  log "Windows build: all tests passed under Wine"
}

if [ "${1:-}" = "--wine-phase" ]; then
  wine_phase "$2"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
build="${1:-$root/build-windows}"
# The tests run from other folders under Wine, so the build folder is made absolute.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
started=$SECONDS
install_packages
command -v "$triple-g++-posix" >/dev/null || die "$triple-g++-posix is missing"
gcc_version="$("$triple-g++-posix" -dumpfullversion)"
mkdir -p "$cache"

sdl2="$(sdl2_prefix)"
gtest="$(gtest_prefix)"
pugixml="$(pugixml_prefix)"

# The episode ROMP1.DAT is built by a native romp-dat (the built romp-dat.exe cannot run here):
# the one of the native test build when it exists, or the one named by ROMP_HOST_ROMP_DAT. Without
# one the episode and its tests are left out.
host_romp_dat="${ROMP_HOST_ROMP_DAT:-$root/build/test/tools/romp-dat}"
episode_args=()
if [ -x "$host_romp_dat" ]; then
  episode_args=("-DROMP_HOST_ROMP_DAT=$host_romp_dat")
else
  log "no native romp-dat at $host_romp_dat: the episode and its tests are left out"
fi

log "configuring the Windows build in $build"
ROMP_WINDOWS_PREFIX="$sdl2;$gtest;$pugixml" cmake --preset windows -S "$root" -B "$build" -DROMP_WERROR=ON \
  "${episode_args[@]}" >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log" >&2
  die "configuring the Windows build failed"
}
log "building for Windows"
cmake --build "$build" -j "$jobs"

mapfile -t exes < <(find "$build" -name '*.exe' -path "$build/*" -not -path '*/CMakeFiles/*' | sort)
check_executables "${exes[@]}"

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s '-screen 0 1280x1024x24' "$0" --wine-phase "$build"
else
  "$0" --wine-phase "$build"
fi
log "Windows step done in $((SECONDS - started)) s"
