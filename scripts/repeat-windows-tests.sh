#!/usr/bin/env bash
# Usage: scripts/repeat-windows-tests.sh [runs]
#
# Runs the windows stage's tests (the CTest run of scripts/test.sh's windows stage, on the build
# that stage made) the given number of times in a row, default 20, while four busy loops and four
# single-threaded `xz -9` compressions of random data load the machine (OSTREL_REPEAT_LOAD=0: no
# load). Stops at the first failed run. Prints one line a run and a summary; every run's output is
# kept in build-windows/repeat/run-N.log. A measurement, run by hand: never part of the tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"

runs="${1:-20}"
logs="$OSTREL_WINDOWS_BUILD/repeat"

if [ ! -f "$OSTREL_WINDOWS_BUILD/CTestTestfile.cmake" ]; then
    echo "No Windows test build in $OSTREL_WINDOWS_BUILD: run OSTREL_TEST_STAGES=windows scripts/test.sh first" >&2
    exit 1
fi

load=()
stop_load()
{
    if [ "${#load[@]}" -gt 0 ]; then
        kill "${load[@]}" 2>/dev/null || true
        wait "${load[@]}" 2>/dev/null || true
    fi
}
trap stop_load EXIT

if [ "${OSTREL_REPEAT_LOAD:-1}" != 0 ]; then
    for _ in 1 2 3 4; do
        (while :; do :; done) &
        load+=("$!")
        xz -9 -T1 </dev/urandom >/dev/null &
        load+=("$!")
    done
fi

mkdir -p "$logs"
passed=0
for ((run = 1; run <= runs; ++run)); do
    start="$(date +%s)"
    status=0
    ostrel_run_windows_tests >"$logs/run-$run.log" 2>&1 || status=$?
    seconds="$(($(date +%s) - start))"
    summary="$(grep -E 'tests passed|tests failed out of' "$logs/run-$run.log" | tail -n 1)"
    retried="$(grep -c '^run-under-wine: launch .* launching it again' "$OSTREL_WINE_RETRY_LOG" 2>/dev/null || true)"
    echo "run $run: status $status, $seconds s, ${summary:-no summary}, ${retried:-0} launches tried again"
    if [ "$status" -ne 0 ]; then
        grep -E '\*\*\*|Failed|Timeout|killed' "$logs/run-$run.log" | grep -v 'tests failed out of' || true
        break
    fi
    passed=$((passed + 1))
done

echo "$passed of $runs runs in a row passed$([ "${#load[@]}" -gt 0 ] && echo ' under load')" \
    "(logs: $logs)"
[ "$passed" -eq "$runs" ]
