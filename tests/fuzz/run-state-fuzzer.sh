#!/usr/bin/env bash
# Runs the saved-state fuzzer for a bounded time, starting from the committed seed corpus.
#   run-state-fuzzer.sh FUZZER [SECONDS] [LIBFUZZER OPTIONS...]
# SECONDS defaults to 60. The corpus the run grows and any crash artefacts stay in the build
# tree, in state-fuzzer/ beside the fuzzer. Ends with libFuzzer's own exit code: non-zero on any
# finding (crash, sanitizer report, failed check, leak, time-out or running out of memory).
set -euo pipefail

if [ "$#" -lt 1 ]; then
    echo "usage: $0 FUZZER [SECONDS] [LIBFUZZER OPTIONS...]" >&2
    exit 2
fi

fuzzer="$(realpath "$1")"
seconds="${2:-60}"
shift $(($# >= 2 ? 2 : 1))

seeds="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus"
suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")/../sanitizers" && pwd)/lsan.supp"
work="$(dirname "$fuzzer")/state-fuzzer"
corpus="$work/corpus"
artifacts="$work/artifacts"
log="$work/fuzzer.log"

rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
cp "$seeds"/* "$corpus"/

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$suppressions:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# A single input that takes longer than the time-out is a finding of its own.
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" "$corpus" > "$log" 2>&1 || status=$?

tail -n 40 "$log"

# A single process reports its total at the end; with -fork=N the last progress line has it.
executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
if [ -z "$executions" ]; then
    executions="$(sed -n 's/^#\([0-9][0-9]*\)[:\t ].*/\1/p' "$log" | tail -n 1)"
fi
echo "OstrelStateFuzzer: ${executions:-unknown} executions in at most $seconds s" \
    "(corpus: $corpus, artefacts: $artifacts, log: $log)"

if [ "$status" -ne 0 ]; then
    echo "OstrelStateFuzzer: finding, libFuzzer exited with $status" >&2
fi

exit "$status"
