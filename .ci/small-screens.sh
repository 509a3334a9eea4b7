#!/usr/bin/env bash
# The first window on small screens: the window tests run against real X servers (Xvfb) of the
# common laptop size 1366x768 and of 1024x768, where a window of the default scale would not fit.
#
#   .ci/small-screens.sh [BUILD_DIR]      # default BUILD_DIR: build/test (made by ./test.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${ROMP_BUILD_DIR:-build/test}}"
cd "$root"
test_display="$build/tests/test_display"
[ -x "$test_display" ] || { echo "small-screens: $test_display not built (run ./test.sh first)" >&2; exit 1; }
for size in 1366x768 1024x768; do
  echo "small-screens: X server of $size"
  out="$(SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 ${size}x24" \
    "$test_display" --gtest_filter='DisplayWindow.*' --gtest_brief=1 2>&1)" || { echo "$out"; exit 1; }
  echo "$out" | tail -n 2
  # The fitting test must have run on this screen, not been skipped for an unknown size.
  if echo "$out" | grep -q "SKIPPED"; then
    echo "$out"
    echo "small-screens: the window tests were skipped on a $size screen" >&2
    exit 1
  fi
done
