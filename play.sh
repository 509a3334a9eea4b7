#!/usr/bin/env bash
# Sets up a fresh Debian machine with just the packages playing needs (scripts/apt-packages-play.txt),
# builds the game in release mode and starts it.
# Any arguments are passed to the game, e.g. ./play.sh --data-dir ~/romp --fullscreen
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" "$root/scripts/apt-packages-play.txt"
build="${ROMP_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROMP_BUILD_TESTS=OFF \
  -DROMP_BUILD_BENCH=OFF -DROMP_BUILD_FUZZ=OFF
cmake --build "$build" -j "$(nproc)" --target ghoul_romp romp-dat romp_episode
exec "$build/src/ghoul_romp" "$@"
