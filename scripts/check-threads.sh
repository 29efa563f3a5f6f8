#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer and runs the threading tests: audio, message, host
# and editor threads at once. Any data race fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_TSAN_BUILD_DIR:-$root/build-tsan}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_SANITIZERS=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target unit_tests vu_tests ppm_tests vu_mono_tests ppm_mono_tests store_writer -j"$(nproc)"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
"$build/tests/unit_tests" --gtest_filter='*Thread*'
"$build/tests/vu_tests" --gtest_filter='*Thread*'
"$build/tests/vu_mono_tests" --gtest_filter='*Thread*'
"$build/tests/ppm_tests" --gtest_filter='*ProcessingWhile*:*HoldRestart*'
"$build/tests/ppm_mono_tests" --gtest_filter='*WhileAStereoPpm*:*HoldRestart*'
