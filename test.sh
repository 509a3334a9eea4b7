#!/usr/bin/env bash
# Sets up a fresh Debian machine (apt packages), builds everything with warnings as errors and runs
# every test. Usage: ./test.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
build="${ROMP_BUILD_DIR:-$root/build/test}"
jobs="${ROMP_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROMP_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
