#!/usr/bin/env bash
# Our meters side by side with the x42 meters (Debian's x42-plugins, hosted through lilv), on the
# same pink noise and block sizes, in one run, on one pinned core. Optional: without liblilv-dev
# or x42-plugins it says so and stops. Arguments go to the program, e.g. --seconds 60 --repeats 3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"

if ! pkg-config --exists lilv-0 2>/dev/null; then
    echo "lilv is not installed (apt-get install liblilv-dev): side-by-side benchmark skipped."
    exit 0
fi
if [ ! -e /usr/lib/lv2/meters.lv2/manifest.ttl ] && [ -z "${LV2_PATH:-}" ]; then
    echo "The x42 meters are not installed (apt-get install x42-plugins): side-by-side benchmark skipped."
    exit 0
fi

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_BUILD_BENCH=ON
cmake --build "$build" --target compare_bench -j"$(nproc)"
taskset -c "${TARN_BENCH_CORE:-0}" "$build/bench/compare_bench" "$@"
