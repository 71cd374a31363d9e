#!/bin/sh
# Builds the benchmark programs in a Release tree, runs each with JSON output and prints one
# markdown table per program of ours / baseline / ratio (see bench/ratios.py).
#
# Usage: bench/run.sh [BUILD_DIR] [PROGRAM...]
#   BUILD_DIR  defaults to build/bench under the repository root; configured Release with the
#              benchmarks on and the tests off when it has no cache yet.
#   PROGRAM    defaults to GdiBench FormatBench DataBench.
# MIN_TIME (seconds per benchmark, default 0.3) trades precision for run time.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
[ $# -gt 0 ] && shift
programs=${*:-GdiBench FormatBench DataBench}
min_time=${MIN_TIME:-0.3}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_BENCH=ON \
    -DRYX_TESTS=OFF >/dev/null
fi
# shellcheck disable=SC2086
cmake --build "$build" --target $programs >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
files=
for program in $programs; do
  echo "running $program" >&2
  "$build/bench/$program" --benchmark_format=json --benchmark_min_time="$min_time" \
    >"$out/$program.json"
  files="$files $out/$program.json"
done
# shellcheck disable=SC2086
python3 "$root/bench/ratios.py" $files
