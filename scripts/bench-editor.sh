#!/usr/bin/env bash
# Each editor's share of one core while it meters pink noise in real time: the host with the
# editor open minus the same host without it (in a virtual X display when there is none).
#   scripts/bench-editor.sh [METER...] [-- ARGS]
# METER is kestra, orvel, kestram or orvelm (all four when none is named); ARGS go to the
# program, e.g. -- --seconds 10 --repeats 5 --hold 0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"

meters=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do meters+=("$1"); shift; done
[ $# -gt 0 ] && shift
[ ${#meters[@]} -gt 0 ] || meters=(kestra orvel kestram orvelm)

targets=(editor_load)
libraries=()
for meter in "${meters[@]}"; do
    case "$meter" in
        kestra)  targets+=(TarnKestra_VST);  libraries+=("TARN KESTRA_64x.so") ;;
        orvel)   targets+=(TarnOrvel_VST);   libraries+=("TARN ORVEL_64x.so") ;;
        kestram) targets+=(TarnKestraM_VST); libraries+=("TARN KESTRAM_64x.so") ;;
        orvelm)  targets+=(TarnOrvelM_VST);  libraries+=("TARN ORVELM_64x.so") ;;
        *) echo "unknown meter '$meter' (kestra, orvel, kestram, orvelm)" >&2; exit 2 ;;
    esac
done

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_BUILD_BENCH=ON
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"
for library in "${libraries[@]}"; do
    run=("$build/bench/editor_load" "$build/plugins/$library" "$@")
    if [ -n "${DISPLAY:-}" ]; then "${run[@]}"; else xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"; fi
done
