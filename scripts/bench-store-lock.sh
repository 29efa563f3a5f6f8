#!/usr/bin/env bash
# How the settings store's lock serves many writers at once: WRITERS processes start together
# (held at a gate until all are ready), each makes SAVES saves of VALUES values, waiting at most
# WAIT ms for the lock, in a fresh store. Prints the waits' percentiles and how many saves were
# lost.
#   scripts/bench-store-lock.sh [--writers 64] [--saves 1] [--values 8] [--wait 1500]
#                               [--network] [--blind] [--runs 1]
# --network preloads a stand-in for a network home (flock as a whole-file record lock, as NFS
# and SMB clients do it); --blind makes inotify watches report nothing (as on such a mount).
# Needs a build with the tests (./test.sh, or cmake --build build --target store_writer network_home_shim).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
writer="$build/tests/store_writer"
shim="$build/tests/libnetwork_home_shim.so"
writers=64 saves=1 values=8 wait=1500 network="" blind="" runs=1

while [ $# -gt 0 ]; do
    case "$1" in
        --writers) writers="$2"; shift 2 ;;
        --saves)   saves="$2"; shift 2 ;;
        --values)  values="$2"; shift 2 ;;
        --wait)    wait="$2"; shift 2 ;;
        --network) network=1; shift ;;
        --blind)   blind=1; shift ;;
        --runs)    runs="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

[ -x "$writer" ] || { echo "no $writer: build the tests first" >&2; exit 1; }

all=$(mktemp)
trap 'rm -f "$all"' EXIT

for ((run = 0; run < runs; ++run)); do
    dir=$(mktemp -d)
    gate="$dir/gate"
    : > "$gate"
    exec 9< "$gate"
    flock -x 9

    env=(XDG_CONFIG_HOME="$dir/config")
    [ -z "$network" ] || env+=(LD_PRELOAD="$shim")
    [ -z "$blind" ] || env+=(TARN_SHIM_BLIND_WATCHES=1)

    pids=()
    for ((w = 0; w < writers; ++w)); do
        env "${env[@]}" "$writer" --saves "w$w" "$saves" "$values" "$wait" "$gate" > "$dir/out$w" 2>/dev/null &
        pids+=($!)
    done

    # Let them all go at once.
    until [ "$(cat "$dir"/out* 2>/dev/null | grep -c ready)" -ge "$writers" ]; do sleep 0.01; done
    flock -u 9
    exec 9<&-

    for p in "${pids[@]}"; do wait "$p" || true; done
    grep -hv ready "$dir"/out* >> "$all"
    rm -rf "$dir"
done

sort -n "$all" | awk -v w="$writers" -v r="$runs" '
    { t[NR] = $1; lost += ($2 == 0) }
    END {
        n = NR
        p50 = t[int(n * 0.50 + 0.5) > 0 ? int(n * 0.50 + 0.5) : 1]
        p90 = t[int(n * 0.90 + 0.5) > 0 ? int(n * 0.90 + 0.5) : 1]
        p99 = t[int(n * 0.99 + 0.5) > 0 ? int(n * 0.99 + 0.5) : 1]
        printf "%d saves (%d writers x %d runs): wait p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, longest %.1f ms; lost %d\n", n, w, r, p50, p90, p99, t[n], lost
    }'
