#!/usr/bin/env bash
# Builds the plug-ins and the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the tests of hostile input: careless host calls through the built libraries, hostile state
# chunks and damaged store files. An overflow that a normal build happens to survive fails here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_ASAN_BUILD_DIR:-$root/build-asan}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_SANITIZERS=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --target unit_tests library_tests store_writer -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/tests/unit_tests" --gtest_filter='Store.*:StoreText.*:StateChunk.*:SafeXml.*'
"$build/tests/library_tests" --gtest_filter='*Careless*:*NullBuffers*:*Impossible*:*Chunk*:*Nested*'
