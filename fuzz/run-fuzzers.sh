#!/usr/bin/env bash
# Builds every fuzz harness with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each for SECONDS (default 60) starting from its seed corpus. A finding stops the script
# with the harness's exit code; the crashing input is left in the build folder's fuzz-findings/.
#   fuzz/run-fuzzers.sh [SECONDS] [HARNESS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${ROMP_FUZZ_BUILD:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROMP_LIBFUZZER=ON -DROMP_SANITIZE=ON -DROMP_BUILD_TESTS=OFF -DROMP_BUILD_BENCH=OFF >/dev/null
if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for f in "$root"/fuzz/fuzz_*.cpp; do harnesses+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" --target "${targets[@]}"
mkdir -p "$build/fuzz-findings"
for h in "${harnesses[@]}"; do
  work="$build/fuzz-corpus/$h"
  mkdir -p "$work"
  echo "== fuzz_$h for ${seconds}s"
  "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$h-" "$work" "$root/fuzz/corpus/$h"
done
echo "All fuzz harnesses ran without a finding."
