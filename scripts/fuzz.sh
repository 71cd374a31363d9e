#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UBSan) and runs every fuzz target
# briefly, all at once: its seed corpus first, then inputs mutated from it (fixed random seed) for
# a few seconds. Fails when the build fails or a target reports anything (a crash, a sanitizer
# report, a leak, an input that runs too long); the target's output is printed and the input that
# did it is kept under build/fuzz/artifacts.
# Usage: scripts/fuzz.sh [seconds of mutation per target]   (default 15; JOBS: build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
bash scripts/setup-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="build/fuzz/artifacts"
mkdir -p "$artifacts"
python3 examples/make-examples.py "$work/examples" >/dev/null
export QT_QPA_PLATFORM=offscreen

# Target name and its seed folders.
targets=(
  "FormReaderFuzz tests/data/forms"
  "PageFileFuzz tests/data/ryx"
  "PictureFuzz tests/data/pictures"
  "RtfFuzz tests/data/rtf"
  "ReportFormFuzz $work/examples tests/data/forms"
)

pids=()
for entry in "${targets[@]}"; do
  read -r -a args <<<"$entry"
  target="${args[0]}"
  mkdir -p "$work/corpus-$target"
  # The new inputs go to a scratch corpus (the first folder); the seeds stay as they are.
  "build/fuzz/fuzz/$target" -seed=1 -max_total_time="$seconds" -timeout=30 \
    -artifact_prefix="$artifacts/$target-" "$work/corpus-$target" "${args[@]:1}" \
    >"$work/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]%% *}"
  if wait "${pids[$i]}"; then
    echo "fuzz: $target: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log")"
  else
    echo "fuzz: $target FAILED:"
    cat "$work/$target.log"
    failed=1
  fi
done
exit "$failed"
