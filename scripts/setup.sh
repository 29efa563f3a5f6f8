#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (once), then configures the build folder.
# Used by build.sh, test.sh and CI. Never installs fst-dev or any other VST2 header: the plug-ins
# carry their own VST 2.4 interface.
set -euo pipefail

# The packages, one a line (also read by .ci/run).
mapfile -t packages < "$(dirname "${BASH_SOURCE[0]}")/packages.txt"

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
mkdir -p "$build"
# TARN_WERROR=ON in the environment (CI sets it) makes every compiler warning in our code an error;
# without it a warning stays a warning, and the setting already in the build folder is kept.
werror=()
[ -z "${TARN_WERROR:-}" ] || werror=(-DTARN_WERROR="$TARN_WERROR")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${werror[@]}" "$@" > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
