#!/usr/bin/env bash
# Builds everything and runs the whole test suite (ctest).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$(dirname "$build")"

"$root/scripts/setup.sh"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest -j"$(nproc)" --output-on-failure
