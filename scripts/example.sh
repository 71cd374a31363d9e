#!/usr/bin/env bash
# Installs what the project needs, builds the ryx program, makes the example database and report
# forms, runs example 1 (orders grouped by city, "Page n of m") into a PDF file and prints where
# that file is.
# Usage: scripts/example.sh [BUILD_DIR]   (default: build/example)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/example}"
bash scripts/setup-deps.sh >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_TESTS=OFF -DRYX_BENCH=OFF >&2
cmake --build "$build" --target ryx -j "$(nproc)" >&2
examples="$build/examples"
python3 examples/make-examples.py "$examples" >/dev/null
pdf="$(cd "$examples" && pwd)/grouped-list.pdf"
"$build/apps/ryx/ryx" run "$examples/grouped-list.form" --to "$pdf" >&2
echo "$pdf"
