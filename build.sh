#!/usr/bin/env bash
# Builds the plug-ins and the command-line host, then runs the demos: each finished meter loaded
# from its built library, metering a test tone, with what the host saw printed and its editor
# saved as pictures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$(dirname "$build")"

"$root/scripts/setup.sh"
cmake --build "$build" -j"$(nproc)"

echo
echo "Plug-ins built in $build/plugins:"
ls -1 "$build/plugins"

host="$build/tools/host/tarnhost"
mkdir -p "$build/snapshots"

# The editor metering a tone, both faces saved as pictures (in a virtual display when there is none).
snapshot()
{
    if [ -n "${DISPLAY:-}" ]; then "$host" "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$host" "$@"; fi
}

# The stereo VU meter.
echo
"$host" "$build/plugins/TARN KESTRA_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
snapshot "$build/plugins/TARN KESTRA_64x.so" --signal sine:1000:-12:3 --seconds 3 \
         --snapshot "$build/snapshots/front.png" --snapshot-back "$build/snapshots/back.png"

# The mono VU meter, which follows the stereo meter's settings.
echo
"$host" "$build/plugins/TARN KESTRAM_64x.so" --info --signal sine:1000:-12:3 --rate 48000 --block 512
snapshot "$build/plugins/TARN KESTRAM_64x.so" --signal sine:1000:-12:3 --seconds 3 \
         --snapshot "$build/snapshots/mono-vu-front.png" --snapshot-back "$build/snapshots/mono-vu-back.png"
