#!/usr/bin/env bash
# Builds the four plug-ins and the command-line host, then runs the demos: each plug-in loaded
# from its built library, metering a test tone, with what the host saw printed.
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

# The editor metering a tone, both faces saved as pictures (in a virtual display when there is none).
mkdir -p "$build/snapshots"
snap=("$build/tools/host/tarnhost" "$build/plugins/TARN KESTRA_64x.so" --signal sine:1000:-12:3 --seconds 3
      --snapshot "$build/snapshots/front.png" --snapshot-back "$build/snapshots/back.png")
if [ -n "${DISPLAY:-}" ]; then "${snap[@]}"; else xvfb-run -a -s "-screen 0 1280x1024x24" "${snap[@]}"; fi

# The mono PPM: what a host sees, a tone through it, and its editor's two faces.
echo
"$build/tools/host/tarnhost" "$build/plugins/TARN ORVELM_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
snap=("$build/tools/host/tarnhost" "$build/plugins/TARN ORVELM_64x.so" --signal sine:1000:-12:3 --seconds 3 --set 0=0.5
      --snapshot "$build/snapshots/ppm_mono_front.png" --snapshot-back "$build/snapshots/ppm_mono_back.png")
if [ -n "${DISPLAY:-}" ]; then "${snap[@]}"; else xvfb-run -a -s "-screen 0 1280x1024x24" "${snap[@]}"; fi
