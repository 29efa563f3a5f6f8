#!/usr/bin/env bash
# Builds the four plug-ins and the command-line host (not the tests: ./test.sh builds and runs
# those), then runs the demos: each meter loaded from its built library, metering a test tone, with
# what the host saw printed and both faces of its editor saved as pictures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$(dirname "$build")"

"$root/scripts/setup.sh"
cmake --build "$build" -j"$(nproc)" --target TarnKestra_VST TarnOrvel_VST TarnOrvelM_VST TarnKestraM_VST tarnhost

echo
echo "Plug-ins built in $build/plugins:"
ls -1 "$build/plugins"
echo
host="$build/tools/host/tarnhost"
run_shown() { if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi; }
mkdir -p "$build/snapshots"

# TARN KESTRA: what a host sees, a tone through it, then its editor metering the tone, both faces
# saved as pictures (in a virtual display when there is none).
"$host" "$build/plugins/TARN KESTRA_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
run_shown "$host" "$build/plugins/TARN KESTRA_64x.so" --signal sine:1000:-12:3 --seconds 3 \
    --snapshot "$build/snapshots/front.png" --snapshot-back "$build/snapshots/back.png"

# TARN ORVEL the same way, with the peak hold on (its Hold parameter, index 0, at 1).
echo
"$host" "$build/plugins/TARN ORVEL_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
run_shown "$host" "$build/plugins/TARN ORVEL_64x.so" --set 0=1 --signal sine:1000:-12:3 --seconds 3 \
    --snapshot "$build/snapshots/ppm-front.png" --snapshot-back "$build/snapshots/ppm-back.png"

# TARN KESTRAM, the mono VU meter, which follows the stereo VU meter's settings, with the peak
# hold on (Hold at 1): the switch at HOLD and the red hold needle riding on the tone's needle.
echo
"$host" "$build/plugins/TARN KESTRAM_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
run_shown "$host" "$build/plugins/TARN KESTRAM_64x.so" --set 0=1 --signal sine:1000:-12:3 --seconds 3 \
    --snapshot "$build/snapshots/mono-vu-front.png" --snapshot-back "$build/snapshots/mono-vu-back.png"

# TARN ORVELM, the mono PPM, the same way, with the peak hold in Infinity (Hold at 0.5).
echo
"$host" "$build/plugins/TARN ORVELM_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
run_shown "$host" "$build/plugins/TARN ORVELM_64x.so" --set 0=0.5 --signal sine:1000:-12:3 --seconds 3 \
    --snapshot "$build/snapshots/mono-ppm-front.png" --snapshot-back "$build/snapshots/mono-ppm-back.png"
