#!/usr/bin/env bash
# Builds the chunk fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it.
#   tests/fuzz/run.sh [SECONDS]      (default 300)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-300}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTARN_BUILD_FUZZ=ON -DTARN_BUILD_TESTS=OFF -DTARN_SANITIZERS=address,undefined > /dev/null
cmake --build "$build" --target chunk_fuzzer -j"$(nproc)"

corpus="$build/chunk-corpus"
mkdir -p "$corpus"
seed() { printf '%s' "$2" | python3 -c '
import sys, struct
text = sys.stdin.buffer.read()
sys.stdout.buffer.write(struct.pack("<II", 0x21324356, len(text)) + text + b"\0")' > "$corpus/$1"; }
seed valid '<TARNKESTRAsettings hold="1" LRMS="0.5"/>'
seed lower '<tarnkestrasettings hold="0.100000001" LRMS="0"/>'
seed header '<?xml version="1.0"?> <TARNKESTRAsettings hold="x" LRMS="2"/>'
seed other '<TARNORVELsettings hold="1" LRMS="1"/>'

UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
    "$build/tests/fuzz/chunk_fuzzer" -artifact_prefix="$build/" -timeout=5 -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus"
