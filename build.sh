#!/usr/bin/env bash
# Builds the four plug-ins and the command-line host, then runs the demo: the stereo VU meter
# loaded from its built library, metering a test tone, with what the host saw printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$(dirname "$build")"

"$root/scripts/setup.sh"
cmake --build "$build" -j"$(nproc)"

echo
echo "Plug-ins built in $build/plugins:"
ls -1 "$build/plugins"
echo
"$build/tools/host/tarnhost" "$build/plugins/TARN KESTRA_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
