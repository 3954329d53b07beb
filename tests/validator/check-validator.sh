#!/usr/bin/env bash
# Usage: check-validator.sh <validator> <bundle> [validator options...]
#
# Runs Steinberg's VST3 validator once over the bundle and passes only when its single finding is
# the known one: the plug-in's one program has an empty name, kept on purpose because hosts and
# saved projects rely on it. The validator reports that as the failed test [Scan Programs], so the
# run must end in exactly one "Result:" line with one failed test, that test must be the only one
# marked failed, its error must be the only ERROR line, and the validator must exit with 255, its
# status for failed tests (a crash shows as another status, usually with no Result line).
# The full output is kept in ./validator-output.log and printed when the check fails.

set -u

if [ "$#" -lt 2 ]; then
    echo "Usage: $0 <validator> <bundle> [validator options...]" >&2
    exit 2
fi

validator="$1"
bundle="$2"
shift 2

expectedTest="Scan Programs"
expectedError="ERROR: Programlist 000->Program 000: has no name!!!"
expectedStatus=255
log="$PWD/validator-output.log"

if [ ! -x "$validator" ]; then
    echo "FAIL: no validator program at $validator" >&2
    exit 1
fi

if [ ! -d "$bundle" ]; then
    echo "FAIL: no plug-in bundle at $bundle (build the Ostrel_VST3 target first)" >&2
    exit 1
fi

"$validator" "$@" "$bundle" >"$log" 2>&1
status=$?

# Prints "result <passed> <failed>" once per well-formed Result line and "problem <text>" for
# everything that breaks the rule above.
analysis="$(awk -v expectedTest="$expectedTest" -v expectedError="$expectedError" '
    { sub(/\r$/, "") }

    /^Result:/ {
        ++results
        if ($0 ~ /^Result: [0-9]+ tests passed, [0-9]+ tests failed$/) {
            print "result", $2, $5
            if ($5 != 1)
                print "problem", $5, "tests failed, expected exactly 1"
        } else {
            print "problem malformed result line: " $0
        }
        next
    }

    /^\[.*\]$/ {
        name = substr($0, 2, length($0) - 2)
        if (name == "XXXXXXX Failed") {
            ++failures
            if (current != expectedTest)
                print "problem test [" current "] failed"
        } else if (name != "Succeeded") {
            current = name
        }
        next
    }

    /ERROR/ {
        ++errors
        if ($0 != expectedError || current != expectedTest)
            print "problem unexpected error in [" current "]: " $0
        else
            ++expectedErrors
    }

    END {
        if (results == 0)
            print "problem no Result line: the validator stopped early (a crash of the plug-in?)"
        else if (results > 1)
            print "problem", results, "Result lines, expected exactly 1"
        if (failures != 1)
            print "problem", failures + 0, "tests marked failed, expected only [" expectedTest "]"
        if (expectedErrors != 1)
            print "problem expected error seen", expectedErrors + 0, "times, expected once: " expectedError
    }' "$log")"

if [ "$status" -ne "$expectedStatus" ]; then
    if [ "$status" -gt 128 ]; then
        analysis+=$'\n'"problem validator exited with status $status (killed by signal $((status - 128))), expected $expectedStatus"
    else
        analysis+=$'\n'"problem validator exited with status $status, expected $expectedStatus"
    fi
fi

counts="$(sed -n 's/^result \([0-9]*\) \([0-9]*\)$/\1 passed, \2 failed/p' <<<"$analysis" | head -n 1)"
problems="$(sed -n 's/^problem //p' <<<"$analysis")"
options="${*:-none}"

if [ -n "$problems" ]; then
    echo "===== validator output ($log) ====="
    cat "$log"
    echo "===== end of validator output ====="
    echo "Problems:"
    while IFS= read -r problem; do
        echo "  - $problem"
    done <<<"$problems"
    echo "FAIL: VST3 validator (options: $options): ${counts:-no result}"
    exit 1
fi

echo "PASS: VST3 validator (options: $options): $counts, the failure being [$expectedTest]" \
    "for the deliberately unnamed program; full output in $log"
