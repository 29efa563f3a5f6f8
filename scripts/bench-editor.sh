#!/usr/bin/env bash
# The VU editor's share of one core while it meters pink noise in real time: the host with the
# editor open minus the same host without it (in a virtual X display when there is none).
# Arguments go to the program, e.g. --seconds 10 --repeats 5 --hold 0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_BUILD_BENCH=ON
cmake --build "$build" --target editor_load TarnKestra_VST -j"$(nproc)"
run=("$build/bench/editor_load" "$build/plugins/TARN KESTRA_64x.so" "$@")
if [ -n "${DISPLAY:-}" ]; then "${run[@]}"; else xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"; fi
