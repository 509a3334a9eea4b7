#!/usr/bin/env bash
# The browser build: the game compiled to WebAssembly with Debian's emscripten, the free episode
# ROMP1.DAT preloaded into the page's file system.
#
#   web/build.sh [BUILD_DIR]        (default: build/web in the clone)
#
# Leaves BUILD_DIR/page with index.html, index.js, index.wasm and index.data: serve that folder
# (python3 -m http.server -d BUILD_DIR/page) and open it in a browser.
#
# SDL2 for emscripten is built once from Debian's own source package of the version the native
# build uses (emscripten's own SDL2 port would download from the internet) and cached outside the
# clone, keyed by the SDL2 and emscripten versions:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/ghoul-romp/
# ROMP1.DAT is made by a native romp-dat: ROMP_HOST_ROMP_DAT, else the one of the native test build
# (build/test) when it exists, else one built here in BUILD_DIR-host.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build/web}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ghoul-romp"
jobs="${ROMP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Bumped whenever the way SDL2 is built for the browser changes, so old cache entries are not reused.
recipe=1
# Debian's emscripten finds its node modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/romp-web.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# log, die, as_root, install_missing_packages, debian_sdl2_version and the download of Debian's
# SDL2 source package, shared with the Windows build.
# shellcheck disable=SC2034 # read by die
script_name=web/build.sh
# shellcheck source=../.ci/shell-common.sh
source "$root/.ci/shell-common.sh"

# Packages: the compiler, and the browser the page's test runs in. Kept out of
# scripts/apt-packages.txt because they are large and only the web build uses them (libstb-dev,
# the PNG writer's headers, is there too, for a machine that runs this step alone).
install_packages() {
  install_missing_packages emscripten chromium chromium-driver nodejs python3 dpkg-dev cmake ninja-build libstb-dev
}

# The cache entry holding SDL2 built for emscripten (static), made when missing; prints its path.
sdl2_prefix() {
  local version
  version="$(debian_sdl2_version)"
  local emversion
  emversion="$(emcc --version | sed -n '1s/.*) \([0-9][0-9.]*\).*/\1/p')"
  [ -n "$emversion" ] || die "cannot tell the emscripten version"
  local entry="$cache/sdl2-${version}-emscripten${emversion}-r${recipe}"
  if [ -f "$entry/lib/cmake/SDL2/SDL2Config.cmake" ]; then
    log "SDL2 $version for the browser: cached in $entry"
  else
    local tree
    tree="$(fetch_sdl2_source "$version" "$scratch/sdl2-source")"
    log "building SDL2 $version for the browser (static; the first emscripten run also builds its libraries)"
    local work="$scratch/sdl2-build" stage="$entry.partial.$$"
    rm -rf "$stage"
    mkdir -p "$cache"
    {
      emcmake cmake -S "$tree" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF \
        -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON -DCMAKE_INSTALL_PREFIX="$stage" &&
        cmake --build "$work" -j "$jobs" && cmake --install "$work"
    } >"$scratch/sdl2.log" 2>&1 || {
      tail -n 60 "$scratch/sdl2.log" >&2
      die "building SDL2 for the browser failed"
    }
    # Atomic: a half-built entry is never seen.
    rm -rf "$entry"
    mv "$stage" "$entry"
    rm -rf "$work" "$scratch/sdl2-source"
  fi
  printf '%s\n' "$entry"
}

# A native romp-dat for the episode; prints its path.
host_romp_dat() {
  local tool="${ROMP_HOST_ROMP_DAT:-}"
  if [ -z "$tool" ] && [ -x "$root/build/test/tools/romp-dat" ]; then tool="$root/build/test/tools/romp-dat"; fi
  if [ -z "$tool" ]; then
    local host="$build-host"
    log "building a native romp-dat in $host"
    cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROMP_BUILD_TESTS=OFF \
      -DROMP_BUILD_BENCH=OFF -DROMP_BUILD_FUZZ=OFF >"$scratch/host.log" 2>&1 || {
      cat "$scratch/host.log" >&2
      die "configuring the native romp-dat failed"
    }
    cmake --build "$host" -j "$jobs" --target romp-dat >&2
    tool="$host/tools/romp-dat"
  fi
  [ -x "$tool" ] || die "no native romp-dat at $tool"
  printf '%s\n' "$tool"
}

started=$SECONDS
install_packages
sdl2="$(sdl2_prefix)"
romp_dat="$(host_romp_dat)"

log "configuring the browser build in $build"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROMP_WERROR=ON \
  -DROMP_BUILD_TESTS=OFF -DROMP_BUILD_BENCH=OFF -DROMP_BUILD_FUZZ=OFF \
  -DCMAKE_FIND_ROOT_PATH="$sdl2" -DSDL2_DIR="$sdl2/lib/cmake/SDL2" \
  -DROMP_HOST_ROMP_DAT="$romp_dat" >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log" >&2
  die "configuring the browser build failed"
}
log "building for the browser"
cmake --build "$build" -j "$jobs" --target ghoul_romp

page="$build/page"
for f in index.html index.js index.wasm index.data; do
  [ -s "$page/$f" ] || die "the page is missing $f"
done
wasm_bytes=$(stat -c %s "$page/index.wasm")
wasm_gzip=$(gzip -9 -c "$page/index.wasm" | wc -c)
log "page in $page: index.wasm $wasm_bytes bytes ($wasm_gzip gzipped), index.data $(stat -c %s "$page/index.data") bytes"
log "web build done in $((SECONDS - started)) s"
