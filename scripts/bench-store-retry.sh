#!/usr/bin/env bash
# A save kept pending while another program keeps replacing the store's lock file (after
# ./test.sh): a damaged store of VALUES filler values (one Latin-1 byte after its end tag) with
# four older damaged copies beside it, the lock file replaced every REPLACE ms, and two instances
# of a stereo meter: the first closes (its save goes pending and is retried), the last closes
# SECONDS later. Prints how long each close took, then the damaged copies kept beside the store.
#   scripts/bench-store-retry.sh [--library LIB.so] [--values 200000] [--replace 250] [--seconds 2]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
library="$build/plugins/TARN KESTRA_64x.so"
values=200000
replace=250
seconds=2

while [ $# -gt 0 ]; do
    case "$1" in
        --library) library="$2"; shift 2 ;;
        --values)  values="$2"; shift 2 ;;
        --replace) replace="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

home="$(mktemp -d)"
replacer=""
trap '[ -z "$replacer" ] || kill "$replacer" 2>/dev/null; rm -rf "$home"' EXIT
store="$home/Tarn-well/registry.xml"
mkdir -p "$home/Tarn-well"

{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
    seq 0 $((values - 1)) | awk '{ printf "  <VALUE name=\"HKEY_CURRENT_USER\\Software\\Tarn-well\\FILL\\value%07d\" val=\"sz:0.5\"/>\n", $1 }'
    printf '</PROPERTIES>\n\xe9\n'
} > "$store"

for i in 1 2 3 4; do
    echo "older damaged copy $i" > "$store.corrupt-20260101-00000$i-000"
    touch -d "2026-01-01 00:00:0$i" "$store.corrupt-20260101-00000$i-000"
done

echo "store: $(du -h "$store" | cut -f1), $values values; lock file replaced every $replace ms"
export XDG_CONFIG_HOME="$home"
"$build/tests/store_writer" --replace-lock "$replace" > /dev/null &
replacer=$!
sleep 0.5

"$build/tests/library_cycle" "$library" "$seconds" | {
    read -r first
    read -r last
    echo "first close: $first ms, last close: $last ms"
}

kill "$replacer" 2>/dev/null || true
wait "$replacer" 2>/dev/null || true
replacer=""

older=$(find "$home/Tarn-well" -name 'registry.xml.corrupt-20260101-*' | wc -l)
copies=$(find "$home/Tarn-well" -name 'registry.xml.corrupt-*' ! -name 'registry.xml.corrupt-20260101-*' | wc -l)
echo "damaged copies kept: $((older + copies)) ($older of the 4 older ones, $copies of this store)"
