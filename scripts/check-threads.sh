#!/usr/bin/env bash
# Builds the test programs with ThreadSanitizer and runs every test that starts a thread (the ctest
# label "threads": audio, message, host and editor threads at once, chunk calls from two threads).
# Any data race fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_TSAN_BUILD_DIR:-$root/build-tsan}"

TARN_BUILD_DIR="$build" "$root/scripts/setup.sh" -DTARN_SANITIZERS=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The programs that hold tests labelled "threads" (library_tests brings the plug-in libraries).
cmake --build "$build" --target unit_tests vu_tests ppm_tests vu_mono_tests ppm_mono_tests library_tests -j"$(nproc)"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
cd "$build"

# The programs built above hold every test labelled "threads" (CMake's discovery lists the tests
# of a program only once it is built): at least one must be there.
count=$(ctest -N -L threads | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "check-threads: no tests labelled threads" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L threads -j"$(nproc)" --output-on-failure
else
    ctest -L threads -j"$(nproc)" --output-on-failure
fi
