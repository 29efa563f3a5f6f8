#!/usr/bin/env bash
# Builds and runs the block-processing benchmarks (Release, one core), then the load times of
# large and hostile inputs (state chunks, settings store files).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_BUILD_BENCH=ON
cmake --build "$build" --target meter_bench vu_mono_bench ppm_bench ppm_mono_bench input_bench -j"$(nproc)"
taskset -c 0 "$build/bench/meter_bench" --benchmark_min_time=1 "$@"
taskset -c 0 "$build/bench/vu_mono_bench" --benchmark_min_time=1 "$@"
taskset -c 0 "$build/bench/ppm_bench" --benchmark_min_time=1 "$@"
taskset -c 0 "$build/bench/ppm_mono_bench" --benchmark_min_time=1 "$@"
taskset -c 0 "$build/bench/input_bench" "$@"
