#!/usr/bin/env bash
# Every test that starts a thread must carry "Thread" in its name: the build gives those tests the
# ctest label "threads", and scripts/check-threads.sh runs that label under ThreadSanitizer. Lists
# the tests in the given sources (default: every test source) that start a thread without it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$root"/tests/unit/*.cpp "$root"/tests/library/*.cpp "$root"/tests/editor/*.cpp "$root"/tests/support/*.h

awk '
    FNR == 1 { name = "" }
    /^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P) *\(/ {
        name = $0
        sub (/^[A-Z_]+ *\( */, "", name); sub (/\).*/, "", name); gsub (/ /, "", name); sub (/,/, ".", name)
        next
    }
    name != "" && /std::thread|std::jthread|std::async|runAllThreadsAtOnce|Thread::launch|startThread/ {
        if (name !~ /Thread/ && ! (name in seen)) { seen[name] = 1; print FILENAME ": " name; bad = 1 }
    }
    END { exit bad }
' "$@"
