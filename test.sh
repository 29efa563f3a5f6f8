#!/usr/bin/env bash
# Builds everything and runs the whole test suite (ctest).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$(dirname "$build")"

"$root/scripts/setup.sh"
cmake --build "$build" -j"$(nproc)"
cd "$build"

# The editor tests need an X display: without one, run the suite inside a virtual one.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j"$(nproc)" --output-on-failure
else
    ctest -j"$(nproc)" --output-on-failure
fi
