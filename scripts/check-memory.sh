#!/usr/bin/env bash
# Builds the plug-ins and the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the tests of hostile input: careless host calls through the built libraries (with an editor
# open in an X11 window, under Xvfb when there is no display), hostile state chunks and damaged
# store files; and what a plug-in library keeps of its closed instances once it is unloaded. An
# overflow that a normal build happens to survive, or a leak, fails here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_ASAN_BUILD_DIR:-$root/build-asan}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_SANITIZERS=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --target unit_tests library_tests store_writer library_cycle -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/tests/unit_tests" --gtest_filter='Store.*:StoreText.*:StateChunk.*:SafeXml.*'

# A careless host that closes an instance with its editor open needs an X display: without one,
# the tests run inside a virtual one.
filter='*Careless*:*NullBuffers*:*Impossible*:*Chunk*:*Nested*'
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/library_tests" --gtest_filter="$filter"
else
    "$build/tests/library_tests" --gtest_filter="$filter"
fi

# A library loaded, two instances created and closed, the library unloaded: whatever it kept of
# its closed instances is lost memory, which LeakSanitizer reports.
for library in "$build"/plugins/*.so; do
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1" "$build/tests/library_cycle" "$library"
done
